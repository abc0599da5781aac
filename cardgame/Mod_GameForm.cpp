#include "cardgame/Mod_GameForm.h"

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "hall/common/Mod_Form.h"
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
    }
    for (int32_t i = 1; i <= r.Labels.UBound(); ++i)
        if (r.Labels.Holds(i) && r.Labels(i).Visible()) r.Labels(i).Render();
    for (int32_t i = 1; i <= r.Pictures.UBound(); ++i) {
        if (!r.Pictures.Holds(i) || !r.Pictures(i).Visible()) continue;
        const bool hit = click && r.Pictures(i).MouseIn(x, y, click, down, 0) == toolkit::kHitClick;
        r.Pictures(i).Render(toolkit::kFalse);
        if (hit) PictureClick(form, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= r.ProgressBars.UBound(); ++i)
        if (r.ProgressBars.Holds(i) && r.ProgressBars(i).Visible()) r.ProgressBars(i).Render();
    for (int32_t i = 1; i <= r.ListBoxes.UBound(); ++i)
        if (r.ListBoxes.Holds(i) && r.ListBoxes(i).Visible()) r.ListBoxes(i).Render();
    for (int32_t i = 1; i <= r.TextBoxes.UBound(); ++i)
        if (r.TextBoxes.Holds(i) && r.TextBoxes(i).Visible()) {
            int16_t c = click, d = down;
            r.TextBoxes(i).MouseIn(x, y, c, d);
            r.TextBoxes(i).Render();
        }
    for (int32_t i = 1; i <= r.Animations.UBound(); ++i)
        if (r.Animations.Holds(i) && r.Animations(i).Visible()) r.Animations(i).ShowAnimation();
    for (int32_t i = 1; i <= r.Louvers.UBound(); ++i)
        if (r.Louvers.Holds(i) && r.Louvers(i).Visible()) r.Louvers(i).Render(toolkit::kFalse);
}

}  // namespace

void FormsRender(int32_t& x, int32_t& y) {
    const std::vector<int16_t> order = Mod_Form::FormOrder();
    for (int16_t form : order) {
        auto& r = Mod_Form::Forms(form);
        if (!r.DxForm().Visible()) continue;
        const bool active = r.DxForm().Active() != 0;
        r.DxForm().Render();
        RenderFormControls(r, form, x, y, active);
    }
}

void ButtonClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Button" + platform::text::CStr(index);
    const auto& n = Mod_CreateForm::FormNames;
    if (form == n.ExitQuery && n.ExitQuery > 0) {
        Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kFalse);
        if (index == 1) Mod_Function::ExitGame();
    }
    if (form == n.Call && n.Call > 0) Mod_Function::Call_ButtonClick(index);
    if (form == n.Operate && n.Operate > 0) Mod_Function::Operate_ButtonClick(index);
    if (form == n.Trusteeship && n.Trusteeship > 0) Mod_Function::Trusteeship_ButtonClick(index);
    if (form == n.Result && n.Result > 0) Mod_Function::Result_ButtonClick(index);
}

void PictureClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Picture" + platform::text::CStr(index);
    const auto& n = Mod_CreateForm::FormNames;
    if (form == n.Call && n.Call > 0) Mod_Function::Call_PictureClick(index);
}

}  // namespace Mod_GameForm
