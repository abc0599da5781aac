// The break between two rounds: the window "中场休息" with the break's count-down, a tip drawn
// from ini/LittleMsg.ini and its buttons (continue with the carried coins, leave, jump from a
// points room to its linked gold room, top-up, cash-out); the count-down formatter and the
// ranking period's count-down in the chat and ranking area.
#include <chrono>
#include <random>

#include "cardgame/FormAccess.h"
#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionFrame.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;
constexpr const char* kBreakModule = "Mod_Function";

// An index the window does not hold is skipped, so the remaining controls of the lists are still
// switched.
void ShowBreakControls(Mod_Form::FormRecord& f, std::initializer_list<int> labels, std::initializer_list<int> buttons, bool shown) {
    const int16_t v = shown ? toolkit::kTrue : toolkit::kFalse;
    for (int l : labels)
        if (f.Labels.Holds(l)) f.Labels(l).SetVisible(v);
    for (int b : buttons)
        if (f.Buttons.Holds(b)) f.Buttons(b).SetVisible(v);
}
// Stores the key that TheSelect gives for a press on the window itself, so form 12 becomes
// "Form12".
void MakeBreakActive(int16_t form) { Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{form}); }

void ClearBreakDesk() {
    platform::sys::Trap("MidBreak_ButtonClick", kBreakModule,
                        [] { GameExports::Need(GameExports::Exports().Card_ClearDesk, "QL_Card_ClearDesk")(); });
}

// Room indexes count from 1, so 0, a negative index and one past the end all give null. The result
// points into the shared room list and is not a copy.
const Mod_Room::RoomRecord* RoomAt(int32_t index) {
    const auto& rooms = Mod_Room::roominfo;
    return index >= 1 && static_cast<size_t>(index) < rooms.size() ? &rooms[static_cast<size_t>(index)] : nullptr;
}

// A room's grid field holds the id of its linked room, which Jump passes to GetRoomIndexById. An
// index outside the list gives 0, and callers take 0 or less as no link.
int32_t LinkedGoldRoom() {
    const Mod_Room::RoomRecord* r = RoomAt(TableRecords::MyTableInfo.RelationIndex);
    return r ? r->grid : 0;
}

// Tip k of the tip file, k drawn in 1..n with the ends half as likely as the middle.
void DrawTip(Mod_Form::FormRecord& f) {
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(Mod_Game::GameIniPath) + u"LittleMsg.ini");
    double num = 0;
    // When reading the count fails, num keeps its 0 and the range test below leaves the tip label
    // as it was.
    platform::sys::Trap("ShowMidBreak", kBreakModule, [&] { num = text::Val(ini.GetIniKey(u"msg", u"num")); });
    const double n = text::RoundHalfEven(num);
    // Written as a negation so that a NaN is rejected along with zero and negative counts.
    if (!(n > 0) || n > 32767) return;
    // Seeded once per run; later breaks go on with the same sequence.
    static std::mt19937 generator(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    // With n = 5, r = 0.1 gives 0.4, rounded to 0, so tip 1; r = 0.95 gives 3.8, rounded to 4, so
    // tip 5. The ends catch only half a rounding interval each. With n = 1 the product is 0 and
    // tip 1 is taken.
    const int64_t k = static_cast<int64_t>(text::RoundHalfEven(r * (n - 1))) + 1;
    if (!f.Labels.Holds(2)) return;
    f.Labels(2).Setcaption(ini.GetIniKey(u"msg", text::CStr(k)));
    f.Labels(2).SetVisible(toolkit::kTrue);
}

// A running reveal of the bet panel ends at once, its digits shown: the table is left for the
// next round or another room. False when none ran.
bool FinishRunningReveal() {
    // A negative slot means that no reveal runs. Jump uses the result to empty label 12 of the
    // main bar only after cutting a reveal short.
    if (SmokePrizeSlot < 0) return false;
    FinishSmokePrize();
    return true;
}

// Resets the connection flags before disconnecting, then shows the text and names its kind. The
// tag has to follow the text, because the box's OK button acts by the tag.
void FailJump(const std::u16string& text, const std::u16string& kind) {
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
    Mod_Game::IsConnecting = false;
    Mod_Game::Net().Disconnect();
    Mod_Game::JumpTime = 0;
    ShowGameMsg(text);
    SetGameMsgTag(kind);
}

// Loads the room kind's UI description and builds its windows; false when any build fails.
bool RebuildForKind(int16_t kind) {
    // Kind 1 reads tolmar.xml, kind 2 tolmar1.xml and kind 3 tolmar2.xml.
    const std::u16string suffix = kind > 1 ? text::CStr(int64_t{kind - 1}) : u"";
    const std::string file = Mod_Game::GameDataPath + "UI/tolmar" + text::ToUtf8(suffix) + ".xml";
    Mod_Game::UIRoot = Mod_Game::UIXml().LoadXMLString(Mod_Form::ReadBase64File(file));
    if (!Mod_CreateForm::Create_GameForms()) return false;
    switch (kind) {
        case 1: return Mod_CreateForm::Create_GoldRoomInfo();
        case 2: return Mod_CreateForm::Create_ScoreRoomInfo();
        case 3: return Mod_CreateForm::Create_ArenaRoomInfo();
        // Other kinds have no room information window to build, so the common game windows are
        // enough.
        default: return true;
    }
}

// Works in three stages: two refusals that leave the table untouched, the clearing of the current
// table, and the move to the linked room. Once the clearing has begun there is no way back to the
// old table, so a later failure goes through FailJump and not through a plain message.
void Jump() {
    TableInfo& t = TableRecords::MyTableInfo;
    const auto& n = Mod_CreateForm::FormNames;
    if (LinkedGoldRoom() <= 0) {
        ShowGameMsg(u"\u8be5\u623f\u95f4\u4e0d\u80fd\u8df3\u8f6c");  // 该房间不能跳转
        return;
    }
    if (t.Gold < t.JumpRoomMins) {
        // 您的金币不足<mins>，暂时还不能进金币房！
        AddMsgToShowMessage(0, u"\u60a8\u7684\u91d1\u5e01\u4e0d\u8db3" + text::CStr(t.JumpRoomMins) +
                                   u"\uff0c\u6682\u65f6\u8fd8\u4e0d\u80fd\u8fdb\u91d1\u5e01\u623f\uff01", 3, 0);
        return;
    }
    SendMsg().SendOut(0);
    if (FinishRunningReveal()) {
        if (auto* main = FormAccess::Built(n.Main); main && main->Labels.Holds(12)) main->Labels(12).Setcaption(u"");
    }
    FormAccess::SetShown(n.MidBreak, false);
    t.BreakTimeTotal = 0;
    t.TableMultiple = 0;
    t.JadeNum = 0;
    ClearShowInfo();
    ClearBreakDesk();
    FormAccess::SetShown(n.EnterFillMoney, false);
    FormAccess::SetShown(n.GameFillMoney, false);
    // The request goes out while Roomid and RoomIndex still name the old room; they change only
    // after the target is found and its windows are ready.
    SendJump();
    // The index is looked up again from the relation id; if it lies outside the list, target
    // becomes 0.
    t.RelationIndex = Mod_Room::GetRoomIndexByRelationId(t.RelationId);
    const Mod_Room::RoomRecord* from = RoomAt(t.RelationIndex);
    const int32_t target = from ? from->grid : 0;
    const int32_t index = Mod_Room::GetRoomIndexById(target);
    const Mod_Room::RoomRecord* to = RoomAt(index);
    // A linked room missing from the list cannot be entered: the jump fails like a failed build.
    bool failed = to == nullptr;
    // A target of the same kind keeps the windows already built; only a change of kind loads
    // another description.
    if (!failed && to->rt != t.RoomType) {
        failed = to->rt < 1;
        if (!failed) {
            t.RoomType = to->rt;
            failed = !RebuildForKind(to->rt);
        }
    }
    if (failed) {
        // 跳转初始化失败，请退出游戏重新选择房间 / 跳转失败
        FailJump(u"\u8df3\u8f6c\u521d\u59cb\u5316\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u9009\u62e9"
                 u"\u623f\u95f4",
                 u"\u8df3\u8f6c\u5931\u8d25");
        return;
    }
    t.Roomid = target;
    t.RoomIndex = index;
    t.RoomLnum = to->lnum;
    t.RoomDbc = to->dbc;
    // RelationId takes the new room's own id, so the index looked up next makes LinkedGoldRoom
    // answer for the new room.
    t.RelationId = to->id;
    t.RelationIndex = Mod_Room::GetRoomIndexByRelationId(t.RelationId);
    t.GameId = to->gid;
    Mod_Game::UserChipSetting = Mod_Game::ChipCount = Mod_Game::GetUserChipSetting();
    // Reached only when every step succeeded; a failed jump leaves JumpTime at 0.
    Mod_Game::JumpTime = platform::sys::timeGetTime();
}

}  // namespace

// Negative input counts as 0. Padded, 5 gives "00:05" and 0 gives "00:00"; unpadded, 5 gives "5"
// and 600 gives "10:0". Minutes are not split into hours, so 3600 padded is "60:00".
std::u16string SecondToBreakTime(int32_t seconds, bool padded) {
    const int64_t s = seconds < 0 ? 0 : seconds;
    const int64_t m = s / 60, r = s % 60;
    if (padded) return (m < 10 ? u"0" : u"") + text::CStr(m) + (r < 10 ? u":0" : u":") + text::CStr(r);
    return (m > 0 ? text::CStr(m) + u":" : u"") + text::CStr(r);
}

void ShowJumpOffer() {
    auto* f = FormAccess::Built(Mod_CreateForm::FormNames.MidBreak);
    if (!f) return;
    const TableInfo& t = TableRecords::MyTableInfo;
    // The gold must exceed the threshold: with 10000 required, 10000 brings no offer and 10001
    // does.
    const bool offered = LinkedGoldRoom() > 0 && t.Gold > t.JumpRoomMins;
    // Everything is hidden first, so a repeated call also withdraws an offer that no longer holds.
    // Buttons 4 and 5 stay hidden either way.
    ShowBreakControls(*f, {3, 4}, {3, 4, 5}, false);
    if (offered) ShowBreakControls(*f, {3, 4}, {3}, true);
}

void ShowMidBreak() {
    if (CallProbe) CallProbe("ShowMidBreak", {});
    const int16_t form = Mod_CreateForm::FormNames.MidBreak;
    auto* f = FormAccess::Built(form);
    if (!f) return;
    // Repeated calls are expected: the tip, the active window and the buttons are set only when
    // the window opens, while later calls just refresh the count-down. Without this test each
    // refresh would draw another tip.
    if (!f->DxForm().Visible()) {
        f->DxForm().SetVisible(toolkit::kTrue);
        MakeBreakActive(form);
        DrawTip(*f);
        switch (TableRecords::MyTableInfo.RoomType) {
            case 1:
                ShowBreakControls(*f, {3, 4}, {3}, false);
                ShowBreakControls(*f, {}, {4, 5}, true);
                break;
            case 2: ShowJumpOffer(); break;
            default: break;
        }
    }
    if (f->Labels.Holds(1)) {
        // The time left is in milliseconds and halves round to even: 90500 gives 90, shown as
        // "01:30", and 91500 gives 92, shown as "01:32".
        const double seconds = text::RoundHalfEven(TableRecords::MyTableInfo.BreakTimeTotal / 1000.0);
        f->Labels(1).Setcaption(SecondToBreakTime(static_cast<int32_t>(seconds), true));
        f->Labels(1).SetVisible(toolkit::kTrue);
    }
}

void MidBreak_ButtonClick(int16_t bindex) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    // Runs before the button is looked at, so the result panel closes whichever button was
    // pressed.
    CloseResult();
    switch (bindex) {
        case 1:
            // A reveal still running is finished before the ready message goes out and the table's
            // figures are reset.
            FinishRunningReveal();
            SendMsg().SendReady(0, Mod_Game::CarryMoney);
            FormAccess::SetShown(n.MidBreak, false);
            t.BreakTimeTotal = 0;
            t.TableMultiple = 0;
            t.JadeNum = 0;
            if (auto* info = FormAccess::Built(n.GameInfo); info && info->Labels.Holds(7)) info->Labels(7).Setcaption(u"");
            ClearBreakDesk();
            FormAccess::SetShown(n.TableMatch, true);
            FormAccess::SetShown(n.GameFillMoney, false);
            FormAccess::SetShown(n.Trusteeship, false);
            if (auto* query = FormAccess::Built(n.ImpeachQuery); query && query->DxForm().Visible()) query->DxForm().SetVisible(toolkit::kFalse);
            break;
        case 2:
            // Only asks the question; the tag is what lets its first button leave the game. The
            // desk and the carried coins are cleared at once, without waiting for the answer, and
            // the break window is not hidden here.
            ShowExitQuery(u"ExitGame");
            ClearBreakDesk();
            FormAccess::SetShown(n.EnterFillMoney, false);
            Mod_Game::IsCarryCountdown = false;
            Mod_Game::CarryCountdown = 0;
            Mod_Game::CarryMoney = 0;
            FormAccess::SetShown(n.GameFillMoney, false);
            break;
        case 3: Jump(); break;
        case 4: OpenFillMoney(1); break;
        case 5: OpenFillMoney(2); break;
        default: break;
    }
}

void ShowSortTime() {
    if (CallProbe) CallProbe("ShowSortTime", {});
    auto* area = FormAccess::Built(Mod_CreateForm::FormNames.ChatSort);
    if (!area || !area->Labels.Holds(4)) return;
    const double seconds = text::RoundHalfEven(TableRecords::MyTableInfo.SortTimeLeft / 1000.0);
    area->Labels(4).Setcaption(SecondToBreakTime(static_cast<int32_t>(seconds), true));
}

void UpdataSortTime() {
    if (CallProbe) CallProbe("UpdataSortTime", {});
    TableInfo& t = TableRecords::MyTableInfo;
    // Once the count has reached 0 the label is no longer touched, so "00:00" is written a single
    // time.
    if (t.SortTimeLeft <= 0) return;
    const int32_t now = static_cast<int32_t>(platform::sys::timeGetTime());
    // Subtracts the time really passed since the last stamp and not a fixed tick, so late ticks do
    // not slow the count. Whoever sets SortTimeLeft must set SortTimeStamp too, or the first step
    // takes off a wrong amount.
    t.SortTimeLeft -= now - t.SortTimeStamp;
    t.SortTimeStamp = now;
    // With 50 ms left and 120 ms passed the difference is -70, which is raised to 0 before it is
    // shown.
    if (t.SortTimeLeft < 0) t.SortTimeLeft = 0;
    ShowSortTime();
}

}  // namespace Mod_Function
