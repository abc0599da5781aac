#include "client/clsInterFace.h"

#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"

namespace {

// Controls placed with fractional pixels: the sum in double precision, stored as single.
template <class Array>
void ShiftSingle(Array& controls, int32_t dx, int32_t dy) {
    for (int32_t i = 1; i <= controls.UBound(); ++i) {
        auto& c = controls(i);
        c.SetLeft(static_cast<float>(static_cast<double>(c.Left()) + dx));
        c.SetTop(static_cast<float>(static_cast<double>(c.Top()) + dy));
    }
}

// Controls placed in whole pixels: new window position + control position - old window
// position, in 64 bits, then held to 32 bits (error 6 outside).
template <class Array>
void ShiftWhole(Array& controls, int32_t newLeft, int32_t newTop, int32_t oldLeft, int32_t oldTop) {
    for (int32_t i = 1; i <= controls.UBound(); ++i) {
        auto& c = controls(i);
        c.SetLeft(platform::text::CLng(static_cast<double>(newLeft) + c.Left() - oldLeft));
        c.SetTop(platform::text::CLng(static_cast<double>(newTop) + c.Top() - oldTop));
    }
}

// The same for the controls placed in 16 bits.
template <class Array>
void ShiftShort(Array& controls, int32_t newLeft, int32_t newTop, int32_t oldLeft, int32_t oldTop) {
    for (int32_t i = 1; i <= controls.UBound(); ++i) {
        auto& c = controls(i);
        c.SetLeft(platform::text::CInt(static_cast<double>(newLeft) + c.Left() - oldLeft));
        c.SetTop(platform::text::CInt(static_cast<double>(newTop) + c.Top() - oldTop));
    }
}

}  // namespace

void clsInterFace::ControlMove(double findex, double FLeftA, double FTopA) {
    const int16_t window = platform::text::CInt(findex);
    const int32_t left = platform::text::CLng(FLeftA);
    const int32_t top = platform::text::CLng(FTopA);
    if (window == 0) return;
    Mod_Form::FormRecord& f = Mod_Form::Forms(window);
    toolkit::UI_clsForm& form = f.DxForm();
    if (top == form.Top() && left == form.Left()) return;
    // A hit test with the button up ends a press or drag begun at the old place.
    form.MouseIn(1, 1, 0, 0, 0, 0);
    const int32_t oldLeft = form.Left();
    const int32_t oldTop = form.Top();
    form.SetLeft(left);
    form.SetTop(top);
    const int32_t newLeft = form.Left();
    const int32_t newTop = form.Top();
    f.LayoutLeft = newLeft;
    f.LayoutTop = newTop;
    const int32_t dx = newLeft - oldLeft;
    const int32_t dy = newTop - oldTop;
    ShiftSingle(f.Buttons, dx, dy);
    ShiftSingle(f.Labels, dx, dy);
    ShiftWhole(f.ListBoxes, newLeft, newTop, oldLeft, oldTop);
    ShiftSingle(f.Pictures, dx, dy);
    ShiftSingle(f.ProgressBars, dx, dy);
    ShiftWhole(f.ScrollBars, newLeft, newTop, oldLeft, oldTop);
    ShiftSingle(f.TextBoxes, dx, dy);
    ShiftSingle(f.ComboBoxes, dx, dy);
    ShiftWhole(f.Louvers, newLeft, newTop, oldLeft, oldTop);
    ShiftShort(f.CmdFormats, newLeft, newTop, oldLeft, oldTop);
    ShiftShort(f.TreeViews, newLeft, newTop, oldLeft, oldTop);
    ShiftSingle(f.Animations, dx, dy);
    ShiftSingle(f.ToolTips, dx, dy);
    ShiftWhole(f.ListViews, newLeft, newTop, oldLeft, oldTop);
    ShiftWhole(f.ListBoxExs, newLeft, newTop, oldLeft, oldTop);
}

clsInterFace& InterFace() {
    static clsInterFace instance;
    return instance;
}
