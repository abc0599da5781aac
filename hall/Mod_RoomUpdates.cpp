// The hall messages that only update the user record and what the hall shows of it: BaseInfo
// (10,3), UpdateRoomBase (10,13) and HallPopForm (10,23). The new gold goes on to a running
// game client.
#include "hall/Mod_Room.h"

#include <cmath>
#include <cstdio>

#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/MyInfo.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

constexpr char kUpdatesModule[] = "Mod_Room";

// A missing field reads as empty text, so a short message does not index past its end.
std::u16string FieldAt(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

}  // namespace

// Fixed notation keeps large amounts free of an exponent. Under the default rounding mode halves
// go to the even number, so 2.5 gives "2".
std::u16string GoldText(double gold) {
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", std::nearbyint(gold));
    return platform::text::FromUtf8(b);
}

// The record is filled first because the two later steps show and pass on what it holds. Fields 1
// and 2 are not used.
void BaseInfo(const Fields& msg) {
    const char* proc = "BaseInfo";
    platform::sys::Trap(proc, kUpdatesModule, [&] {
        myinfo.nickname = FieldAt(msg, 0);
        myinfo.gold = platform::text::Val(FieldAt(msg, 3));
        myinfo.headKind = platform::text::CLng(platform::text::Val(FieldAt(msg, 4)));
    });
    platform::sys::Trap(proc, kUpdatesModule, [] { Services().ShowBaseInfo(); });
    platform::sys::Trap(proc, kUpdatesModule, [] { Mod_Function::TellGameGold(myinfo.gameExe); });
}

void UpdateRoomBase(const Fields& msg) {
    const char* proc = "UpdateRoomBase";
    // Any first field other than 1, a missing one included, leaves the gold, the label and the
    // game untouched.
    if (platform::text::Val(FieldAt(msg, 0)) != 1) return;
    platform::sys::Trap(proc, kUpdatesModule, [&] { myinfo.gold = platform::text::Val(FieldAt(msg, 1)); });
    platform::sys::Trap(proc, kUpdatesModule, [] { Services().ShowGoldLabel(GoldText(myinfo.gold)); });
    platform::sys::Trap(proc, kUpdatesModule, [] { Mod_Function::TellGameGold(myinfo.gameExe); });
}

void HallPopForm(const Fields& msg) {
    const std::u16string text = FieldAt(msg, 0);
    // Text that is empty or only spaces opens no message.
    if (text.find_first_not_of(u' ') == std::u16string::npos) return;
    platform::sys::Trap("HallPopForm", kUpdatesModule, [&] { Services().ShowRoomMsg(text); });
}

}  // namespace Mod_Room
