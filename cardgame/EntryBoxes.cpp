/*
 * Filters keystrokes for the numeric boxes before and after they reach the focused text box.
 * KeyDown vets a pasted clipboard text; KeyPress vets a typed character and then clamps what the
 * box holds. Both end with ApplySmokeShopRule when the shop has the focus and shows. The rules
 * reach windows and clipboard through a Host, so they also run against a substitute, while focus,
 * window numbers and the player's gold come from globals of other modules. Returning before
 * BoxKeyDown or BoxKeyPress swallows the key.
 */
#include "cardgame/EntryBoxes.h"

#include <algorithm>
#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Clipboard.h"

namespace EntryBoxes {

namespace text = platform::text;


namespace {

constexpr int16_t kBackspace = 8;
constexpr int32_t kShopMost = Mod_Function::kShopMost;
// Typing stops once the box holds 100 or more: 99 can still grow to 999, but a fourth digit is
// refused.
constexpr double kShopTypingLimit = 100;

// Checks the window number, and the control array's upper bound where a control is used, so a
// window that was never built (number 0) reads as hidden and empty, and writes to it are dropped.
class FormsTableHost : public Host {
public:
    bool Visible(int16_t form) override { return form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).DxForm().Visible(); }
    std::u16string BoxText(int16_t form) override { return HasBox(form) ? Mod_Form::Forms(form).TextBoxes(1).text() : u""; }
    void SetBoxText(int16_t form, std::u16string_view t) override {
        if (HasBox(form)) Mod_Form::Forms(form).TextBoxes(1).Settext(t);
    }
    bool BoxSelected(int16_t form) override { return HasBox(form) && Mod_Form::Forms(form).TextBoxes(1).SelLength() > 0; }
    std::u16string Label(int16_t form, int32_t index) override {
        if (form <= 0 || form > Mod_Form::FormCount() || Mod_Form::Forms(form).Labels.UBound() < index) return u"";
        return Mod_Form::Forms(form).Labels(index).caption();
    }
    void SetLabel(int16_t form, int32_t index, std::u16string_view t) override {
        if (form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).Labels.UBound() >= index)
            Mod_Form::Forms(form).Labels(index).Setcaption(t);
    }
    void BoxKeyDown(int16_t form, int16_t box, int16_t keyCode, int16_t shift) override {
        if (form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).TextBoxes.UBound() >= box)
            Mod_Form::Forms(form).TextBoxes(box).KeyDownChange(keyCode, shift);
    }
    void BoxKeyPress(int16_t form, int16_t box, int16_t keyAscii) override {
        if (form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).TextBoxes.UBound() >= box)
            Mod_Form::Forms(form).TextBoxes(box).KeyPressChange(keyAscii);
    }
    std::u16string Clipboard() override { return platform::window::GetClipboardText(); }

private:
    static bool HasBox(int16_t form) {
        return form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).TextBoxes.UBound() >= 1;
    }
};

// A box's or label's number; a text too large for a Double counts as 0.
double Number(const std::u16string& t) {
    // An oversized text may surface as a VbError or as a non-finite value; both become 0, so the
    // limit comparisons never meet a NaN.
    try {
        const double v = text::Val(t);
        return std::isfinite(v) ? v : 0;
    } catch (const platform::sys::VbError&) {
        return 0;
    }
}

// Rounds halves to the even neighbour before the cast, so 2.5 gives "2" and 3.5 gives "4"; the
// value must fit an int64_t.
std::u16string WholeText(double v) { return text::CStr(static_cast<int64_t>(text::RoundHalfEven(v))); }

// The bet box's limit: the smaller of the room's chip bound and the count in label 9.
double BetLimit(Host& host) {
    // With a room bound of 1000 and a label of 600 the limit is 600.
    const double label = text::RoundHalfEven(Number(host.Label(Mod_CreateForm::FormNames.Main, 9)));
    return std::min(static_cast<double>(TableRecords::MyTableInfo.RoomLnum), label);
}

// The test for a positive number keeps an unbuilt window's 0 from matching a focus index of 0.
bool FocusOnBoxOf(int16_t form) {
    return form > 0 && Mod_EngineOper::FocusFormIndex == form && Mod_EngineOper::FocusTextIndex == 1;
}

// Strictly more: gold equal to RoomDbc does not allow carrying.
bool CarryAllowed() { return TableRecords::MyTableInfo.Gold > TableRecords::MyTableInfo.RoomDbc; }

bool BetBoxBlocked(Host& host) {
    const auto& n = Mod_CreateForm::FormNames;
    return host.Visible(n.AffirmChip) && FocusOnBoxOf(n.Main);
}

}  // namespace

// One stateless object made on the first call and shared by all callers, who must not delete it.
Host& FormsHost() {
    static FormsTableHost host;
    return host;
}

void ApplySmokeShopRule(Host& host) {
    const int16_t shop = Mod_CreateForm::FormNames.SmokeShop;
    std::u16string t = host.BoxText(shop);
    if (t == u"0") {
        t.clear();
        host.SetBoxText(shop, t);
    }
    // The price is read from index 1, hence the need for two entries. Without goods the label
    // stays as it was, though a "0" has already been emptied.
    if (Mod_Function::ShopGoodsCount <= 0 || Mod_Function::ShopGoods.size() < 2) return;
    const double price = Mod_Function::ShopGoods[1].price;
    double count = Number(t);
    const double capped = Mod_Function::ShopGoldCap(count, TableRecords::MyTableInfo.Gold, price);
    // The box is rewritten only when the cap changed the count, which leaves an affordable entry
    // as typed.
    if (capped != count) {
        count = capped;
        host.SetBoxText(shop, WholeText(count));
    }
    // Runs after the gold cap and before the label, so the total matches the final count: 1200
    // affordable pieces at price 2 become 999 and 1998.
    if (count > kShopMost) {
        count = kShopMost;
        host.SetBoxText(shop, u"999");
    }
    host.SetLabel(shop, 2, text::CStr(count * price) + u"\u91d1");  // 金
}

void KeyDown(Host& host, int16_t keyCode, int16_t shift) {
    const auto& n = Mod_CreateForm::FormNames;
    const int16_t focusForm = Mod_EngineOper::FocusFormIndex, focusText = Mod_EngineOper::FocusTextIndex;
    if (focusForm > 0 && focusText > 0) {
        if (BetBoxBlocked(host)) return;
        if ((keyCode == 86 || keyCode == 118) && shift == 2) {
            const std::u16string clip = host.Clipboard();
            // Only the window whose box 1 has the focus is checked. The shop has no limit here
            // because its rule trims the count after the paste.
            for (int16_t form : {n.Main, n.EnterFillMoney, n.GameFillMoney, n.SmokeShop}) {
                if (!FocusOnBoxOf(form) || !host.Visible(form)) continue;
                if (!text::IsNumeric(clip)) return;
                const double v = Number(clip);
                // Both bounds must hold: with a room bound of 1000 and a label of 600, "600"
                // passes and "601" is dropped whole, leaving the box unchanged.
                if (form == n.Main && (v > TableRecords::MyTableInfo.RoomLnum || v > Number(host.Label(form, 9)))) return;
                if (form == n.EnterFillMoney && (v > Number(host.Label(form, 4)) || !CarryAllowed())) return;
                if (form == n.GameFillMoney && v > Number(host.Label(form, 2))) return;
                break;
            }
        }
        // The box takes the key first, since the shop rule works on the resulting text.
        host.BoxKeyDown(focusForm, focusText, keyCode, shift);
        if (FocusOnBoxOf(n.SmokeShop) && host.Visible(n.SmokeShop)) ApplySmokeShopRule(host);
    }
}

void KeyPress(Host& host, int16_t keyAscii) {
    const auto& n = Mod_CreateForm::FormNames;
    const int16_t focusForm = Mod_EngineOper::FocusFormIndex, focusText = Mod_EngineOper::FocusTextIndex;
    if (focusForm <= 0 || focusText <= 0) return;
    if (BetBoxBlocked(host)) return;
    struct Guard {
        int16_t form;
        double limit;
    };
    const Guard guards[] = {{n.SmokeShop, kShopTypingLimit},
                            {n.Main, BetLimit(host)},
                            {n.EnterFillMoney, Number(host.Label(n.EnterFillMoney, 4))},
                            {n.GameFillMoney, Number(host.Label(n.GameFillMoney, 2))}};
    for (const Guard& g : guards) {
        if (g.form <= 0 || focusForm != g.form || !host.Visible(g.form)) continue;
        const bool digit = keyAscii >= u'0' && keyAscii <= u'9';
        if (!digit && keyAscii != kBackspace) return;
        // A selection lifts this check because typing replaces the selected text. With a limit of
        // 500, a box holding "50" still accepts a 9; the resulting 509 is cut to 500 by the clamps
        // below.
        if (!host.BoxSelected(g.form) && Number(host.BoxText(g.form)) >= g.limit) return;
        if (g.form == n.EnterFillMoney && !CarryAllowed()) return;
    }
    host.BoxKeyPress(focusForm, focusText, keyAscii);
    // The limits are read again after the key was handled. The shop is absent because its own rule
    // does the trimming.
    const Guard clamps[] = {{n.EnterFillMoney, Number(host.Label(n.EnterFillMoney, 4))},
                            {n.GameFillMoney, Number(host.Label(n.GameFillMoney, 2))},
                            {n.Main, BetLimit(host)}};
    for (const Guard& c : clamps)
        if (c.form > 0 && focusForm == c.form && host.Visible(c.form) && Number(host.BoxText(c.form)) > c.limit)
            host.SetBoxText(c.form, WholeText(c.limit));
    if (n.SmokeShop > 0 && focusForm == n.SmokeShop && host.Visible(n.SmokeShop)) ApplySmokeShopRule(host);
}

}  // namespace EntryBoxes
