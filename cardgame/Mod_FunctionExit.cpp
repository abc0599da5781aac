// Leaving the table: the exit question "您确定退出游戏返回大厅吗？" and its answer, the leave
// itself (once; the one-second slot ends the program two seconds later), and the Esc key,
// which presses the cancel button of every open panel and asks the question when none was open.
#include <functional>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_FunctionMessageArea.h"
#include "cardgame/Mod_FunctionRanking.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_FunctionSound.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/cls_sendMsg.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

constexpr char kExitModule[] = "Mod_Function";
// Kept as the question window's tag while it is open; ExitQuery_ButtonClick leaves the table only
// when it finds this tag there.
const std::u16string kExitFlag = u"ExitGame";
const std::u16string kExitQuestion = u"\u60a8\u786e\u5b9a\u9000\u51fa\u6e38\u620f\u8fd4\u56de\u5927\u5385\u5417\uff1f";  // 您确定退出游戏返回大厅吗？

// The number is tested first because 0 or less means there is no such window to look up.
bool ExitPanelShown(int16_t form) { return form > 0 && Mod_Form::Forms(form).DxForm().Visible(); }

// Makes the window the front one through the pressed control's name, in the form "Form" and
// number.
void ExitFront(int16_t form) { Mod_EngineOper::PressedControlName = u"Form" + platform::text::CStr(form); }

}  // namespace

// Each call is counted, even one refused because the tag differs or the leave is already under
// way. A question already on screen is brought to the front and keeps its tag.
void ShowExitQuery(const std::u16string& tag) {
    Mod_Game::LogTrace(u"ShowExitQuery", u"  ExitFlag=  " + tag);
    ++ExitQueryCount;
    if (tag != kExitFlag || Mod_Game::IsExiting) return;
    auto& n = Mod_CreateForm::FormNames;
    platform::sys::Trap("ShowExitQuery", kExitModule, [&] {
        if (n.ExitQuery == 0) Mod_CreateForm::Create_ExitAffirm();
        // Tested again because the creation just above is what should have set the number.
        if (n.ExitQuery <= 0) return;
        auto& form = Mod_Form::Forms(n.ExitQuery);
        if (form.DxForm().Visible()) {
            ExitFront(n.ExitQuery);
            return;
        }
        form.DxForm().SetVisible(toolkit::kTrue);
        form.DxForm().SetTag(tag);
        ExitFront(n.ExitQuery);
        form.DxForm().Setcanmove(toolkit::kFalse);
    });
    // A return inside the lambda above leaves only the lambda, so the window is checked once more
    // before its caption is set.
    if (n.ExitQuery <= 0 || !Mod_Form::Forms(n.ExitQuery).DxForm().Visible()) return;
    platform::sys::Trap("ShowExitQuery", kExitModule, [&] {
        Mod_Form::Forms(n.ExitQuery).Labels(2).Setcaption(kExitQuestion);
    });
}

// Only button 1 on the exit question, with the exit tag still set, leaves the table; any other
// button just closes the window. The tag has to be read before it is cleared at the end, and
// ShowExitQuery sets it anew at the next opening.
void ExitQuery_ButtonClick(int16_t form, int16_t bindex) {
    Mod_Game::LogTrace(u"ExitQuery_ButtonClick  bindex=  " + platform::text::CStr(bindex), u"\u65e0");
    if (form <= 0) return;
    auto& window = Mod_Form::Forms(form).DxForm();
    if (form == Mod_CreateForm::FormNames.ExitQuery && bindex == 1 && window.Tag() == kExitFlag)
        platform::sys::Trap("ExitQuery_ButtonClick", kExitModule, ExitGame);
    window.SetVisible(toolkit::kFalse);
    window.SetTag(u"");
}

void ExitGame() {
    Mod_Game::LogTrace(u"ExitGame", u"\u65e0");
    if (Mod_Game::IsExiting) return;
    // The disconnect that follows starts no reconnect.
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
    SmokePrizeSlot = -1;  // the bet result's reveal steps no further
    // Set before the leave request is sent, so a second call returns at the top and neither the
    // request nor the record's handling is repeated.
    Mod_Game::IsExiting = true;
    Mod_Game::ExitTime = platform::sys::timeGetTime();
    platform::sys::Trap("ExitGame", kExitModule, [] { SendMsg().SendOut(0); });
    // The round record goes up only when the user reported the round and it was not yet sent;
    // any other record is deleted.
    if (RoundRecord::ReportMade == 1 && RoundRecord::RecordUploaded == 0)
        platform::sys::Trap("ExitGame", kExitModule, WriteFuPan);
    else
        platform::sys::Trap("ExitGame", kExitModule, CleanUpFuPan);
}

void EscEvent() {
    Mod_Game::LogTrace(u"EscEvent", u"\u65e0");
    ++EscEventCount;
    const auto& n = Mod_CreateForm::FormNames;
    // The inner lambda keeps its own copy of the form number, so it does not depend on the
    // parameter, which is gone when the action runs.
    auto hide = [](int16_t form) { return [form] { Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kFalse); }; };
    // Each window is paired with what closes it. The exit question gets button 2, which hides it
    // without leaving; the phrase window and the last round's window are simply hidden.
    const std::pair<int16_t, std::function<void()>> panels[] = {
        {n.History, [] { History_ButtonClick(1); }},
        {n.Sort, [] { Sort_ButtonClick(1); }},
        {n.Result, [] { Result_ButtonClick(1); }},
        {n.Setting, [] { Setting_ButtonClick(1); }},
        {n.SmokeShop, [] { SmokeShop_ButtonClick(4); }},
        {n.Prop, [] { Prop_ButtonClick(1); }},
        {n.LittleChat, hide(n.LittleChat)},
        {n.LastRound, hide(n.LastRound)},
        {n.ExitQuery, [&n] { ExitQuery_ButtonClick(n.ExitQuery, 2); }},
        {n.ImpeachQuery, [&n] { ImpeachQuery_ButtonClick(n.ImpeachQuery, 2); }},
        {n.GameMsg, [] { GameMsg_ButtonClick(1); }},
    };
    bool handled = false;
    // The loop does not stop at the first match: one key press closes every panel open at its
    // turn. Visibility is read just before each action, so a panel that an earlier action has
    // hidden is skipped.
    for (const auto& [form, action] : panels) {
        if (!ExitPanelShown(form)) continue;
        handled = true;
        platform::sys::Trap("EscEvent", kExitModule, action);
    }
    // A key press that closed something never asks the question too. With the exit question open,
    // Esc closes it, and only the next Esc brings it back.
    if (!handled && !Mod_Game::IsExiting) ShowExitQuery(kExitFlag);
}

}  // namespace Mod_Function
