// The seat information, the server's end of the session and the score line: the handlers of
// (1,6), (1,2) and (1,4). Every field is read by its own statement: a field that is missing or
// does not fit its type fails that statement (logged), and the value it would have replaced
// stays as it was.
#include <functional>
#include <optional>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;
constexpr char kSeatsModule[] = "Mod_RecMsg";
constexpr uint32_t kEmptyRowColour = 0xFFFFFF00u;

// A field past the end of a short message reads as empty text, so the handlers index without
// checking the length. The conversion that reads the field then decides whether empty text is a
// value or a failure.
std::u16string SeatField(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

// `read` run as one trapped statement of `proc`; its value, or nothing when it failed.
template <class T>
std::optional<T> ReadField(const char* proc, const std::function<T()>& read) {
    // Assigned only once `read` has returned, so a throw leaves it empty. Callers can therefore
    // tell a failed field from a field that holds 0.
    std::optional<T> v;
    platform::sys::Trap(proc, kSeatsModule, [&] { v = read(); });
    return v;
}

// The hook may be unset. It gets the raw fields, before any of them is converted.
void SeatsReport(std::string_view handler, const Fields& msg) {
    if (Probe) Probe(handler, msg);
}

// List box 1 of the chat and ranking area, when that window and its list are built.
toolkit::UI_clsListBox* RankingList() {
    const int16_t form = Mod_CreateForm::FormNames.ChatSort;
    // Form numbers run from 1 to FormCount. The range is checked before Forms is indexed, and
    // Holds before the list box is, because either may not be built yet.
    if (form <= 0 || form > Mod_Form::FormCount()) return nullptr;
    auto& record = Mod_Form::Forms(form);
    return record.ListBoxes.Holds(1) ? &record.ListBoxes(1) : nullptr;
}

// A missing form or label is skipped silently, so a score message may come before the window
// exists.
void SetInfoLabel(int32_t index, const std::u16string& caption) {
    const int16_t form = Mod_CreateForm::FormNames.GameInfo;
    if (form <= 0 || form > Mod_Form::FormCount()) return;
    auto& record = Mod_Form::Forms(form);
    if (record.Labels.Holds(index)) record.Labels(index).Setcaption(caption);
}

}  // namespace

void PlayInfo(const Fields& msg) {
    SeatsReport("PlayInfo", msg);
    constexpr char proc[] = "PlayInfo";
    const auto userId = ReadField<int32_t>(proc, [&] { return text::CLng(SeatField(msg, 0)); });
    const auto seatNo = ReadField<int16_t>(proc, [&] { return text::CInt(SeatField(msg, 1)); });
    const std::u16string name = SeatField(msg, 2);
    const auto further = ReadField<int32_t>(proc, [&] { return text::CLng(SeatField(msg, 3)); });
    auto score = ReadField<int32_t>(proc, [&] { return text::CLng(SeatField(msg, 4)); });
    const auto sign = ReadField<double>(proc, [&] { return text::CDbl(SeatField(msg, 5)); });
    const auto coins = ReadField<double>(proc, [&] { return text::CDbl(SeatField(msg, 6)); });
    const auto sex = ReadField<int32_t>(proc, [&] { return text::CLng(SeatField(msg, 7)); });
    // The score arrives without its sign: score 250 with sign field 1 becomes -250. If the sign
    // could not be read, the score stays as sent.
    if (score && sign && *sign == 1) {
        score = ReadField<int32_t>(proc, [&] {
            // INT32_MIN has no positive counterpart in 32 bits, so negating it would be undefined.
            // Throwing fails this statement instead, which leaves `score` empty and the seat's old
            // score in place.
            if (*score == INT32_MIN) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
            return -*score;
        });
    }
    // A field that failed to read is logged as 0 here, though it is not stored as 0 below.
    Mod_Game::LogDebug(u"1-6 tmpcoin=" + text::CStr(coins.value_or(0)) + u" tmpscore=" + text::CStr(score.value_or(0)));

    toolkit::UI_clsListBox* list = RankingList();
    // Done before the seat check, so even a message with an unusable seat number prepares the
    // list. Testing for an empty list keeps the three rows from being added twice.
    if (list && list->Count() == 0) {
        for (int i = 0; i < 3; ++i) {
            list->add(u"", 0, u"", kEmptyRowColour);
            list->AddColumnText(list->Count(), 1, u"", kEmptyRowColour);
            list->AddColumnText(list->Count(), 2, u"", kEmptyRowColour);
        }
    }
    // The seat indexes three-element arrays below, so a failed read or a number outside 0 to 2
    // must stop here, before anything is stored.
    if (!seatNo || *seatNo < 0 || *seatNo > 2) return;
    const int32_t seat = *seatNo;

    PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
    if (userId) p.UserId = *userId;
    p.SeatNo = seat;
    // Text has no conversion that can fail, so unlike the numbers a missing name overwrites the
    // old one with empty text.
    p.NickName = name;
    if (further) p.SeatValue3 = *further;
    if (score) p.Score = *score;
    if (coins) p.Coin = *coins;
    if (sex) p.Sex = *sex;
    // Trapped on its own, so that a failure while drawing does not keep the round record and the
    // ranking row below from being updated.
    platform::sys::Trap(proc, kSeatsModule, [seat] { Mod_Function::ShowPlayerInfo(seat); });

    if (coins) RoundRecord::RecordCoins[static_cast<size_t>(seat)] = *coins;
    RoundRecord::RecordSeat& record = RoundRecord::RecordSeats[static_cast<size_t>(seat)];
    record.Name = name;
    if (sex) record.Sex = *sex;
    record.Seat = static_cast<uint8_t>(seat);

    const int16_t chat = Mod_CreateForm::FormNames.ChatSort;
    // `list` is non-null only if RankingList found the form number in range, so the form is
    // indexed here without another check.
    if (list && Mod_Form::Forms(chat).DxForm().Visible()) {
        // Seats count from 0 and rows from 1: seat 2 is row 3. The row test is needed because
        // blank rows go only into an empty list, and one that already had a single row is not
        // filled up.
        const int16_t row = static_cast<int16_t>(seat + 1);
        if (row <= list->Count()) {
            list->SetItemKey(row, text::CStr(int64_t{p.UserId}));
            list->SetColumnText(row, 1, p.NickName);
            list->SetColumnText(row, 2, text::CStr(int64_t{p.Score}));
        }
    }

    // For seats 1 and 2 the stored prize is reset and the match window hidden. Seat 0 keeps both
    // as they are.
    if (seat != 0) {
        p.PrizeKind = -1;
        p.PrizeValue = 0;
        const int16_t match = Mod_CreateForm::FormNames.TableMatch;
        if (match > 0 && match <= Mod_Form::FormCount() && Mod_Form::Forms(match).DxForm().Visible())
            Mod_Form::Forms(match).DxForm().SetVisible(toolkit::kFalse);
    }
}

void Gameout(const Fields& msg) {
    SeatsReport("Gameout", msg);
    const auto code = ReadField<int16_t>("Gameout", [&] { return text::CInt(SeatField(msg, 0)); });
    // These are reset whatever the code is, even when it could not be read. Only the message below
    // depends on code 3.
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
    Mod_Game::ReconnectCount = 0;
    if (code && *code == 3) {
        // 您携带的金币不够房间门槛，请退出重新进入游戏房间！
        Mod_Function::ShowGameMsg(
            u"<c:255,255,255,0>"
            u"\u60a8\u643a\u5e26\u7684\u91d1\u5e01\u4e0d\u591f\u623f\u95f4\u95e8\u69db\uff0c"
            u"\u8bf7\u9000\u51fa\u91cd\u65b0\u8fdb\u5165\u6e38\u620f\u623f\u95f4\uff01"
            u"</c>");
        Mod_Function::SetGameMsgTag(u"1");
    }
}

// The two fields are stored independently and the labels are drawn from the table record, not from
// the message. A field that failed to read therefore shows its previous value again.
void PlayerScoreInfo(const Fields& msg) {
    SeatsReport("PlayerScoreInfo", msg);
    TableInfo& t = TableRecords::MyTableInfo;
    if (const auto v = ReadField<int32_t>("PlayerScoreInfo", [&] { return text::CLng(SeatField(msg, 0)); }))
        t.ScoreInfoValue = *v;
    if (const auto v = ReadField<int32_t>("PlayerScoreInfo", [&] { return text::CLng(SeatField(msg, 1)); }))
        t.ScoreInfoRate = *v;
    SetInfoLabel(3, text::CStr(int64_t{t.ScoreInfoValue}));
    // RoomType comes from the room list, through Mod_Room. In type 2 a rate of 35 shows as "35%",
    // while 0 or less shows the fixed text instead.
    if (t.RoomType == 2)
        SetInfoLabel(7, t.ScoreInfoRate > 0 ? text::CStr(int64_t{t.ScoreInfoRate}) + u"%" : u"\u65e0\u79ef\u5206");  // 无积分
}

}  // namespace Mod_RecMsg
