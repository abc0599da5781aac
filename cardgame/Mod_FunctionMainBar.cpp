// The main button bar "游戏功能": the download page, the settings window, the props bag, the own
// cigarettes, and the cigarette bet (text box 1 the bet, label 9 the own cigarettes, button 9
// the bet) with its confirmation.
#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Events.h"
#include "cardgame/Mod_FunctionFrame.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_FunctionMessageArea.h"
#include "cardgame/Mod_FunctionRanking.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_FunctionSound.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;
using Mod_CreateForm::FormNames;

// Carries out the clicks on the main bar and guards the bet typed in its text box.
// Main_ButtonClick is the entry: it picks the action by button number, and the bet buttons read
// the box as a number, then step it by one or pass the bar to Bet. The bet is kept nowhere else in
// this code, so each step reads the box afresh and writes it back. Bet opens the confirmation
// window, and while that window is visible the bet buttons do nothing.
bool BarShown(int16_t form) { return form > 0 && Mod_Form::Forms(form).DxForm().Visible(); }

void BarFront(int16_t form) { Mod_EngineOper::PressedControlName = u"Form" + text::CStr(form); }

double BetNumber(Mod_Form::FormRecord& bar) { return text::Val(bar.TextBoxes(1).text()); }

void SetBet(Mod_Form::FormRecord& bar, double value) { bar.TextBoxes(1).Settext(text::CStr(value)); }

// Hides window `form` when it is open, else opens it in front; true when it was opened.
bool Toggle(int16_t form) {
    // A number of 0 or less stands for no window; the caller is then told that nothing was opened.
    if (form <= 0) return false;
    auto& window = Mod_Form::Forms(form).DxForm();
    if (window.Visible()) {
        window.SetVisible(toolkit::kFalse);
        return false;
    }
    window.SetVisible(toolkit::kTrue);
    BarFront(form);
    return true;
}

void Bet(Mod_Form::FormRecord& bar) {
    if (bar.Buttons(9).Enabled() == 0 || !(BetNumber(bar) > 0)) return;
    // The window is built on first use. FormNames.AffirmChip is tested again afterwards because a
    // failed creation may leave it without a usable number.
    if (FormNames.AffirmChip == 0) Mod_CreateForm::Create_BetAffirm();
    if (FormNames.AffirmChip <= 0) return;
    Mod_Form::Forms(FormNames.AffirmChip).DxForm().SetVisible(toolkit::kTrue);
    BarFront(FormNames.AffirmChip);
}

}  // namespace

void Main_ButtonClick(int16_t bindex) {
    Mod_Game::LogTrace(u"Main_ButtonClick", u"bindex =" + text::CStr(bindex));
    const int16_t main = FormNames.Main;
    const bool confirming = BarShown(FormNames.AffirmChip);
    // Keeps the bet fixed while the player is asked to confirm it; the other buttons still work.
    if (confirming && bindex >= 7 && bindex <= 9) return;
    platform::sys::Trap("Main_ButtonClick", "Mod_Function", [&] {
        switch (bindex) {
        case 1: Mod_Events::OpenSitePage(u"download/game/qmr.html"); break;
        case 4:
            if (Toggle(SettingForm())) ShowSetting();
            break;
        case 5: ShowBag(); break;
        case 6: MySmoke_PictureClick(1); break;
        case 7: {
            if (main <= 0) return;
            auto& bar = Mod_Form::Forms(main);
            const double bet = BetNumber(bar);
            // A bet of 2 becomes 1, and a bet of 1 stays.
            if (bet > 1) SetBet(bar, bet - 1);
            break;
        }
        case 8: {
            if (main <= 0) return;
            auto& bar = Mod_Form::Forms(main);
            // The ceiling is the smaller of the own cigarettes and the room's limit: with 30 owned
            // and RoomLnum 20, a bet of 19 becomes 20 and a bet of 20 stays.
            double limit = text::RoundHalfEven(text::Val(bar.Labels(9).caption()));
            const double roomMax = TableRecords::MyTableInfo.RoomLnum;
            if (roomMax < limit) limit = roomMax;
            const double bet = BetNumber(bar);
            if (bet < limit) SetBet(bar, bet + 1);
            break;
        }
        case 9:
            if (main > 0) Bet(Mod_Form::Forms(main));
            break;
        default: break;
        }
    });
}

}  // namespace Mod_Function
