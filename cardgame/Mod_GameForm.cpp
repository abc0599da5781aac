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

// Events the pass raises that no window of the table handles yet.
void FormMouseMove(int16_t, int32_t, int32_t) {}
void FormClick(int16_t) {}
void FormMouseDCLICK(int16_t, int32_t, int32_t) {}
void PictureMouseMove(int16_t, int16_t, int16_t, int16_t, int32_t, int32_t) {}
void PictureDblClick(int16_t, int16_t, int32_t, int32_t) {}
void LabelsClick(int16_t, int16_t) {}
void ListBoxClick(int16_t, int16_t) {}
void ButtonMouseMove(int16_t, int16_t) {}
void AnimationOver(int16_t, int16_t) {}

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
