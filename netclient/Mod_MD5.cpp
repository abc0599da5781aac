/*
 * Hashes texts in their GBK form and wraps process lookups and the window restore command for the
 * clients. Sizes and counts must fit 16 bits: text sizes beyond that raise an overflow, process
 * counts are capped. System calls run inside Trap, with the result variable set beforehand.
 */
#include "netclient/Mod_MD5.h"

#include "platform/system/Md5.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowProc.h"

namespace Mod_MD5 {
namespace {
// By default the restore command goes through the window service, which also reaches a window
// of another process (there it arrives as a posted message).
void RestoreThroughWindowService(intptr_t hwnd) {
    platform::window::SendMessage(hwnd, platform::window::WM_SYSCOMMAND, platform::window::SC_RESTORE, 0);
}

// Returns a reference, so SetWindowRestorer can replace the function in place; it starts with the
// window service.
std::function<void(intptr_t)>& Restorer() {
    static std::function<void(intptr_t)> r = RestoreThroughWindowService;
    return r;
}
}  // namespace

std::string TextToAnsiBytes(const std::u16string& text) {
    // The one-character string is needed because appending the literal "\0" would add nothing.
    return platform::text::ToGbk(text) + std::string(1, '\0');
}

int16_t AnsiByteCount(const std::u16string& text) {
    size_t n = platform::text::ToGbk(text).size();
    // Checked before the cast, which would otherwise turn 32768 into a negative count.
    if (n > 32767)
        throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    return static_cast<int16_t>(n);
}

std::u16string MD5Text(const std::u16string& text) {
    if (text.empty())
        return u"";
    std::string ansi = platform::text::ToGbk(text);
    if (ansi.size() > 32767)
        throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    // Hashes as many bytes as the text has characters (see the header).
    size_t n = text.size() < ansi.size() ? text.size() : ansi.size();
    // Four characters, two of them double-byte, make 6 bytes, of which the first 4 are hashed; the
    // cut may fall inside a character.
    return platform::text::FromUtf8(platform::sys::Md5::Hex(std::string_view(ansi).substr(0, n)));
}

bool Exitproc(const std::u16string& fileName) {
    if (fileName.empty())
        return false;
    // The answer stays false unless the lookup finishes and assigns one.
    bool running = false;
    platform::sys::Trap("Exitproc", "Mod_MD5",
                        [&] { running = platform::sys::IsProgramRunning(platform::text::ToUtf8(fileName)); });
    return running;
}

int16_t Countproc(const std::u16string& fileName) {
    if (fileName.empty())
        return 0;
    int count = 0;
    platform::sys::Trap("Countproc", "Mod_MD5",
                        [&] { count = platform::sys::CountProgramProcesses(platform::text::ToUtf8(fileName)); });
    // Capped, so that 40000 gives 32767 and not a negative number.
    return static_cast<int16_t>(count > 32767 ? 32767 : count);
}

void RestoreWindow(intptr_t hwnd) {
    if (hwnd == 0 || !Restorer())
        return;
    platform::sys::Trap("RestoreWindow", "Mod_MD5", [&] { Restorer()(hwnd); });
}

void SetWindowRestorer(std::function<void(intptr_t)> restorer) {
    // A null function is never stored; the default takes its place.
    Restorer() = restorer ? std::move(restorer) : RestoreThroughWindowService;
}

}  // namespace Mod_MD5
