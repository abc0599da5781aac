// The chat message (1,15), the system notice (1,16), the leave state (1,17) and the notices the
// platform client passes on. A seat outside the table's three changes nothing.
#include <algorithm>
#include <functional>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionMessageArea.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "engine/exports/QuillonExports.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;
constexpr char kChatModule[] = "Mod_RecMsg";

// A field the message lacks reads as empty text, so the handlers may ask for any index without
// checking the message's length.
std::u16string ChatField(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

// A field as a whole number; -1 when it is none or outside 0 .. limit.
int32_t Small(const Fields& msg, size_t i, int32_t limit) {
    // Blank and absent fields must leave here as -1: read as 0 they would pass for the own seat,
    // phrase 0 or leave state 0.
    const std::u16string f = text::Trim(ChatField(msg, i));
    if (f.empty()) return -1;
    const double v = text::Val(f);
    // The range is tested on the double, before the cast, so a huge number cannot overflow it. A
    // fraction is cut off: with limit 255, "2.7" gives 2, while "255.5" gives -1.
    return v >= 0 && v <= limit ? static_cast<int32_t>(v) : -1;
}

// Also turns away the -1 of an unreadable field, so a seat that passes is fit to index Players.
bool IsSeat(int32_t seat) { return seat >= 0 && seat < kSeatCount; }

// The notice's colour from its four bytes (blue, green, red, alpha) as ARGB.
int32_t NoticeColour(const Fields& msg, size_t first) {
    uint32_t c = 0;
    // An unreadable byte counts as 0; its -1 would otherwise set every bit from its position up.
    // Bytes 0, 128, 255, 255 give 0xFFFF8000.
    for (size_t i = 0; i < 4; ++i) c |= static_cast<uint32_t>(std::max(Small(msg, first + i, 255), 0)) << (8 * i);
    return static_cast<int32_t>(c);
}

// The screen effect 11 of a kind 3 notice, source and target at map cell (185, 145).
void NoticeEffect() {
    // The cell is packed into one number, 185 in the high 16 bits and 145 in the low.
    const QlEffectAnchor at{3, (185 << 16) | 145};
    GameExports::Need(GameExports::Exports().AddNewEffect, "QL_AddNewEffect")(11, &at, &at, 0, 0, 0, 0, 0.0f, -1);
}

}  // namespace

// Type 1 shows a stock phrase and plays its sound, type 2 shows a face; any other type, also an
// unreadable one, does nothing. Each step has its own trap, so a phrase that fails to show still
// sounds.
void ChatMsg(const Fields& msg) {
    if (Probe) Probe("ChatMsg", msg);
    const int32_t seat = Small(msg, 0, 255);
    const int32_t type = Small(msg, 1, 255);
    const int32_t number = Small(msg, 2, 255);
    if (!IsSeat(seat) || number < 0) return;
    if (type == 1) {
        platform::sys::Trap("ChatMsg", kChatModule, [&] { Mod_Function::ShowChatMsg(seat, Mod_Function::PhraseText(number)); });
        platform::sys::Trap("ChatMsg", kChatModule, [&] {
            Mod_Function::PlaySoundNew(seat, 1, u"", static_cast<int16_t>(number), -1, 0, 0, 0, 0, 0);
        });
    } else if (type == 2) {
        int32_t picture = 0;
        std::u16string name;
        // A number without a face entry stops here, before a line is added or the window built.
        if (!Mod_Function::FaceEntry(number, picture, name)) return;
        platform::sys::Trap("ChatMsg", kChatModule, [&] { Mod_Function::AddMsgToShowMessage(seat, name, 4, 0); });
        // The face window is built on first need and has to exist before the face is shown.
        if (Mod_CreateForm::FormNames.FaceSelf == 0) Mod_CreateForm::Create_FaceShow();
        platform::sys::Trap("ChatMsg", kChatModule, [&] {
            Mod_Function::ShowfaceChat(seat, static_cast<int16_t>(number), static_cast<int16_t>(picture));
        });
    }
}

void PlayerLeaveState(const Fields& msg) {
    if (Probe) Probe("PlayerLeaveState", msg);
    const int32_t seat = Small(msg, 0, 255);
    const int32_t state = Small(msg, 1, 255);
    if (!IsSeat(seat) || state < 0) return;
    // Stored first, because the call below is given the seat but not the new state.
    TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)].LeaveState = static_cast<int16_t>(state);
    platform::sys::Trap("PlayerLeaveState", kChatModule, [seat] { Mod_Function::SetPlayerState(seat, 0); });
}

// Field 0 picks the display, fields 1 to 4 hold the colour that kind 2 alone uses, field 5 the
// level and field 6 the text.
void ServerMsg(const Fields& msg) {
    if (Probe) Probe("ServerMsg", msg);
    const int32_t kind = Small(msg, 0, 255);
    const int32_t level = Small(msg, 5, 255);
    const std::u16string notice = ChatField(msg, 6);
    auto step = [](const std::function<void()>& s) { platform::sys::Trap("ServerMsg", kChatModule, s); };
    switch (kind) {
    case 1:
        // A level above 0 travels in front of the text, parted by a NUL: level 3 gives "3", NUL,
        // notice. The NUL is built by count because a plain literal would end at it and add
        // nothing.
        if (level > 0) step([&] { Mod_Function::ShowServerMsg(text::CStr(int64_t{level}) + std::u16string(1, u'\0') + notice); });
        else step([&] { Mod_Function::ShowServerMsg(notice); });
        break;
    case 2: step([&] { Mod_Function::AddMsgToShowMessage(0, notice, 3, NoticeColour(msg, 1)); }); break;
    case 3:
        step([&] { Mod_Function::ShowServerMsg(notice); });
        step(NoticeEffect);
        break;
    case 6: step([&] { Mod_Function::FlapLouversEx(notice); }); break;
    default: break;
    }
}

// Here the text is field 5, not 6 as in ServerMsg; kinds other than 4 and 5 show nothing.
void HallTalkServerMsg(const Fields& msg) {
    if (Probe) Probe("HallTalkServerMsg", msg);
    const int32_t kind = Small(msg, 0, 255);
    if (kind == 4 || kind == 5)
        platform::sys::Trap("HallTalkServerMsg", kChatModule, [&] { Mod_Function::ShowServerMsg(ChatField(msg, 5)); });
}

}  // namespace Mod_RecMsg
