// The chip setting of the account: the number of chips (goods 1) the player last confirmed,
// kept per account in the platform client's userinfo.ini as "chip<i>" beside the account's
// remembered login <i>. The platform client rewrites and reorders that file while the game
// runs; the lookup of the account's slot and the write happen under one hold of the file's
// lock, so the key always lands with its account.
#include "cardgame/Mod_Game.h"
#include "cardgame/rules/TableRecords.h"
#include "client/logins/UserinfoFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Game {

namespace {

namespace chiptext = platform::text;

UserinfoFile ChipFile() { return UserinfoFile(chiptext::FromUtf8(HallUserPath + "userinfo.ini")); }

// "num" as a whole number; the platform client keeps ten entries, a damaged file is walked at
// most as far as a 16-bit count reaches.
int32_t ChipEntryCount(UserinfoFile& file) {
    const int32_t n = chiptext::ValWhole32(file.Get(u"num"));
    return n < 0 ? 0 : (n > 32767 ? 32767 : n);
}

// The slot number of the account's first entry, 0 when it has none. Names compare exactly.
int32_t ChipSlotOf(UserinfoFile& file, const std::u16string& account) {
    const int32_t n = ChipEntryCount(file);
    for (int32_t i = 1; i <= n; ++i)
        if (file.Get(u"username" + chiptext::CStr(i)) == account) return i;
    return 0;
}

}  // namespace

int32_t GetUserChipSetting() {
    LogTrace(u"GetUserChipSetting", u"\u65e0");
    int32_t result = 1;
    UserinfoFile file = ChipFile();
    if (!file.Exists()) return 1;
    UserinfoFile::Hold hold(file);
    const int32_t slot = ChipSlotOf(file, UserAccount);
    if (slot == 0) return 1;
    // A value that is no number reads as 0; one beyond 16 bits cannot be taken and leaves 1.
    platform::sys::Trap("GetUserChipSetting", "Mod_Game", [&] {
        result = chiptext::CInt(chiptext::RoundHalfEven(chiptext::Val(file.Get(u"chip" + chiptext::CStr(slot)))));
    });
    if (result < 1) result = 0;
    const int32_t cap = TableRecords::MyTableInfo.RoomLnum;
    if (cap > 0 && result > cap) result = cap;
    return result;
}

int16_t updateUserChip(int16_t count) {
    LogTrace(u"updateUserChip", u"\u65e0");
    UserinfoFile file = ChipFile();
    if (!file.Exists() || TableRecords::MyTableInfo.Roomid == 0) return 0;
    UserinfoFile::Hold hold(file);
    const int32_t slot = ChipSlotOf(file, UserAccount);
    if (slot == 0) return 0;
    file.Write(u"chip" + chiptext::CStr(slot), chiptext::CStr(count));
    return count;
}

}  // namespace Mod_Game
