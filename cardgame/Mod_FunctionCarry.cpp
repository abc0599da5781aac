// The carried coins: the entry question "入场携款" at a gold room's login (OK takes an amount
// between the carry threshold and the user's gold and sends the ready request with it; plus and
// minus step by 10000 within those bounds; no other button answers it) and the top-up and
// cash-out window "补仓提现" of the break, which moves coins between the user's gold and the
// table with (1,19).
#include <cmath>

#include "cardgame/FormAccess.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;

constexpr double kCarryStep = 10000;

// The number a box or label shows; a text that is no number counts as 0.
double CarryAmountOf(const std::u16string& t) {
    double v = 0;
    platform::sys::Trap("FillMoney", "Mod_Function", [&] { v = text::Val(t); });
    return std::isfinite(v) ? v : 0;
}

double CarryBoxAmount(Mod_Form::FormRecord& f) { return f.TextBoxes.Holds(1) ? CarryAmountOf(f.TextBoxes(1).text()) : 0; }
void SetCarryBox(Mod_Form::FormRecord& f, double v) {
    if (f.TextBoxes.Holds(1)) f.TextBoxes(1).Settext(text::CStr(v));
}
void SetCarryLabel(Mod_Form::FormRecord& f, int32_t label, const std::u16string& t) {
    if (f.Labels.Holds(label)) f.Labels(label).Setcaption(t);
}

void AcceptCarry(Mod_Form::FormRecord& entry, double amount) {
    entry.DxForm().SetVisible(toolkit::kFalse);
    Mod_Game::IsCarryCountdown = false;
    Mod_Game::CarryCountdown = 0;
    Mod_Game::CarryMoney = amount;
    SendMsg().SendReady(0, amount);
    if (auto* match = FormAccess::Built(Mod_CreateForm::FormNames.TableMatch)) match->DxForm().SetVisible(toolkit::kTrue);
}

}  // namespace

void EnterFillMoney_ButtonClick(int16_t bindex) {
    auto* entry = FormAccess::Built(Mod_CreateForm::FormNames.EnterFillMoney);
    if (!entry) return;
    const TableInfo& t = TableRecords::MyTableInfo;
    const double gold = t.Gold, threshold = t.RoomDbc;
    const double a = CarryBoxAmount(*entry);
    const bool canChoose = gold > threshold;
    switch (bindex) {
        case 1:
            if (a > gold) {
                ShowPlayTip(u"\u60a8\u7684\u91d1\u5e01\u4e0d\u8db3");  // 您的金币不足
            } else if (!canChoose) {
                // 携带金额不足携带门槛，默认为自己所有金币
                if (a < gold)
                    ShowPlayTip(u"\u643a\u5e26\u91d1\u989d\u4e0d\u8db3\u643a\u5e26\u95e8\u69db\uff0c\u9ed8\u8ba4\u4e3a\u81ea\u5df1"
                                u"\u6240\u6709\u91d1\u5e01");
                AcceptCarry(*entry, gold);
            } else if (a < threshold) {
                // 携带金额不能少于携带门槛
                ShowPlayTip(u"\u643a\u5e26\u91d1\u989d\u4e0d\u80fd\u5c11\u4e8e\u643a\u5e26\u95e8\u69db" + text::CStr(threshold));
            } else {
                AcceptCarry(*entry, a);
            }
            break;
        case 2:
            if (canChoose) SetCarryBox(*entry, a + kCarryStep > gold ? gold : a + kCarryStep);
            break;
        case 3:
            if (canChoose) SetCarryBox(*entry, a - kCarryStep < threshold ? threshold : a - kCarryStep);
            break;
        default:  // no other button answers the question: only OK (or the count-down's end) does
            break;
    }
}

void OpenFillMoney(uint8_t mode) {
    auto& n = Mod_CreateForm::FormNames;
    if (n.GameFillMoney == 0) Mod_CreateForm::Create_FillMoney();
    auto* window = FormAccess::Built(n.GameFillMoney);
    if (!window) return;
    if (window->DxForm().Visible()) {
        window->DxForm().SetVisible(toolkit::kFalse);
        return;
    }
    window->DxForm().SetVisible(toolkit::kTrue);
    const TableInfo& t = TableRecords::MyTableInfo;
    const double coins = t.Players[0].Coin;
    double most = t.Gold;
    if (mode != 1) most = coins > t.RoomDbc ? coins - t.RoomDbc : 0;
    SetCarryLabel(*window, 2, text::CStr(most));
    if (window->TextBoxes.Holds(1)) window->TextBoxes(1).Settext(u"0");
    Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.GameFillMoney});
    window->DxForm().SetTag(mode == 1 ? u"1" : u"2");
    SetCarryLabel(*window, 4, mode == 1 ? u"\u8865\u4ed3" : u"\u63d0\u73b0");  // 补仓 / 提现
}

void GameFillMoney_ButtonClick(int16_t bindex) {
    auto* window = FormAccess::Built(Mod_CreateForm::FormNames.GameFillMoney);
    if (!window) return;
    const double a = CarryBoxAmount(*window);
    switch (bindex) {
        case 1:
            window->DxForm().SetVisible(toolkit::kFalse);
            break;
        case 2:
            SetCarryBox(*window, a - kCarryStep >= 0 ? a - kCarryStep : 0);
            break;
        case 3: {
            const std::u16string most = window->Labels.Holds(2) ? window->Labels(2).caption() : u"0";
            if (CarryAmountOf(most) >= a + kCarryStep)
                SetCarryBox(*window, a + kCarryStep);
            else if (window->TextBoxes.Holds(1))
                window->TextBoxes(1).Settext(most);
            break;
        }
        case 4: {
            const double kind = CarryAmountOf(window->DxForm().Tag());
            if ((kind == 1 || kind == 2) && a != 0) {
                SendMsg().SendFillMoney(static_cast<uint8_t>(kind), a);
                window->DxForm().SetVisible(toolkit::kFalse);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace Mod_Function
