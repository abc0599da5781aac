/*
 * Forwards sound requests to the engine's export table, one trapped step per engine call. Need
 * checks the pointer inside the step, so a missing function becomes an error for the trap instead
 * of a call through null. Paths are passed on unchanged, so EnginePath has to be applied before.
 */
#include "client/SoundPlayer.h"

#include <functional>

#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace SoundPlayer {

namespace {

namespace sys = platform::sys;

void Step(const Caller& c, const std::function<void()>& f) { sys::Trap(c.procedure, c.module, f); }

template <class F>
F Need(F f, const char* name) {
    if (!f) throw sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return f;
}

}  // namespace

std::string EnginePath(std::u16string path) {
    // The slashes are replaced before the conversion because in GBK the backslash's byte can also
    // be the second half of a two-byte character.
    for (char16_t& ch : path)
        if (ch == u'\\') ch = u'/';
    return platform::text::ToGbk(path);
}

void CloseMusic(const Caller& c, int32_t& handle) {
    if (handle <= 0) return;
    const auto& ql = mod_QuillonEx::Exports();
    Step(c, [&] { Need(ql.CloseUserSound, "QL_CloseUserSound")(handle); });
    // This stands outside the step, so a close that failed under the trap is not tried again with
    // the same handle.
    handle = 0;
}

void PlayMusic(const Caller& c, const std::string& path, int32_t& handle) {
    const auto& ql = mod_QuillonEx::Exports();
    // Two separate steps: when the volume cannot be set, the music is still started.
    Step(c, [&] { Need(ql.SetVolume, "QL_SetVolume")(1, 0.3f); });
    Step(c, [&] { handle = Need(ql.PlayBGMSound, "QL_PlayBGMSound")(path.c_str()); });
}

void PlayInterface(const Caller& c, const std::string& path) {
    const auto& ql = mod_QuillonEx::Exports();
    Step(c, [&] { Need(ql.PlayUISound, "QL_PlayUISound")(path.c_str()); });
}

int32_t PlayGame(const Caller& c, int32_t seat, const std::string& path, int32_t loop) {
    const auto& ql = mod_QuillonEx::Exports();
    int32_t number = 0;
    Step(c, [&] { number = Need(ql.Card_PlayGameSound, "QL_Card_PlayGameSound")(seat, path.c_str(), loop); });
    return number;
}

}  // namespace SoundPlayer
