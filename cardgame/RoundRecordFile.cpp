/*
 * Builds the text of a record file from the RoundRecord globals, along with its name and the
 * uploader's argument string. RecordFileText reads the globals directly, so they must be filled
 * before the call and not cleared until it returns. Card counts pass through Bounded before they
 * index an array. The upload settings start from their defaults and are overridden key by key.
 */
#include "cardgame/RoundRecordFile.h"

#include <algorithm>

#include "cardgame/Mod_Game.h"
#include "cardgame/RoundRecord.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/PercentCode.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace RoundRecord {

int32_t RecordNameBase = 0;

namespace {

namespace text = platform::text;

std::u16string Num(int64_t v) { return text::CStr(v); }

// A count the record keeps at most `room` of: beyond it the rest is dropped and logged.
int Bounded(int count, int room, const char* what) {
    // With room for 20, a count of 23 gives 20 and a count of -1 gives 0, both logged.
    if (count >= 0 && count <= room) return count;
    // The error is thrown only to be logged: Trap catches it, and control goes on to the return
    // below.
    platform::sys::Trap("WriteFuPan", "Mod_Function",
                        [what] { throw platform::sys::VbError(platform::sys::err::kSubscript, what); });
    return count < 0 ? 0 : room;
}

template <size_t N>
std::u16string Codes(const std::array<int32_t, N>& cards, int count) {
    // Joins the codes with "$" and leaves none at the end: {258, 770} gives "258$770", where 770
    // is 3 * 256 + 2. `count` must not exceed N, so callers bound it first.
    std::u16string out;
    for (int i = 0; i < count; ++i) out += (i ? u"$" : u"") + Num(cards[static_cast<size_t>(i)]);
    return out;
}

}  // namespace

// For 12, 3456, 7 and 89 the name is "12_3456_7_89.qmr".
std::u16string RecordFileName(int32_t number, int32_t userId, int32_t gameId, int32_t roomId) {
    return Num(number) + u"_" + Num(userId) + u"_" + Num(gameId) + u"_" + Num(roomId) + u".qmr";
}

std::u16string RecordFileText(const std::u16string& fileName) {
    std::u16string out;
    auto line = [&out](const std::u16string& l) { out += l + u"\r\n"; };
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<size_t>(s);
        // The remainder turns role 1 into 1, and both role 2 and the unknown role 0 into 0.
        line(u"20$" + Num(s) + u"$" + RecordSeats[i].Name + u"$" + Num(RecordSeats[i].Sex % 2) + u"$" +
             text::CStr(RecordCoins[i]) + u"$" + Num(s) + u"$" + Num(RecordRoles[i] % 2));
    }
    const int bottom = Bounded(RecordBottom.Count, 3, "bottom cards beyond 3 left out of the record");
    // With no bottom cards the line is "2$0$": the separator stays although no codes follow.
    line(u"2$" + Num(bottom) + u"$" + Codes(RecordBottom.Cards, bottom));
    for (int s = 0; s < 3; ++s) {
        // The line carries the array index as the seat; the hand's own Seat field is not used.
        const RecordHand& h = RecordHands[static_cast<size_t>(s)];
        const int n = Bounded(h.Count, 20, "hand cards beyond 20 left out of the record");
        line(u"1$" + Num(s) + u"$" + Num(n) + u"$" + Codes(h.Cards, n));
    }
    // The vector and its count are kept separately. Taking the smaller one avoids reading past the
    // vector and leaves out plays that were not counted.
    const size_t plays = std::min<size_t>(RecordPlays.size(), RecordPlayCount);
    for (size_t k = 0; k < plays; ++k) {
        const RecordPlay& p = RecordPlays[k];
        const int n = Bounded(p.Count, 20, "play cards beyond 20 left out of the record");
        line(u"6$" + Num(p.Seat) + u"$" + Num(n) + u"$" + Num(p.TypeCode) + u"$" + Num(p.AttachCode) + u"$" + Codes(p.Cards, n));
    }
    // Here the seat is the one stored in the result, not its position in the array.
    for (const RecordResult& r : RecordResults) line(u"9$" + Num(r.Seat) + u"$" + text::CStr(r.Coins));
    line(u"10$" + fileName + u".tmplog");
    return out;
}

std::string UploaderArgument(const std::u16string& nickname, const std::string& folder, const std::string& server,
                             const std::string& user, const std::string& password, const std::string& uploadName) {
    using text::PercentEscape;
    // Each value is escaped by itself, so the "&" and "=" that separate the fields stay literal.
    // Only the nickname is UTF-16 and must first become bytes.
    return "uid=" + PercentEscape(text::ToUtf8(nickname)) + "&drt=" + PercentEscape(folder) +
           "&typ=qmr&sip=" + PercentEscape(server) + "&usr=" + PercentEscape(user) + "&pwd=" + PercentEscape(password) +
           "&nam=" + PercentEscape(uploadName);
}

UploadSettings ReadUploadSettings() {
    UploadSettings s;
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(Mod_Game::GameIniPath) + u"Report.ini");
    // A value is replaced only by text that remains after trimming, so a key holding just blanks
    // keeps the default too.
    auto read = [&ini](const char16_t* key, std::string& value) {
        const std::u16string v = text::Trim(ini.GetIniKey(u"report", key));
        if (!v.empty()) value = text::ToUtf8(v);
    };
    read(u"sip", s.server);
    read(u"usr", s.user);
    read(u"pwd", s.password);
    return s;
}

}  // namespace RoundRecord
