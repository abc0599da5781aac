/*
 * Judges an account name by its characters, start and width, and looks a name up in a text cache
 * of earlier answers. The two functions share no state; both write a trace line first. Their codes
 * are separate sets: 0 accepts a name in the judge, while 200 is the look-up's result when no
 * usable entry is found.
 */
#include "hall/AccountJudge.h"

#include "hall/Mod_Game.h"
#include "client/Mod_GameLog.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

bool JudgeIsAccountChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

}  // namespace

uint8_t UserIDJudge(const std::u16string& text) {
    Mod_Game::LogTrace(u"UserIDJudge", u"enterstr=" + text);
    for (char16_t c : text)
        if (!JudgeIsAccountChar(c)) return 1;
    // Only a digit can still fail here, since the loop has refused other characters: "9abc" gives
    // 2, even when it is also too long.
    if (!text.empty() && !(text[0] == u'_' || (text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z')))
        return 2;
    if (Mod_Game::AnsiLen(text) > 16) return 3;
    return 0;
}

uint8_t IsIdChecked(const std::u16string& text, const std::u16string& cache) {
    Mod_Game::LogTrace(u"IsIdChecked", u"savestr=" + cache);
    uint8_t code = 200;
    platform::sys::Trap("IsIdChecked", "Mod_Function", [&] {
        const auto pieces = platform::text::Split(cache, u"/");
        // Split at "/", "abc;1/def;2/" yields "abc;1", "def;2" and an empty piece, which the
        // missing ";" skips; "def" then gives 2.
        if (pieces.size() < 2) return;
        for (const auto& piece : pieces) {
            const size_t semi = piece.find(u';');
            if (semi == std::u16string::npos) continue;
            if (piece.substr(0, semi) == text) {
                // Stored as a byte: halves round to even, and a code no byte holds is an
                // overflow (trapped; the result stays 200).
                const double value = platform::text::RoundHalfEven(platform::text::Val(piece.substr(semi + 1)));
                if (value < 0 || value > 255) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
                code = static_cast<uint8_t>(value);
                return;
            }
        }
    });
    return code;
}

}  // namespace Mod_Function
