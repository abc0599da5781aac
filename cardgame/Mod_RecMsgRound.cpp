// The frame of a round on the table: the round start (1,7), the round counters reset (1,8), the
// ranking times (1,9) and the table seats after a round (1,11) with its break count-down, the
// emptied seats, the ranking strip, the cigarette shop offer and the report record.
//
// The first three run each statement under the error trap (procedure "GameStart"); the table
// seats handler traps nothing itself and checks every window, control and index before it
// uses it, so that no message can end the program.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

std::array<MainSortEntry, 10> MainSortEntries{};
int16_t MainSortCount = 0;

namespace {

namespace text = platform::text;
constexpr char kRoundModule[] = "Mod_RecMsg";
constexpr char kRoundProc[] = "GameStart";
constexpr uint32_t kRankColour = 0xFFFFFFFFu;  // -1: the list's own colour
constexpr int32_t kNoColumn = 9999;

void RoundReport(std::string_view handler, const Fields& msg) {
    if (Probe) Probe(handler, msg);
}

std::u16string RoundField(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

// One statement under the handlers' trap.
void Stmt(const std::function<void()>& statement) { platform::sys::Trap(kRoundProc, kRoundModule, statement); }

int32_t RoundNow() { return static_cast<int32_t>(platform::sys::timeGetTime()); }

// Seconds in a field as milliseconds (halves to even); a value beyond 32 bits is error 6.
int32_t FieldMs(const Fields& msg, size_t i) { return text::CLng(text::CDbl(RoundField(msg, i)) * 1000.0); }

Mod_Form::FormRecord* Built(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

void Caption(int16_t form, int label, std::u16string_view caption) {
    if (auto* f = Built(form); f && f->Labels.Holds(label)) f->Labels(label).Setcaption(caption);
}

bool FormVisible(int16_t form) {
    auto* f = Built(form);
    return f && f->DxForm().Visible() != 0;
}

void HideForm(int16_t form) {
    if (auto* f = Built(form)) f->DxForm().SetVisible(toolkit::kFalse);
}

// The integer part of v × k as the ranking prize column shows it.
std::u16string PrizeCell(float v, int32_t k) {
    const double product = std::floor(static_cast<double>(v) * static_cast<double>(k));
    if (std::fabs(product) < 9.0e15) return text::CStr(static_cast<int64_t>(product));
    return text::CStr(product);
}

// The ranking prize column of the gold rooms: row keys times the prize factor.
void FillPrizeColumn(const Fields& msg) {
    auto* f = Built(Mod_CreateForm::FormNames.SortReward);
    if (!f) return;
    std::optional<int32_t> k;
    Stmt([&] { k = text::CLng(text::CDbl(RoundField(msg, 4))); });
    if (f->ListBoxes.Holds(1) && f->ListBoxes.Holds(2)) {
        const int32_t column = f->ListBoxes(1).Zorder();
        auto& rows = f->ListBoxes(2);
        if (column != kNoColumn && k) {
            for (int16_t i = 1; i <= rows.Count(); ++i) {
                Stmt([&] {
                    const float v = static_cast<float>(text::Val(rows.GetItemKey(i)));
                    const bool priced = v > 0 && v != static_cast<float>(kNoColumn);
                    rows.SetColumnText(i, static_cast<int16_t>(column), priced ? PrizeCell(v, *k) : u"--");
                });
            }
        }
    }
    Stmt([&] {
        const int16_t shown = text::CLng(text::CDbl(RoundField(msg, 5))) < 1 ? toolkit::kFalse : toolkit::kTrue;
        for (int label : {2, 3, 4})
            if (f->Labels.Holds(label)) f->Labels(label).SetVisible(shown);
    });
}

}  // namespace

// Every seat's state, plays, icons and alarm cleared; the other seats' names, sexes and ranking
// rows (list 1 of the ranking area) emptied.
void EmptySeats() {
    TableInfo& t = TableRecords::MyTableInfo;
    auto* ranking = Built(Mod_CreateForm::FormNames.ChatSort);
    for (int32_t s = 0; s < kSeatCount; ++s) {
        PlayerInfo& p = t.Players[static_cast<size_t>(s)];
        p.LeaveState = 0;
        Mod_Function::SetTrusteeship(s, 0);
        Mod_Function::SetPlayerState(s, 0);
        TableRecords::ClearSeatPlays(p);
        if (s != 0) {
            p.NickName.clear();
            if (ranking && ranking->DxForm().Visible() && ranking->ListBoxes.Holds(1)) {
                auto& list = ranking->ListBoxes(1);
                const int16_t row = static_cast<int16_t>(s + 1);
                if (row <= list.Count())
                    for (int16_t column : {0, 1, 2}) list.SetColumnText(row, column, u"");
            }
            p.Sex = 0;
        }
        Mod_Function::SetPlayerSmoke(s, 0);
        Mod_Function::SetPlayerAlarm(s, 0);
    }
}

// The ranking area's lists from the top-ten strip: the own entry on row 1 of list 1, the others
// appended to list 2.
void RefillRanking() {
    auto* f = Built(Mod_CreateForm::FormNames.ChatSort);
    if (!f || !f->DxForm().Visible() || !f->ListBoxes.Holds(2)) return;
    auto& others = f->ListBoxes(2);
    others.Clear();
    const std::u16string& ownName = TableRecords::MyTableInfo.Players[0].NickName;
    const int count = std::clamp<int>(MainSortCount, 0, static_cast<int>(MainSortEntries.size()));
    for (int i = 0; i < count; ++i) {
        const MainSortEntry& e = MainSortEntries[static_cast<size_t>(i)];
        if (e.NickName.empty()) continue;
        const std::u16string place = text::CStr(int64_t{e.Place});
        const std::u16string value = text::CStr(e.Value);
        if (e.NickName == ownName) {
            if (!f->ListBoxes.Holds(1) || f->ListBoxes(1).Count() < 1) continue;
            auto& own = f->ListBoxes(1);
            own.SetColumnText(1, 0, place);
            own.SetColumnText(1, 1, ownName);
            own.SetColumnText(1, 2, value);
        } else {
            others.add(place, 0, text::CStr(int64_t{e.UserId}), kRankColour);
            others.AddColumnText(others.Count(), 1, e.NickName, kRankColour);
            others.AddColumnText(others.Count(), 2, value, kRankColour);
        }
    }
}

namespace {

// Offers the cigarette shop when the own cigarettes are fewer than the account's setting, once
// for each setting.
void OfferSmokeShop() {
    const int32_t setting = Mod_Game::UserChipSetting > 0 ? Mod_Game::UserChipSetting : 1;
    auto& n = Mod_CreateForm::FormNames;
    if (n.SmokeShop <= 0) Mod_CreateForm::Create_SmokeShop();
    auto* shop = Built(n.SmokeShop);
    auto* main = Built(n.Main);
    if (!shop || !main || !main->Labels.Holds(9)) return;
    const double offered = text::Val(shop->DxForm().Tag());
    const double stock = text::Val(main->Labels(9).caption());
    if (offered == setting || stock >= setting) return;
    if (shop->Labels.Holds(6)) shop->Labels(6).Setcaption(text::CStr(TableRecords::MyTableInfo.Gold));
    if (!shop->DxForm().Visible()) {
        if (shop->TextBoxes.Holds(1)) shop->TextBoxes(1).Settext(u"1");
        shop->DxForm().SetVisible(toolkit::kTrue);
    }
    Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.SmokeShop});
    shop->DxForm().SetTag(text::CStr(int64_t{setting}));
    if (shop->Labels.Holds(5)) shop->Labels(5).SetVisible(toolkit::kTrue);
}

// The report button bar after a round: hidden once a report was made (the round record then
// written once), else offered again.
void ReportBar() {
    auto* bar = Built(Mod_CreateForm::FormNames.Trusteeship);
    if (RoundRecord::ReportMade != 0) {
        if (bar) bar->DxForm().SetVisible(toolkit::kFalse);
        RoundRecord::ReportMade = 0;
        if (RoundRecord::RecordUploaded == 0) Mod_Function::WriteFuPan();
        return;
    }
    if (!bar) return;
    bar->DxForm().SetVisible(toolkit::kTrue);
    for (int b : {1, 2, 3})
        if (bar->Buttons.Holds(b)) bar->Buttons(b).SetVisible(toolkit::kFalse);
    if (bar->Buttons.Holds(4)) {
        auto& report = bar->Buttons(4);
        report.SetState(0);
        report.SetEnabled(toolkit::kTrue);
        if (RoundRecord::ReportEnabled != 0) report.SetVisible(toolkit::kTrue);
    }
}

}  // namespace

void GameStart(const Fields& msg) {
    RoundReport("GameStart", msg);
    TableInfo& t = TableRecords::MyTableInfo;
    t.CallTimeTotal = t.CallStartTime = t.CallTimeLeft = 0;
    t.LastCardType = {};
    t.LastSeat = 0;
    t.TurnSeat = -1;
    t.LeadSeat = -1;
    t.StartTime = 0;
    t.TableState = TableStateIdle;
    t.CallScoreNow = 0;
    t.CallSeat = 0;
    t.BreakTimeTotal = t.BreakTimeStart = t.BreakTimeLeft = 0;
    for (int32_t s = 0; s < kSeatCount; ++s) {
        PlayerInfo& p = t.Players[static_cast<size_t>(s)];
        p.LeaveState = 0;
        Stmt([s] { Mod_Function::SetTrusteeship(s, 0); });
        Stmt([s] { Mod_Function::SetPlayerState(s, 0); });
        Stmt([s] { Mod_Function::SetPlayerSmoke(s, 0); });
        Stmt([s] { Mod_Function::SetPlayerAlarm(s, 0); });
        TableRecords::ClearSeatPlays(p);
        p.VoiceNo = 0;
        p.AlarmOn = 0;
        Stmt([s] { Mod_Function::CloseStepTimer(s); });
    }
    // The desk gives up what the last round left on it: every seat's plays, the cards laid face
    // up at its end, the bottom cards; and it is idle again, so that the new deal is dealt out.
    Stmt([] { GameExports::Need(GameExports::Exports().Card_ClearDesk, "QL_Card_ClearDesk")(); });
    t.TableState = TableStateStarted;
    t.StartTime = RoundNow();
    HideForm(Mod_CreateForm::FormNames.MidBreak);
    TableRecords::HandSortMode = 1;
    TableRecords::DealtSeatCount = 0;
    TableRecords::HoverCardIndex = -1;
    TableRecords::bMyCardUp = 0;
    Stmt([] { Mod_Function::ShowSmokePrize(0, 0); });
    Caption(Mod_CreateForm::FormNames.Main, 12, u"");
    Caption(Mod_CreateForm::FormNames.Main, 11, u"\u6295\u6ce8\u91d1\u989d:");  // 投注金额:
}

void GameStartReset(const Fields& msg) {
    RoundReport("GameStartReset", msg);
    TableInfo& t = TableRecords::MyTableInfo;
    t.TableState = TableStateIdle;
    t.StartTime = 0;
    TableRecords::DealtSeatCount = 0;
    Stmt([] { Mod_Function::ShowPlayerInfo(0); });
}

void GameStartTime(const Fields& msg) {
    RoundReport("GameStartTime", msg);
    TableInfo& t = TableRecords::MyTableInfo;
    Stmt([&] { t.SortTimeTotal = FieldMs(msg, 3); });
    Stmt([&] { t.SortTimeLeft = FieldMs(msg, 2); });
    t.SortTimeStamp = RoundNow();
    Stmt([] { Mod_Function::ShowSortTime(); });
    if (t.RoomType == 1) FillPrizeColumn(msg);
}

void TableSeats(const Fields& msg) {
    RoundReport("TableSeats", msg);
    TableInfo& t = TableRecords::MyTableInfo;
    const auto& n = Mod_CreateForm::FormNames;
    // A break time that does not fit is logged; the count-down then starts from the old total.
    platform::sys::Trap("TableSeats", kRoundModule, [&] { t.BreakTimeTotal = FieldMs(msg, 0); });
    t.BreakTimeStart = RoundNow();
    t.BreakTimeLeft = t.BreakTimeTotal;
    t.DoubleCount = 0;
    TableRecords::HoverCardIndex = -1;
    TableRecords::bMyCardUp = 0;
    Mod_Game::IsInGame = false;
    RoundRecord::SeatsRefreshed = 1;
    Mod_Function::ClearPlayerinfo();
    Mod_Function::ClearLittleCard();
    HideForm(n.TrusteeshipShow);
    Caption(n.GameInfo, 7, u"");

    if (Built(n.SelfInfo) && (t.RoomType == 1 || t.RoomType == 2)) {
        const std::vector<int> slots = t.RoomType == 1 ? std::vector<int>{7, 10} : std::vector<int>{7};
        for (int16_t form : {n.SelfInfo, n.LeftPlayerInfo, n.RightPlayerInfo}) {
            auto* f = Built(form);
            if (!f) continue;
            for (int slot : slots) {
                if (!f->Pictures.Holds(slot)) continue;
                f->Pictures(slot).SetVisible(toolkit::kFalse);
                f->Pictures(slot).SetGoods_Name(u"");
            }
        }
        if (t.RoomType == 1)
            for (PlayerInfo& p : t.Players) p.IsDouble = 0;
    }

    EmptySeats();

    Mod_Function::ShowMidBreak();
    t.TurnSeat = -1;
    t.LeadSeat = -1;
    Caption(n.GameInfo, 5, u"");
    HideForm(n.Operate);
    if (auto* own = Built(n.SelfInfo)) {
        for (int anim : {2, 1})
            if (own->Animations.Holds(anim)) own->Animations(anim).SetVisible(toolkit::kFalse);
    }
    t.BombCount = 0;
    t.RocketCount = 0;
    t.BottomMultiple = 0;
    t.BottomTaskKind = 0;
    Caption(n.GameInfo, 9, u"");
    t.TableState = TableStateIdle;
    Mod_Function::ShowPlayerInfo(0);

    RefillRanking();
    OfferSmokeShop();
    ReportBar();
    if (FormVisible(n.ImpeachQuery)) Mod_Function::ImpeachQuery_ButtonClick(n.ImpeachQuery, 2);
}

}  // namespace Mod_RecMsg
