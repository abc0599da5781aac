/*
 * Finds what lies under a mouse point and names it with a text key, and takes such keys apart
 * again. TheSelect walks the windows from the end of the form order backwards, asks ControlUnder
 * for a control in each, and falls back on the window's own hit test. The tests run through
 * SelectTry, so a control or window that raises an error is logged and counts as not hit while the
 * walk goes on. Menus and single windows have their own simpler rectangle tests.
 */
#include "client/FormSelect.h"

#include <cmath>
#include <limits>
#include <vector>

#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"

namespace FormSelect {


namespace {

namespace tk = toolkit;
namespace sys = platform::sys;

constexpr char kSelectModule[] = "Mod_Function";

[[noreturn]] void SelectOverflow() { throw sys::VbError(sys::err::kOverflow, "Overflow"); }

// Runs one test; a failing one is logged under `proc` and answers false.
template <class F>
bool SelectTry(const char* proc, F&& test) {
    try {
        return test();
    } catch (...) {
        // The bare throw raises the exception now being handled once more inside the trap, so the
        // original error is what gets logged. It works only while this catch block is active.
        sys::Trap(proc, kSelectModule, [] { throw; });
        return false;
    }
}

// A whole number of `bits` bits from a figure, halves to even; overflow outside the range.
int64_t SelectRound(double v, int bits) {
    const double r = std::nearbyint(v);
    const double limit = bits == 16 ? 32768.0 : 2147483648.0;
    // Written as a negated range test so that NaN, which fails both comparisons, overflows too.
    // With 16 bits, 32767.4 rounds to 32767 and passes, while 32767.5 rounds to 32768 and throws.
    if (!(r >= -limit && r < limit)) SelectOverflow();
    return static_cast<int64_t>(r);
}

// The rectangle rule over the figures as the control reports them.
bool SelectInSingle(float x, float y, float l, float t, float w, float h) {
    return x >= l && x <= l + w && y >= t && y <= t + h;
}
bool SelectIn32(float x, float y, int64_t l, int64_t t, int64_t w, int64_t h) {
    // The edges are added in 64 bits, so a far-off control cannot overflow a 32-bit sum; only the
    // result is turned into a float.
    return x >= static_cast<float>(l) && x <= static_cast<float>(l + w) && y >= static_cast<float>(t) &&
           y <= static_cast<float>(t + h);
}
// Adds in 32 bits and then checks the range: 30000 + 5000 = 35000 throws instead of wrapping to a
// negative edge.
int16_t SelectSum16(int32_t a, int32_t b) {
    const int32_t s = a + b;
    if (s < std::numeric_limits<int16_t>::min() || s > std::numeric_limits<int16_t>::max()) SelectOverflow();
    return static_cast<int16_t>(s);
}
bool SelectIn16(float x, float y, int16_t l, int16_t t, int16_t w, int16_t h) {
    // The conditions stop at the first false one, so a sum that overflows raises its error only
    // when the point is already past the left or top edge.
    return x >= l && x <= SelectSum16(l, w) && y >= t && y <= SelectSum16(t, h);
}

template <class C>
bool HoldsSingle(C& c, float x, float y) { return SelectInSingle(x, y, c.Left(), c.Top(), c.width(), c.height()); }
template <class C>
bool Holds32(C& c, float x, float y) { return SelectIn32(x, y, c.Left(), c.Top(), c.width(), c.height()); }
template <class C>
bool Holds16(C& c, float x, float y) {
    return SelectIn16(x, y, static_cast<int16_t>(c.Left()), static_cast<int16_t>(c.Top()),
                      static_cast<int16_t>(c.width()), static_cast<int16_t>(c.height()));
}

bool HoldsButton(tk::UI_clsButton& b, float x, float y, int16_t pickDblClick) {
    // An ordinary button is tested by its rectangle. A picked one decides for itself and counts
    // only when it answers kHitClick, so other hits on it let the search go on to later controls.
    if (!b.IsPick()) return HoldsSingle(b, x, y);
    const auto rx = static_cast<float>(SelectRound(x, 32)), ry = static_cast<float>(SelectRound(y, 32));
    return b.MouseIn(rx, ry, tk::kTrue, tk::kTrue, pickDblClick) == tk::kHitClick;
}

bool HoldsPicture(tk::UI_clsPicture& p, float x, float y) {
    return p.MouseIn(static_cast<int32_t>(SelectRound(x, 32)), static_cast<int32_t>(SelectRound(y, 32)), tk::kTrue,
                     tk::kTrue, tk::kFalse, 0) != 0;
}

bool HoldsAnimation(tk::UI_clsAnimation& a, float x, float y) {
    return x >= a.Left() && x <= a.Left() + static_cast<float>(a.width()) && y >= a.Top() &&
           y <= a.Top() + static_cast<float>(a.height());
}

// The first visible control of `array` that `holds` the point, 0 for none.
template <class Array, class Holds>
int32_t SelectIn(Array& array, float x, float y, Holds holds) {
    for (int32_t i = 1; i <= array.UBound(); ++i) {
        // Each control gets its own SelectTry, so one that throws is logged and skipped and the
        // next index is still tested. Visibility comes first, which spares hidden controls the hit
        // test.
        if (SelectTry("TheSelect", [&] {
                auto& c = array(i);
                return c.Visible() != 0 && holds(c, x, y);
            }))
            return i;
    }
    return 0;
}

std::u16string SelectNumber(int64_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// The control of window `f` under the point: its kind suffix and index, index 0 for none.
int32_t ControlUnder(Mod_Form::FormRecord& f, float x, float y, const Rules& rules, const char16_t*& kind) {
    auto single = [](auto& c, float px, float py) { return HoldsSingle(c, px, py); };
    auto whole = [](auto& c, float px, float py) { return Holds32(c, px, py); };
    auto narrow = [](auto& c, float px, float py) { return Holds16(c, px, py); };
    int32_t i = 0;
    // The comma expression sets kind first and then returns i. As i is 0 when nothing was hit,
    // kind is written only together with a real index.
    if ((i = SelectIn(f.ComboBoxes, x, y, single))) return kind = u"_ComboBox", i;
    auto button = [&rules](tk::UI_clsButton& b, float px, float py) { return HoldsButton(b, px, py, rules.pickDblClick); };
    if ((i = SelectIn(f.Buttons, x, y, button))) return kind = u"_Button", i;
    if ((i = SelectIn(f.Pictures, x, y, HoldsPicture))) return kind = u"_Picture", i;
    if ((i = SelectIn(f.Labels, x, y, single))) return kind = u"_Label", i;
    if ((i = SelectIn(f.ListBoxes, x, y, whole))) return kind = u"_ListBox", i;
    if ((i = SelectIn(f.ProgressBars, x, y, single))) return kind = u"_ProgressBar", i;
    if ((i = SelectIn(f.ScrollBars, x, y, whole))) return kind = u"_ScrollBar", i;
    if ((i = SelectIn(f.TextBoxes, x, y, single))) return kind = u"_Text", i;
    if ((i = SelectIn(f.ListViews, x, y, whole))) return kind = u"_ListView", i;
    // A press on a grouped list (its lines or its scroll bar) is no press on the window's
    // background, which would drag the window.
    if (rules.groupedLists && (i = SelectIn(f.ListBoxExs, x, y, whole))) return kind = u"_ListBoxEx", i;
    if ((i = SelectIn(f.CmdFormats, x, y, narrow))) return kind = u"_Format", i;
    if ((i = SelectIn(f.TreeViews, x, y, narrow))) return kind = u"_TreeView", i;
    if ((i = SelectIn(f.Animations, x, y, HoldsAnimation))) return kind = u"_Animation", i;
    return 0;
}

// The decimal number of the leading digits of key[from..] (0 without any) into `out`; a
// number beyond 16 bits is logged and leaves `out` as it was.
void LeadingNumber16(const std::u16string& key, size_t from, size_t to, int16_t& out) {
    int64_t v = 0;
    for (size_t k = from; k < to && key[k] >= u'0' && key[k] <= u'9'; ++k) {
        v = v * 10 + (key[k] - u'0');
        // Stops long before 64 bits could overflow on a long run of digits; the value is by then
        // far above the 16-bit limit and is refused below.
        if (v > 1000000) break;
    }
    if (v > std::numeric_limits<int16_t>::max()) {
        sys::Trap("GetFormIndex", kSelectModule, [] { SelectOverflow(); });
        return;
    }
    out = static_cast<int16_t>(v);
}

}  // namespace

std::u16string TheSelect(float x, float y, int16_t& pressedForm, const Rules& rules) {
    const std::vector<int16_t>& order = Mod_Form::FormOrder();
    for (size_t n = order.size(); n-- > 0;) {
        // The size is asked for again on each pass, so an index beyond the end of a list that
        // shrank during the walk is not read.
        if (n >= Mod_Form::FormOrder().size()) continue;
        const int16_t w = order[n];
        Mod_Form::FormRecord* f = nullptr;
        if (!SelectTry("TheSelect", [&] {
                f = &Mod_Form::Forms(w);
                return f->DxForm().Visible() != 0;
            }))
            continue;
        const char16_t* kind = u"";
        if (const int32_t i = ControlUnder(*f, x, y, rules, kind); i > 0) return SelectNumber(w) + kind + SelectNumber(i);
        tk::UI_clsForm& form = f->DxForm();
        // Reached for each visible window in which no control was hit, so the flag is cleared on
        // windows the walk merely passes through, not just on the one it names.
        form.SetbMouseDownInForm(tk::kFalse);
        const bool own = SelectTry("TheSelect", [&] {
            // A coordinate outside 16 bits, such as 40000, throws here; the window then counts as
            // not hit and the next one is tried.
            const auto rx = static_cast<float>(SelectRound(x, 16)), ry = static_cast<float>(SelectRound(y, 16));
            return form.MouseIn(rx, ry, tk::kFalse, tk::kTrue, tk::kFalse, 0) > 1 && form.Visible() != 0;
        });
        if (own) {
            pressedForm = w;
            return u"Form" + SelectNumber(w);
        }
    }
    return u"";
}

// For "12_Button3" the "_" sets window to 12, and the digit 3 then sets kind to "Button", without
// the "_", and index to 3. "Form7" sets window to 7 and leaves index and kind alone. "Menu2" has
// no "_" and changes nothing.
void GetFormIndex(const std::u16string& key, int16_t& window, int16_t& index, std::u16string& kind) {
    if (key.rfind(u"Form", 0) == 0) {
        LeadingNumber16(key, 4, key.size(), window);
        return;
    }
    if (key.size() < 2) return;
    size_t bar = std::u16string::npos;
    for (size_t k = 0; k < key.size(); ++k) {
        if (key[k] == u'_') {
            LeadingNumber16(key, 0, k, window);
            bar = k;
        } else if (bar != std::u16string::npos && key[k] >= u'0' && key[k] <= u'9') {
            kind = key.substr(bar + 1, k - bar - 1);
            LeadingNumber16(key, k, key.size(), index);
            return;
        }
    }
}

std::u16string SelectMenu(float x, float y) {
    auto& menus = Mod_Form::Menus();
    for (int32_t i = 1; i <= menus.UBound(); ++i) {
        // Menus are tested in 16-bit figures; one whose edge sum overflows is logged and passed
        // over.
        if (SelectTry("SelectMenu", [&] {
                tk::UI_clsMenu& m = menus(i);
                return m.Visible() != 0 && SelectIn16(x, y, m.Left(), m.Top(), m.width(), m.height());
            }))
            return u"Menu" + SelectNumber(i);
    }
    return u"";
}

bool InForm(int16_t form, int32_t x, int32_t y) {
    // Visibility is not asked, so a hidden window can answer true as well. An error while reading
    // the window is logged and answers false.
    return SelectTry("IsSelectMsgBox", [&] {
        tk::UI_clsForm& box = Mod_Form::Forms(form).DxForm();
        return SelectIn32(static_cast<float>(x), static_cast<float>(y), box.Left(), box.Top(), box.width(),
                          box.height());
    });
}

}  // namespace FormSelect
