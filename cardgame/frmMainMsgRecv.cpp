/*
 * Takes the game server's messages, checks them and passes each to the handler of its pair, where
 * big type and small type become one number: (8,1) is 801. Decoded messages go through DecodedOk
 * and then HandleDecoded. Raw bodies first get a layout, are cut into fields, have their seat
 * checked where the pair carries one, and then reach HandleRaw. Both entry points stamp the
 * receive time before checking, and both turn a failed check or a thrown exception into a call of
 * Drop. A restore, pair 813, also sets up the round record once the table has been resumed.
 */
#include "cardgame/frmMainMsgRecv.h"

#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_MsgFunc.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace frmMain {

// Raised by Drop alone, so it counts exceptions caught from handlers as well as failed checks.
uint32_t DroppedMessages = 0;

namespace {

namespace text = platform::text;
using Fields = Mod_RecMsg::Fields;
constexpr char kRecvModule[] = "frmMain";
// Limit for the card counts in decoded messages. RestoreBookkeeping clamps the player's own hand
// to the same 20 with a literal of its own.
constexpr int kMostCards = 20;

// A field as a whole number; -1 when it is missing, empty or not a plain decimal number.
int64_t FieldNum(const Fields& msg, size_t i) {
    if (i >= msg.size() || msg[i].empty() || msg[i].size() > 20) return -1;
    int64_t v = 0;
    for (char16_t ch : msg[i]) {
        if (ch < u'0' || ch > u'9') return -1;
        // Stops before the next digit could overflow: v is at most 922337203685477579 here, so v *
        // 10 + 9 still fits in int64_t.
        if (v > (INT64_MAX - 9) / 10) return -1;
        v = v * 10 + (ch - u'0');
    }
    return v;
}

// Counts and logs only. The caller must return or break itself so that the message goes no
// further.
void Drop(const char* procedure, int16_t big, int16_t small, const std::string& why) {
    ++DroppedMessages;
    Mod_Game::LogError(9, "Subscript out of range: message (" + std::to_string(big) + "," + std::to_string(small) +
                              ") dropped, " + why,
                       0, procedure, kRecvModule);
}

std::u16string Dump(const std::u16string& marker, int16_t big, int16_t small, int32_t order, size_t length,
                    const std::u16string& list) {
    // Read once, so the two time stamps in the text are the same.
    const std::u16string now = Mod_Game::NowText();
    return u"\r\n" + marker + now + u" " + text::CStr(static_cast<int64_t>(platform::sys::timeGetTime())) + u"\r\n" +
           text::CStr(int64_t{big}) + u"-" + text::CStr(int64_t{small}) + u",\u6d88\u606f\u5e8f\u53f7\uff1a" +
           text::CStr(int64_t{order}) + u",\u6d88\u606f\u957f\u5ea6:" + text::CStr(static_cast<int64_t>(length)) +
           u"\u3002\u4e0b\u9762\u662f\u5177\u4f53\u6d88\u606f:\r\n" + list + u"\r\n\u3002\u65f6\u95f4\u6233:\r\n" + now +
           u"\r\n##########\u6307\u4ee4\u63a5\u6536\u5b8c\u6bd5!\r\n";
}

// The seat field must name one of the three seats.
bool SeatOk(const Fields& msg, size_t field) {
    const int64_t seat = FieldNum(msg, field);
    // A missing or malformed field arrives as -1 and fails the lower bound.
    return seat >= 0 && seat <= 2;
}

// A decoded message with a repeated part: the count at `countField` (at most `most`), then
// `head` + count * `part` fields, all of them read from the body.
bool CountOk(const Fields& msg, size_t countField, size_t head, size_t part, int64_t most, std::string& why) {
    const int64_t n = FieldNum(msg, countField);
    // Must come before the cast to size_t below, where -1 would turn into a huge count.
    if (n < 0) {
        why = "no count";
        return false;
    }
    if (n > most) {
        why = "count " + std::to_string(n);
        return false;
    }
    // For pair 801, head is 2 and part is 2, so a count of 17 needs 2 + 17 * 2 = 36 fields. Extra
    // fields after that are accepted.
    const size_t want = head + static_cast<size_t>(n) * part;
    if (msg.size() < want) {
        why = "count " + std::to_string(n) + " runs past the body";
        return false;
    }
    // The field list can be long enough and still hold empty entries, so an empty field inside the
    // counted range is treated like a missing one.
    for (size_t i = 0; i < want; ++i)
        if (msg[i].empty()) {
            why = "count " + std::to_string(n) + " runs past the body";
            return false;
        }
    return true;
}

// The checks of the decoded pairs; false (and `why`) drops the message.
bool DecodedOk(int16_t b, int16_t s, const Fields& msg, std::string& why) {
    const int pair = b * 100 + s;
    // Seats come first, and passing this switch is not yet acceptance: 801, 804, 806 and 808 go on
    // to the count check below.
    switch (pair) {
    case 110: case 801: case 802: case 803: case 804: case 805: case 806: case 808:
        if (!SeatOk(msg, 0)) {
            why = "seat " + (msg.empty() ? std::string("missing") : text::ToUtf8(msg[0]));
            return false;
        }
        break;
    default: break;
    }
    // The arguments after msg are the index of the count field, the fields before the repeated
    // part, the fields per entry and the highest count. For 804 the count is field 4, and pairs
    // start at field 5.
    switch (pair) {
    case 801: case 808: return CountOk(msg, 1, 2, 2, kMostCards, why);
    case 804: return CountOk(msg, 4, 5, 2, kMostCards, why);
    case 806: return CountOk(msg, 6, 7, 2, kMostCards, why);
    case 201: return CountOk(msg, 0, 1, 1, 255, why);
    case 204: return CountOk(msg, 1, 2, 1, 255, why);
    case 301: return CountOk(msg, 0, 1, 2, 255, why);
    case 304: return CountOk(msg, 0, 1, 2, 255, why);
    default: return true;
    }
}

// While a rocket pause runs, the turn tip is stored instead of shown, and HoldTurnTip marks that
// one is waiting.
void TurnTipOrHold(const Fields& msg) {
    if (Mod_Game::IsRocket && Mod_Game::RocketTime > 0) {
        // A second one in the same pause replaces the first.
        Mod_Game::HoldTurnTip = true;
        Mod_Game::HeldTurnTipMsg = msg;
        return;
    }
    Mod_RecMsg::TurnTip(msg);
}

void HandleDecoded(int16_t b, int16_t s, const Fields& msg) {
    namespace r = Mod_RecMsg;
    switch (b * 100 + s) {
    case 101:
        // FieldNum gives -1 for a missing or unreadable field, which also counts as nonzero here,
        // so after a relogin only a plain 0 leads to GameLogin.
        if (FieldNum(msg, 0) != 0 && Mod_Game::ReLoginCount > 0)
            r::GameRecon(msg);
        else
            r::GameLogin(msg);
        break;
    case 102: r::Gameout(msg); break;
    case 104: r::PlayerScoreInfo(msg); break;
    case 107: r::GameStart(msg); break;
    case 108: r::GameStartReset(msg); break;
    case 110: r::Trusteeship(msg); break;
    case 111: r::TableSeats(msg); break;
    case 112: r::SortPrize(msg); break;
    case 115: r::ChatMsg(msg); break;
    case 117: r::PlayerLeaveState(msg); break;
    case 201: r::TaskList(msg); break;
    case 202: r::ChangeTaskState(msg); break;
    case 203: r::TaskOver(msg); break;
    case 204: r::SortitionInfo(msg); break;
    case 205: r::StartSortitionMsg(msg); break;
    case 206: r::GetSortitionGood(msg); break;
    case 301: r::GoodsList(msg); break;
    case 302: r::UseGoods(msg); break;
    case 303: r::BugShopGoods(msg); break;
    case 304: r::ShopGoodsList(msg); break;
    case 305: r::SynthesizeGoods(msg); break;
    case 401:
        // The pool is taken from the message before the players are told about it.
        Mod_Room::GetRoomPrizePool(msg);
        Mod_Function::TellAboutPrizePool();
        break;
    case 402: r::GetPrizeResult(msg); break;
    case 801: r::SendCard(msg); break;
    case 802: r::CallTip(msg); break;
    case 803: r::CallMsg(msg); break;
    case 804: r::Landowner(msg); break;
    case 805: TurnTipOrHold(msg); break;
    case 806: r::DoCard(msg); break;
    case 808: r::LeaveCard(msg); break;
    default: break;  // (1,99), (2,11) and the rest: stamped only
    }
}

// The table's multiple from (1,20): a positive value is kept and shown; one the table's number
// cannot hold fails its statement (logged, the old value kept).
void TableMultipleMessage(const Fields& msg) {
    const int64_t v = FieldNum(msg, 0);
    // Also covers the -1 of a missing field, so msg[0] is sure to exist when the label is set
    // below.
    if (v <= 0) return;
    platform::sys::Trap("ReceiveMessageEx", kRecvModule, [&] {
        if (v > INT32_MAX) throw platform::sys::VbError(6, "Overflow");
        TableRecords::MyTableInfo.TableMultiple = static_cast<int32_t>(v);
    });
    // The label is touched only when the form has a positive number and holds label 7.
    const int16_t info = Mod_CreateForm::FormNames.GameInfo;
    if (info > 0 && Mod_Form::Forms(info).Labels.Holds(7)) Mod_Form::Forms(info).Labels(7).Setcaption(msg[0]);
}

void SortitionRoundsMessage(const Fields& msg) {
    const int64_t v = FieldNum(msg, 0);
    platform::sys::Trap("ReceiveMessageEx", kRecvModule, [&] {
        // The range test comes before the cast to int16_t, so 40000 raises the error instead of
        // wrapping. A missing field, read as -1, takes the same path and leaves SortitionRounds as
        // it was.
        if (v < 0 || v > INT16_MAX) throw platform::sys::VbError(6, "Overflow");
        // A zero from the server stands for 10 rounds.
        Mod_Game::SortitionRounds = v == 0 ? 10 : static_cast<int16_t>(v);
    });
}

// The round record's steps after a restore of a known state.
void RestoreBookkeeping(int state, const Fields& msg) {
    namespace rr = RoundRecord;
    // HandleRaw calls this for unknown states too; they leave the round record untouched.
    if (state < 2 || state > 6) return;
    rr::RoundEnded = 0;
    rr::RecordUploaded = 0;
    rr::SeatsRefreshed = 0;
    auto& own = rr::RecordHands[0];
    // A hand already on record is kept. Only an empty one is filled from seat 0 of the table, so
    // this has to run after the resume handler.
    if (own.Count <= 0) {
        const PlayerInfo& seat = TableRecords::MyTableInfo.Players[0];
        // Clamped to 0..20 because the count drives the copy loop below.
        const int16_t count = std::min<int16_t>(std::max<int16_t>(seat.CardCount, 0), 20);
        own.Count = count;
        own.Seat = 0;
        for (int16_t i = 0; i < count; ++i)
            own.Cards[static_cast<size_t>(i)] = seat.Cards[static_cast<size_t>(i)].Value * 256 + seat.Cards[static_cast<size_t>(i)].Color;
    }
    if (state == 5 || state == 6) {
        // Cleared first, so a message too short to carry the three cards leaves an empty record
        // and not the previous round's.
        rr::RecordBottom = {};
        if (msg.size() > 3) {
            rr::RecordBottom.Count = 3;
            // Reads the last three fields backwards: with 40 fields, slots 0, 1 and 2 take fields
            // 39, 38 and 37. An unreadable field is stored as 0.
            for (size_t i = 0; i < 3; ++i)
                rr::RecordBottom.Cards[i] = static_cast<int32_t>(std::max<int64_t>(FieldNum(msg, msg.size() - 1 - i), 0));
        }
    }
}

void HandleRaw(int16_t b, int16_t s, const Fields& msg, std::string_view body) {
    namespace r = Mod_RecMsg;
    switch (b * 100 + s) {
    case 106: r::PlayInfo(msg); break;
    case 109: r::GameStartTime(msg); break;
    case 113: r::UpdateSeatValue(msg); break;
    case 114: r::SortList(msg); break;
    case 116: r::ServerMsg(msg); break;
    case 118: r::MainSortList(msg); break;
    case 120: TableMultipleMessage(msg); break;
    case 121: r::ShowPracticality(msg); break;  // it builds the gold room's schedule window when missing
    case 123: r::RevImpeachMsg(msg); break;
    case 124: r::RevImpeachMoney(msg); break;
    case 125: r::RevImpeachKaiGuan(msg); break;
    case 130:
        // The keep-alive is answered only while the connect state is 7.
        if (Mod_Game::Net().GetConnectState() == 7) SendMsg().SendKeepAlive(0);
        break;
    case 208: r::RevJadeMsg(msg); break;
    case 209: r::JadePrizeRev(msg); break;
    case 210: SortitionRoundsMessage(msg); break;
    case 306: r::ReconnectUseGoods(msg); break;
    case 807: r::Result(msg); break;
    case 809: r::showLootResult(msg); break;
    case 810: r::showDoubleResult(msg); break;
    // Pairs 811 and 812 share one handler and differ only in the number passed along.
    case 811: r::showOperateBtn(msg, 4); break;
    case 812: r::showOperateBtn(msg, 5); break;
    case 813: {
        // The state comes from the raw body, while the resume handlers work on the cut fields.
        // RestoreFits compares the two before any handler changes the table.
        const int state = Mod_MsgFunc::RestoreGameState(body);
        std::string why;
        if (!r::RestoreFits(msg, state, why)) {
            Drop("ReceiveMessageEx", 8, 13, why);  // the table stays as the login reply reset it
            break;
        }
        // Set before the resume handlers run, and reset to false by a restore to any other state.
        Mod_Game::bRestoredAfterLandlord = state == 5 || state == 6;
        switch (state) {
        case 3: r::resumeGame_Call(msg); break;
        case 4: r::resumeGame_Loot(msg); break;
        case 5: r::resumeGame_Double(msg); break;
        case 6: r::resumeGame_Dapai(msg); break;
        case 2: r::resumeGame_Card(msg); break;
        default:
            Mod_Game::LogDebug(u"\u91cd\u8fde\u4e4b\u540e \u6ca1\u6709\u72b6\u6001 \u53ef\u80fd\u51fa\u9519\uff01\uff01\uff01\uff01\uff01 tmpState=" +
                               text::CStr(int64_t{state}));
            // An unknown state is logged and then resumed the same way as state 2.
            r::resumeGame_Card(msg);
            break;
        }
        RestoreBookkeeping(state, msg);
        break;
    }
    default: break;  // (1,29), (2,7): stamped only
    }
}

// Raw pairs whose field 0 is a seat. Pair 106 has its seat in field 1 and is tested separately by
// the caller.
bool IsSeatPair(int pair) { return pair == 809 || pair == 810 || pair == 811 || pair == 812; }

}  // namespace

void MsgRecv_ReceiveMessage(int16_t cmdBType, int16_t cmdSType, int32_t orderNum, const std::vector<std::u16string>& msg) {
    // Stamped before the checks, so a dropped message still counts as a sign of life from the
    // server.
    Mod_Game::LastRecvTime = platform::sys::timeGetTime();
    if (Mod_Game::LogOn) {
        std::u16string list;
        for (const auto& f : msg) list += f + u";";
        Mod_Game::LogDebug(Dump(u"##########\u6536\u5230\u6307\u4ee4\uff01", cmdBType, cmdSType, orderNum, msg.size(), list));
    }
    std::string why;
    if (!DecodedOk(cmdBType, cmdSType, msg, why)) {
        Drop("ReceiveMessage", cmdBType, cmdSType, why);
        return;
    }
    // An exception stops this message only. Whatever the handler changed before throwing stays
    // changed.
    try {
        HandleDecoded(cmdBType, cmdSType, msg);
    } catch (const std::exception& e) {
        Drop("ReceiveMessage", cmdBType, cmdSType, e.what());
    }
}

void MsgRecv_ReceiveMessageEx(int16_t cmdBType, int16_t cmdSType, int32_t msgindex, const std::string& msg) {
    Mod_Game::LastRecvTime = platform::sys::timeGetTime();
    // The network class hands the body with one extra zero byte.
    const std::string_view body = msg.empty() ? std::string_view() : std::string_view(msg).substr(0, msg.size() - 1);
    if (Mod_Game::LogOn) {
        std::u16string list;
        // Read as unsigned char so that bytes above 127 are logged as 128 to 255 and not as
        // negative numbers.
        for (unsigned char ch : body) list += text::CStr(int64_t{ch}) + u";";
        Mod_Game::LogDebug(Dump(u"##########ReceiveMessageEx\u6536\u5230\u6307\u4ee4\uff01", cmdBType, cmdSType, msgindex,
                                body.size(), list));
    }
    const int pair = cmdBType * 100 + cmdSType;
    // Leaves before a layout is asked for, so these pairs are never cut or dropped.
    if (pair == 129 || pair == 207) return;  // stamped only
    std::string layout, why;
    if (!Mod_MsgFunc::GameRecvLayout(cmdBType, cmdSType, body, layout, why)) {
        Drop("ReceiveMessageEx", cmdBType, cmdSType, why);
        return;
    }
    Fields fields;
    try {
        // The layout was built from the body without its extra byte, but the cutting gets the
        // whole msg. It sits inside the try, so a failure while cutting drops the message too.
        Mod_MsgFunc::Get_MsgStr(Mod_Game::Net(), layout, msg, fields);
        // Seats can be tested only now, once the fields exist, and must be tested before HandleRaw
        // passes them on.
        if ((pair == 106 && !SeatOk(fields, 1)) || (IsSeatPair(pair) && !SeatOk(fields, 0))) {
            Drop("ReceiveMessageEx", cmdBType, cmdSType, "seat out of range");
            return;
        }
        HandleRaw(cmdBType, cmdSType, fields, body);
    } catch (const std::exception& e) {
        Drop("ReceiveMessageEx", cmdBType, cmdSType, e.what());
    }
}

}  // namespace frmMain
