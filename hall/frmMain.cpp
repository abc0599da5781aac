#include "hall/frmMain.h"

#include <cmath>

#include "hall/HallWindows.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/common/Mod_Form.h"
#include "platform/system/ErrorTrap.h"

namespace frmMain {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;

void MainStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "frmMain", f); }

// The hall notice window showing the registration notice takes no presses.
bool RegistrationNoticeUp() {
    if (eo::RoomMsgForm <= 0 || eo::RoomMsgForm > Mod_Form::FormCount()) return false;
    tk::UI_clsForm& notice = Mod_Form::Forms(eo::RoomMsgForm).DxForm();
    return notice.Visible() && notice.Tag() == u"\u6ce8\u518c";  // 注册
}

int32_t Scaled(float v, float scale) {
    return static_cast<int32_t>(std::nearbyint(v * (scale > 0 ? scale : 1.0f)));
}

}  // namespace

void Form_MouseDown(int16_t button, int16_t shift, float x, float y) {
    const char* proc = "Form_MouseDown";
    if (RegistrationNoticeUp()) return;
    eo::MouseButton = button;
    eo::MouseShift = shift;
    eo::MouseX = Scaled(x, eo::MouseScaleX);
    eo::MouseY = Scaled(y, eo::MouseScaleY);
    eo::FocusFormIndex = 0;
    eo::FocusTextBoxIndex = 0;
    for (int16_t w : Mod_Form::FormOrder())
        MainStep(proc, [w] { Mod_Form::Forms(w).DxForm().SetbMouseDownInForm(tk::kFalse); });
    if (shift == 1 || shift == 2) {
        eo::MouseIsDown = false;
        return;
    }
    eo::MouseIsDown = true;
    eo::PressForm = -1;
    MainStep(proc, [] { eo::SelectedControlKey = Mod_Function::TheSelect(eo::MouseX, eo::MouseY); });
}

void Form_MouseMove(int16_t, int16_t, float x, float y) {
    eo::MouseX = Scaled(x, eo::MouseScaleX);
    eo::MouseY = Scaled(y, eo::MouseScaleY);
    MainStep("Form_MouseMove", [] {
        if (eo::RoomForm <= 0 || eo::RoomForm > Mod_Form::FormCount()) return;
        Mod_Form::FormRecord& hall = Mod_Form::Forms(eo::RoomForm);
        if (hall.Pictures.UBound() >= 42 && hall.Pictures(42).Visible()) hall.Pictures(42).SetVisible(tk::kFalse);
    });
}

void Form_MouseUp(int16_t button, int16_t shift, float x, float y) {
    eo::MouseButton = button;
    eo::MouseShift = shift;
    eo::MouseIsDown = false;
    std::u16string key;
    const int16_t pressed = eo::PressForm;
    MainStep("Form_MouseUp", [&] { key = Mod_Function::TheSelect(Scaled(x, eo::MouseScaleX), Scaled(y, eo::MouseScaleY)); });
    // Only the key is wanted here: the press stays where it began.
    eo::PressForm = pressed;
    if (key.empty()) {
        eo::SceneMouseUp(static_cast<int32_t>(x), static_cast<int32_t>(y), button, shift);
    }
}

void Form_Click() {
    eo::MouseClicked = true;
    if (eo::PressForm == -1 || eo::PressForm == eo::ActiveForm) {
        const std::vector<int16_t> order = Mod_Form::FormOrder();
        bool done = false;
        for (auto it = order.rbegin(); it != order.rend() && !done; ++it)
            MainStep("Form_Click", [&] {
                Mod_Form::FormRecord& f = Mod_Form::Forms(*it);
                if (f.DxForm().Active()) return;
                for (int32_t j = 1; j <= f.TextBoxes.UBound(); ++j)
                    if (f.TextBoxes(j).GetFocus()) {
                        f.TextBoxes(j).setFocus(tk::kFalse);
                        done = true;
                        return;
                    }
            });
    }
    eo::PressForm = -1;
}

void Form_DblClick() {
    if (RegistrationNoticeUp()) return;
    eo::MouseDblClicked = true;
    eo::PressForm = -1;
}

}  // namespace frmMain
