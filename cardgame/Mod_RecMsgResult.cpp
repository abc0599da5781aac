// The round's end: the settlement (8,7) becomes a record of the round history, shown in the
// result panel with the win or lose effect and summed up in the message log; the cards still
// held (8,8) are laid face up and the table is cleared of the turn.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Window.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;

// Carries a finished round from its settlement into the history, the result panel and the message
// log, and lays out the cards a seat still held. Result fills one RoundResult from the message and
// the table, has DecideWin settle the win and the doublings, appends the record and hands its
// index to the display functions. LeaveCard takes one seat's cards, adds them to the round record,
// passes them to the card engine and clears the turn's timers, pictures and labels. Both read
// their fields through helpers that accept a message shorter than expected.
constexpr char kResultModule[] = "Mod_RecMsg";
constexpr int kResultSeats = 3;
// The head of (8,7): ten fields, then six a seat entry.
constexpr size_t kResultHead = 10;
// An entry is seat, sign of the coins, coins, double state, sign of the score and score. A sign of
// 1 means negative.
constexpr size_t kResultEntry = 6;

// Null for a window that has not been created, so each use has to test the result.
Mod_Form::FormRecord* ResultForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// An index past the end gives empty text, which keeps the readers below from running off a short
// message.
std::u16string ResultField(const Fields& msg, size_t index) { return index < msg.size() ? msg[index] : std::u16string(); }

// A one-byte field (0 .. 255; anything else the wire cannot carry reads 0).
uint8_t ResultByte(const Fields& msg, size_t index) {
    const int64_t v = text::ValWhole(ResultField(msg, index));
    return v >= 0 && v <= 255 ? static_cast<uint8_t>(v) : 0;
}

// A 32-bit field kept as a signed Long: a value above 2147483647 fails its statement (logged)
// and reads 0.
int32_t ResultLong(const char* proc, const Fields& msg, size_t index) {
    const int64_t v = text::ValWhole(ResultField(msg, index));
    int32_t out = 0;
    platform::sys::Trap(proc, kResultModule, [&] {
        if (v > INT32_MAX || v < INT32_MIN) throw platform::sys::VbError(6, "Overflow");
        out = static_cast<int32_t>(v);
    });
    return out;
}

// The 8-byte amount, as the decimal text the network class makes of it.
double ResultAmount(const Fields& msg, size_t index) {
    double v = 0;
    platform::sys::Trap("Result", kResultModule, [&] { v = text::Val(ResultField(msg, index)); });
    return v;
}

// The own side's win, and the doublings the settlement adds to the round multiple.
void DecideWin(RoundResult& r) {
    TableInfo& t = TableRecords::MyTableInfo;
    const auto& p = t.Players;
    // Won is -1 for a win and 0 otherwise. Side 1 goes with Role 1, the landlord, and side 0 with
    // Role 2: WinnerSide 0 with own Role 2 gives -1, with own Role 1 it stays 0.
    r.Won = 0;
    if (r.WinnerSide == 1) {
        if (p[0].Role == 1) r.Won = -1;
    } else if (r.WinnerSide == 0 && p[0].Role == 2) {
        r.Won = -1;
        // The landlord's doubling counts once: seat 2 is asked first, then seat 1.
        for (int seat : {2, 1}) {
            // Reached only when seat 0 has Role 2, so the landlord can only be one of the other
            // two seats.
            if (p[static_cast<size_t>(seat)].Role == 1 && p[static_cast<size_t>(seat)].IsDouble != 0) {
                ++t.DoubleCount;
                break;
            }
        }
    }
    // Applies whichever side won, unlike the landlord's doubling above.
    if (r.ExtraDouble == 1) ++t.DoubleCount;
}

void ResultSummary(const RoundResult& r) {
    // SeatCount comes from the message and can be as high as 255, so the loop is also held to the
    // three seats. The index is the seat and not the order of the entries.
    for (size_t i = 0; i < r.SeatCount && i < static_cast<size_t>(kResultSeats); ++i) {
        const std::u16string coins = text::CStr(r.Coins[i]);
        // Room kind 1 gets a line with the name and one with coins and score; kind 2 gets a single
        // line with the amount. Any other kind adds only the divider below.
        if (r.RoomKind == 1) {
            Mod_Function::AddMsgToShowMessage(0, r.Names[i] + u":", 3, static_cast<int32_t>(0xFFFFFF00u));
            Mod_Function::AddMsgToShowMessage(0, u" " + coins + u"\u91d1  " + text::CStr(int64_t{r.Scores[i]}) + u"\u5206", 3,
                                              static_cast<int32_t>(0xFF00FF00u));  // 金, 分
        } else if (r.RoomKind == 2) {
            Mod_Function::AddMsgToShowMessage(0, r.Names[i] + u"   " + coins + u"\u5206", 3, static_cast<int32_t>(0xFFF2E805u));
        }
    }
    Mod_Function::AddMsgToShowMessage(0, u"-----------------", 3, 0);
}

}  // namespace

// The display steps and the record write run in separate Traps, so one that fails does not keep
// the round out of the history or stop the steps after it.
void Result(const Fields& msg) {
    if (Probe) Probe("Result", msg);
    constexpr char proc[] = "Result";
    TableInfo& t = TableRecords::MyTableInfo;
    const auto& n = Mod_CreateForm::FormNames;
    Mod_Game::IsInGame = false;
    Mod_Game::bRestoredAfterLandlord = false;
    // Stays 1 until ResetTable or other code clears it.
    RoundRecord::RoundEnded = 1;
    if (auto* jade = ResultForm(n.JadeTask)) {
        jade->DxForm().SetTag(u"");
        jade->DxForm().SetVisible(toolkit::kFalse);
    }
    if (auto* op = ResultForm(n.Operate); op && op->DxForm().Visible()) op->DxForm().SetVisible(toolkit::kFalse);
    if (auto* bar = ResultForm(n.Trusteeship)) {
        // Once the round is reported the bar is hidden. Otherwise it is shown with buttons 1 to 3
        // hidden, and button 4 is made visible only if reporting is enabled.
        if (RoundRecord::ReportMade != 0) {
            bar->DxForm().SetVisible(toolkit::kFalse);
        } else {
            bar->DxForm().SetVisible(toolkit::kTrue);
            for (int b : {1, 2, 3})
                if (bar->Buttons.Holds(b)) bar->Buttons(b).SetVisible(toolkit::kFalse);
            if (bar->Buttons.Holds(4)) {
                bar->Buttons(4).SetState(0);
                bar->Buttons(4).SetEnabled(toolkit::kTrue);
                if (RoundRecord::ReportEnabled != 0) bar->Buttons(4).SetVisible(toolkit::kTrue);
            }
        }
    }
    if (auto* shown = ResultForm(n.TrusteeshipShow)) shown->DxForm().SetVisible(toolkit::kFalse);

    RoundResult r;
    // Limited before the cast, as a value such as 257 would otherwise wrap to 1 and pass for
    // another kind of room.
    r.RoomKind = static_cast<uint8_t>(std::clamp<int16_t>(t.RoomType, 0, 255));
    r.WinnerSide = ResultByte(msg, 0);
    r.ExtraDouble = ResultByte(msg, 1);
    r.PowerA = ResultByte(msg, 2);
    r.PowerB = ResultByte(msg, 3);
    r.ResultTimes = ResultByte(msg, 4);
    r.ResultExtra = ResultByte(msg, 5);
    r.ResultScore = ResultByte(msg, 6);
    r.ResultRate = ResultLong(proc, msg, 7);
    r.PowerC = ResultByte(msg, 8);
    r.SeatCount = ResultByte(msg, 9);
    r.TableMultiple = t.TableMultiple;
    for (size_t k = 0; k < r.SeatCount; ++k) {
        // Entry k = 2 begins at 10 + 6 * 2 = 22. The loop ends when the fields run out, even if
        // SeatCount promises more entries.
        const size_t at = kResultHead + kResultEntry * k;
        if (at >= msg.size()) break;
        const uint8_t s = ResultByte(msg, at);
        // An entry for a seat the table does not have is skipped.
        if (s >= kResultSeats) {
            Mod_Game::LogDebug(u"Result: seat " + text::CStr(int64_t{s}) + u" skipped");
            continue;
        }
        double coins = ResultAmount(msg, at + 2);
        if (ResultByte(msg, at + 1) == 1) coins = -coins;
        int32_t score = ResultLong(proc, msg, at + 5);
        if (ResultByte(msg, at + 4) == 1) score = -score;
        // Stored under the seat number and not under k, so the entries may come in any order.
        r.Seats[s] = s;
        r.Coins[s] = coins;
        r.Names[s] = t.Players[s].NickName;
        r.DoubleStates[s] = ResultByte(msg, at + 3);
        r.Scores[s] = score;
        RoundRecord::RecordResults[s] = {s, coins};
    }
    // A round reported during play is written now, and stays reported (the write empties the
    // flag with the record): the seats refresh that follows then keeps the report bar hidden
    // instead of offering the button again for a round already reported.
    if (RoundRecord::ReportMade == 1 && RoundRecord::RecordUploaded == 0) {
        platform::sys::Trap(proc, kResultModule, [] { Mod_Function::WriteFuPan(); });
        RoundRecord::ReportMade = 1;
    }
    // Must come before countMultiple below, so that the doublings it adds to DoubleCount are there
    // when the multiple is asked for.
    DecideWin(r);
    if (auto* info = ResultForm(n.GameInfo); info && info->Labels.Holds(9))
        info->Labels(9).Setcaption(text::CStr(Mod_Function::countMultiple(true)));
    // A millisecond counter and not a time of day. Held as a signed 32-bit number it turns
    // negative after about 24.8 days, so it serves for differences only.
    r.ResultTime = static_cast<int32_t>(platform::sys::timeGetTime());
    // Copied into the record because the players' own fields change as the table is used again.
    for (int s = 0; s < kResultSeats; ++s) r.SmokeStates[static_cast<size_t>(s)] = t.Players[static_cast<size_t>(s)].SmokeState;
    // HistoryCount decides how much of the history is valid. With a count of 4 and 6 stored
    // records, the last two are dropped, the new one lands at index 4 and the count becomes 5.
    t.History.resize(static_cast<size_t>(std::max<int16_t>(t.HistoryCount, 0)));
    t.History.push_back(r);
    t.HistoryCount = static_cast<int16_t>(t.History.size());
    const int32_t newest = t.HistoryCount - 1;
    platform::sys::Trap(proc, kResultModule, [newest] { Mod_Function::ShowResultByindex(newest); });
    platform::sys::Trap(proc, kResultModule, [newest] { Mod_Function::PlayResultAnimation(newest); });
    if (auto* panel = ResultForm(n.Result)) panel->Buttons(0).SetTag(u"1");
    // Ten rounds a page, with indexes from 0: index 9 is still page 1 and index 10 opens page 2.
    Mod_Function::HistoryPageCount = static_cast<int16_t>(newest / 10 + 1);
    // n refers to the live FormNames, so the next line sees the number of a window created here.
    if (n.History == 0) platform::sys::Trap(proc, kResultModule, Mod_CreateForm::Create_History);
    // The list is redrawn only when it is open at the page that holds the new round; an older page
    // on view is unaffected.
    if (auto* list = ResultForm(n.History); list && list->DxForm().Visible() && Mod_Function::HistoryPage == newest / 10 + 1)
        platform::sys::Trap(proc, kResultModule, [] { Mod_Function::ShowHistoryList(); });
    if (auto* op = ResultForm(n.Operate)) op->DxForm().SetVisible(toolkit::kFalse);
    ResultSummary(r);
}

// The fields are seat, count and then two bytes a card.
void LeaveCard(const Fields& msg) {
    if (Probe) Probe("LeaveCard", msg);
    constexpr char proc[] = "LeaveCard";
    const uint8_t seat = ResultByte(msg, 0);
    // At most 20 cards are taken, the same limit the record's hand has.
    const uint8_t count = std::min<uint8_t>(ResultByte(msg, 1), 20);
    // Layout handed to the card engine: the count, then the two bytes of each card, so card k sits
    // at positions 2k - 1 and 2k.
    std::vector<uint8_t> list = {count};
    for (size_t k = 1; k <= count; ++k) {
        list.push_back(ResultByte(msg, 2 * k));
        list.push_back(ResultByte(msg, 2 * k + 1));
    }
    if (seat == 1 || seat == 2) {
        RoundRecord::RecordHand& hand = RoundRecord::RecordHands[seat];
        // The second byte is the high one: bytes 5 and 1 give 1 * 256 + 5 = 261. Cards are added
        // behind those already in the hand, up to 20. The own seat 0 is not recorded here.
        for (size_t k = 1; k <= count && hand.Count < 20; ++k)
            hand.Cards[static_cast<size_t>(hand.Count++)] = list[2 * k] * 256 + list[2 * k - 1];
        hand.Seat = seat;
    }
    Mod_Game::IsRocket = false;
    Mod_Game::RocketTime = 0;
    Mod_Game::HoldTurnTip = false;
    Mod_Game::HeldTurnTipMsg.clear();
    // The seat byte can be as high as 255, while kLeftPoints has a row for seats 0 to 2 only.
    if (seat <= 2) {
        static constexpr float kLeftPoints[3][2] = {{512, 700}, {768, 330}, {260, 330}};
        platform::sys::Trap(proc, kResultModule, [&] {
            GameExports::Need(GameExports::Exports().Card_ShowHandCard, "QL_Card_ShowHandCard")(seat, list.data(), kLeftPoints[seat]);
        });
    }
    // Started only if no flash is pending, so that the message for a second seat does not set the
    // running time and step back to 0.
    if (!Mod_EngineOper::NeedFlash) {
        Mod_EngineOper::NeedFlash = true;
        Mod_EngineOper::FlashTime = 0;
        Mod_EngineOper::FlashStep = 0;
        Mod_EngineOper::IsForeground = platform::window::GetForegroundWindow() == frmMain::Handle();
    }
    const auto& n = Mod_CreateForm::FormNames;
    if (auto* op = ResultForm(n.Operate)) op->DxForm().SetVisible(toolkit::kFalse);
    auto* own = ResultForm(n.SelfInfo);
    // Without the own panel the timers and the side panels below are left as they are.
    if (!own) return;
    for (int anim : {2, 1})
        if (own->Animations.Holds(anim)) own->Animations(anim).SetVisible(toolkit::kFalse);
    // One Trap a seat, so a timer that fails to close does not keep the others open.
    for (int s : {2, 0, 1}) platform::sys::Trap(proc, kResultModule, [s] { Mod_Function::CloseStepTimer(s); });
    for (int16_t form : {n.SelfInfo, n.LeftPlayerInfo, n.RightPlayerInfo}) {
        auto* f = ResultForm(form);
        if (!f) continue;
        // The picture's goods number is cleared along with hiding it, so showing it again does not
        // bring back the old image.
        if (f->Pictures.Holds(6)) {
            f->Pictures(6).SetGoods_ID(0);
            f->Pictures(6).SetVisible(toolkit::kFalse);
        }
        // The text is emptied as well as hidden, so nothing from this round reappears when the
        // labels are next shown.
        for (int label : {4, 5}) {
            if (!f->Labels.Holds(label)) continue;
            f->Labels(label).Setcaption(u"");
            f->Labels(label).SetVisible(toolkit::kFalse);
        }
    }
}

}  // namespace Mod_RecMsg
