/*
 * Changes the game window's size and place and tests points against the top border. The arithmetic
 * is left to WindowFit, and frmMain applies the result to the real window. FormSizeMode carries
 * the chosen size from one switch to the next. The border tests answer false while the border
 * window has no number.
 */
#include "cardgame/Mod_FunctionFrame.h"

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "client/Mod_Form.h"
#include "client/WindowFit.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Window.h"

namespace Mod_Function {

int32_t FormSizeMode = 0;

namespace {

namespace win = platform::window;

// All four edges count as inside, so a box at 0 with width 100 still takes x = 100.
bool InBox(float x, float y, float left, float top, float width, float height) {
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

}  // namespace

void ChangeFormSize(int32_t& width, int32_t& height, uint8_t changetype) {
    WindowFit::ChangeFormSizeOn(WindowFit::CurrentScreen(), width, height, changetype);
}

void SwitchFormSize() {
    WindowFit::WindowPlace place;
    if (!WindowFit::ToggleFormPlace(WindowFit::CurrentScreen(), FormSizeMode, place)) return;
    if (!frmMain::Exists()) return;
    const win::HWND h = frmMain::Handle();
    // A minimised or maximised window is not moved, yet the mode has been handled by then, and the
    // layout size below is still saved in mode 1.
    if (!win::IsIconic(h) && !win::IsZoomed(h)) frmMain::MoveTwips(place.x, place.y, place.width, place.height);
    if (FormSizeMode == 1) frmMain::SaveLayoutSize();
}

bool IsBianKuangTopButton(int32_t x, int32_t y) {
    const int16_t form = Mod_CreateForm::FormNames.BianKuangTop;
    if (form <= 0) return false;
    auto& buttons = Mod_Form::Forms(form).Buttons;
    // Button numbers may have gaps, so each is checked with Holds before use.
    for (int32_t i = 1; i <= buttons.UBound(); ++i) {
        if (!buttons.Holds(i)) continue;
        auto& b = buttons(i);
        if (InBox(static_cast<float>(x), static_cast<float>(y), b.Left(), b.Top(), static_cast<float>(b.width()),
                  static_cast<float>(b.height())))
            return true;
    }
    return false;
}

bool IsInBianKuangTop(int32_t x, int32_t y) {
    const int16_t form = Mod_CreateForm::FormNames.BianKuangTop;
    if (form <= 0) return false;
    auto& top = Mod_Form::Forms(form).DxForm();
    // Only the height is fixed, at 5; the strip follows the border window's place and width.
    return InBox(static_cast<float>(x), static_cast<float>(y), static_cast<float>(top.Left()), static_cast<float>(top.Top()),
                 static_cast<float>(top.width()), 5);
}

void ClearShowInfo() {
    Mod_Game::LogTrace(u"ClearShowInfo", u"\u65e0");
    platform::sys::Trap("ClearShowInfo", "Mod_Function", [] {
        const int16_t form = Mod_CreateForm::FormNames.GameInfo;
        if (form <= 0) return;
        for (int32_t l : {11, 13, 15, 7}) Mod_Form::Forms(form).Labels(l).Setcaption(u"");
    });
}

}  // namespace Mod_Function
