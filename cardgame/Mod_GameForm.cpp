#include "cardgame/Mod_GameForm.h"

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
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

bool InSpan(float v, float from, float length) { return from <= v && v <= from + length; }

}  // namespace

void FormMouseDown(int16_t form, int32_t x, int32_t y) {
    namespace eo = Mod_EngineOper;
    const auto& n = Mod_CreateForm::FormNames;
    auto* left = n.BianKuangLeft > 0 ? &Mod_Form::Forms(n.BianKuangLeft).DxForm() : nullptr;
    auto* top = n.BianKuangTop > 0 ? &Mod_Form::Forms(n.BianKuangTop).DxForm() : nullptr;
    auto* right = n.BianKuangRight > 0 ? &Mod_Form::Forms(n.BianKuangRight).DxForm() : nullptr;
    auto* bottom = n.BianKuangBottom > 0 ? &Mod_Form::Forms(n.BianKuangBottom).DxForm() : nullptr;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    auto inTop = [&] { return top && InSpan(fy, top->Top(), static_cast<float>(top->height())); };
    auto inBottom = [&] { return bottom && InSpan(fy, bottom->Top(), static_cast<float>(bottom->height())); };
    auto inLeft = [&] { return left && InSpan(fx, left->Left(), static_cast<float>(left->width())); };
    auto inRight = [&] { return right && InSpan(fx, right->Left(), static_cast<float>(right->width())); };
    if (form <= 0) return;
    if (form == n.BianKuangLeft || form == n.BianKuangRight) {
        if (inTop()) eo::bSizeTop = true;
        else if (inBottom()) eo::bSizeBottom = true;
        (form == n.BianKuangLeft ? eo::bSizeLeft : eo::bSizeRight) = true;
    } else if (form == n.BianKuangTop) {
        // Only the upper strip of 5 pixels resizes; the rest of the strip moves the window, which
        // this pass leaves to the window's own border handling.
        if (top && InSpan(fy, top->Top(), 5)) {
            if (inLeft()) eo::bSizeLeft = true;
            else if (inRight()) eo::bSizeRight = true;
            eo::bSizeTop = true;
        }
    } else if (form == n.BianKuangBottom) {
        if (inLeft()) eo::bSizeLeft = true;
        else if (inRight()) eo::bSizeRight = true;
        eo::bSizeBottom = true;
    }
}

void FormsRender(int32_t& x, int32_t& y) {
    const std::vector<int16_t> order = Mod_Form::FormOrder();
    for (int16_t form : order) {
        auto& r = Mod_Form::Forms(form);
        if (!r.DxForm().Visible()) continue;
        const bool active = r.DxForm().Active() != 0;
        // A press held on one of the window's border strips starts its resize.
        if (form == Mod_EngineOper::CaptureFormIndex && IsBorder(form) &&
            r.DxForm().MouseIn(static_cast<float>(x), static_cast<float>(y), PassFlag(Mod_EngineOper::UIClick),
                               PassFlag(Mod_EngineOper::UIMouseDown), PassFlag(Mod_EngineOper::UIDblClick), 0) == toolkit::kHitDown)
            FormMouseDown(form, x, y);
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

void AnimationClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Animation" + platform::text::CStr(index);
    const auto& n = Mod_CreateForm::FormNames;
    // The trusteeship overlay's animation asks the server to end the trusteeship; outside it the
    // click sends nothing.
    if (form == n.TrusteeshipShow && n.TrusteeshipShow > 0 && index == 1 &&
        TableRecords::MyTableInfo.Players[0].IsTrusteeship == -1)
        SendMsg().SendTrusteeship(0);
}

void PictureClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Picture" + platform::text::CStr(index);
    const auto& n = Mod_CreateForm::FormNames;
    if (form == n.Call && n.Call > 0) Mod_Function::Call_PictureClick(index);
}

}  // namespace Mod_GameForm
