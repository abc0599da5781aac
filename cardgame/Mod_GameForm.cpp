#include "cardgame/Mod_GameForm.h"

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Events.h"
#include "cardgame/Mod_Function.h"
#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"

namespace Mod_GameForm {

std::u16string LastClickKey;

namespace {

int16_t PassFlag(bool b) { return b ? toolkit::kTrue : toolkit::kFalse; }

void RenderFormControls(Mod_Form::FormRecord& r, int16_t form, int32_t x, int32_t y, bool active) {
    const int16_t click = PassFlag(active && Mod_EngineOper::UIClick);
    const int16_t down = PassFlag(active && Mod_EngineOper::UIMouseDown);
    for (int32_t i = 1; i <= r.Buttons.UBound(); ++i) {
        if (!r.Buttons.Holds(i) || !r.Buttons(i).Visible()) continue;
        const int16_t hit = r.Buttons(i).MouseIn(static_cast<float>(x), static_cast<float>(y), click, down, 0);
        r.Buttons(i).Render();
        if (hit == toolkit::kHitClick) ButtonClick(form, static_cast<int16_t>(i));
        else if (hit == toolkit::kHitHover && active) Mod_Events::ButtonMouseMove(form, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= r.Labels.UBound(); ++i) {
        if (!r.Labels.Holds(i) || !r.Labels(i).Visible()) continue;
        const int16_t hit = click ? r.Labels(i).MouseIn(static_cast<float>(x), static_cast<float>(y), click, down, 0) : 0;
        r.Labels(i).Render();
        if (hit == toolkit::kHitClick) Mod_Events::Labels_Click(form, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= r.Pictures.UBound(); ++i) {
        if (!r.Pictures.Holds(i) || !r.Pictures(i).Visible()) continue;
        const int32_t code = active ? r.Pictures(i).MouseIn(x, y, click, down, 0) : 0;
        r.Pictures(i).Render(toolkit::kFalse);
        if (code == toolkit::kHitClick && click) PictureClick(form, static_cast<int16_t>(i));
        else if (code == toolkit::kHitHover)
            Mod_Events::PictureMouseMove(form, static_cast<int16_t>(i), Mod_EngineOper::MouseButton, Mod_EngineOper::MouseShift, x, y);
    }
    for (int32_t i = 1; i <= r.ProgressBars.UBound(); ++i)
        if (r.ProgressBars.Holds(i) && r.ProgressBars(i).Visible()) r.ProgressBars(i).Render();
    for (int32_t i = 1; i <= r.ListBoxes.UBound(); ++i) {
        if (!r.ListBoxes.Holds(i) || !r.ListBoxes(i).Visible()) continue;
        const bool hit = active && r.ListBoxes(i).MouseIn(x, y, click, down, PassFlag(Mod_EngineOper::UIDblClick)) == toolkit::kHitClick;
        r.ListBoxes(i).Render();
        if (hit) ListBoxClick(form, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= r.TextBoxes.UBound(); ++i)
        if (r.TextBoxes.Holds(i) && r.TextBoxes(i).Visible()) {
            int16_t c = click, d = down;
            r.TextBoxes(i).MouseIn(x, y, c, d);
            r.TextBoxes(i).Render();
        }
    // Animations answer the pointer in the active window; the own panel's markers 5 and 6 in any.
    const bool ownMarkers = form == Mod_CreateForm::FormNames.SelfInfo && Mod_CreateForm::FormNames.SelfInfo > 0;
    for (int32_t i = 1; i <= r.Animations.UBound(); ++i) {
        if (!r.Animations.Holds(i) || !r.Animations(i).Visible()) continue;
        const bool polled = active || (ownMarkers && (i == 5 || i == 6));
        const int16_t animationClick = PassFlag(polled && Mod_EngineOper::UIClick);
        const int16_t animationDown = PassFlag(polled && Mod_EngineOper::UIMouseDown);
        const int32_t hit = polled ? r.Animations(i).MouseIn(x, y, animationClick, animationDown, toolkit::kFalse) : 0;
        r.Animations(i).ShowAnimation();
        if (hit == toolkit::kHitClick) AnimationClick(form, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= r.Louvers.UBound(); ++i)
        if (r.Louvers.Holds(i) && r.Louvers(i).Visible()) r.Louvers(i).Render(toolkit::kFalse);
}

bool IsBorder(int16_t form) {
    const auto& n = Mod_CreateForm::FormNames;
    return form > 0 && (form == n.BianKuangLeft || form == n.BianKuangTop || form == n.BianKuangRight || form == n.BianKuangBottom);
}

}  // namespace

void FormMouseDown(int16_t form, int32_t x, int32_t y) { Mod_Events::FormMouseDown(form, x, y); }

void FormsRender(int32_t& x, int32_t& y) {
    const std::vector<int16_t> order = Mod_Form::FormOrder();
    for (int16_t form : order) {
        auto& r = Mod_Form::Forms(form);
        if (!r.DxForm().Visible()) continue;
        const bool active = r.DxForm().Active() != 0;
        // A press held on one of the window's border strips starts its resize.
        if (IsBorder(form) && (form == Mod_EngineOper::CaptureFormIndex || Mod_EngineOper::UIDblClick)) {
            const int16_t code = r.DxForm().MouseIn(static_cast<float>(x), static_cast<float>(y), PassFlag(Mod_EngineOper::UIClick),
                                                    PassFlag(Mod_EngineOper::UIMouseDown), PassFlag(Mod_EngineOper::UIDblClick), 0);
            if (code == toolkit::kHitDown && form == Mod_EngineOper::CaptureFormIndex) FormMouseDown(form, x, y);
            else if (code == toolkit::kHitDoubleClick) Mod_Events::FormMouseDCLICK(form, x, y);
        }
        r.DxForm().Render();
        RenderFormControls(r, form, x, y, active);
    }
}

void ButtonClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Button" + platform::text::CStr(index);
    Mod_Events::ButtonClick(form, index);
}

void ListBoxClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_ListBox" + platform::text::CStr(index);
    Mod_Events::ListBoxClick(form, index);
}

void AnimationClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Animation" + platform::text::CStr(index);
    Mod_Events::Animations_Click(form, index);
}

void PictureClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Picture" + platform::text::CStr(index);
    Mod_Events::PictureClick(form, index, Mod_EngineOper::UIMouseX, Mod_EngineOper::UIMouseY);
}

}  // namespace Mod_GameForm
