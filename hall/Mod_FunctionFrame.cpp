/*
 * Serves the main window's own frame: it tells whether a point lies on the title strip or one of
 * its buttons, and turns those buttons into the exit prompt, a size change or minimising. The
 * WindowFit functions work out sizes and places, and the code here applies them to the window.
 * FormSizeMode carries the size mode from one toggle to the next.
 */
#include "hall/Mod_FunctionFrame.h"

#include "hall/HallWindows.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_Game.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "hall/frmMainEdges.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"

namespace Mod_Function {

int32_t FormSizeMode = 0;

namespace {

namespace eo = Mod_EngineOper;
namespace win = platform::window;
void FrameStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Function", f); }

}  // namespace

void ChangeFormSize(int32_t& width, int32_t& height, uint8_t kind) {
    FrameStep("ChangeFormSize", [&] { ChangeFormSizeOn(CurrentScreen(), width, height, kind); });
}

void ToggleFormSize() {
    WindowPlace place;
    // When no place is worked out, neither the move nor the size call below happens.
    if (!ToggleFormPlace(CurrentScreen(), FormSizeMode, place)) return;
    const win::HWND h = Mod_Game::MainWindow;
    if (h && !win::IsIconic(h) && !win::IsZoomed(h)) frmMain::MoveMainWindow(place.x, place.y, place.width, place.height);
    // On arriving at the base size, bSizeChanged is cleared before MainWindowSize runs with
    // LastWidth and LastHeight.
    if (FormSizeMode == 1) {
        frmMain::bSizeChanged = false;
        frmMain::MainWindowSize(frmMain::LastWidth, frmMain::LastHeight);
    }
}

bool IsBianKuangTopButton(int32_t x, int32_t y) {
    bool on = false;
    FrameStep("IsBianKuangTopButton", [&] {
        const int16_t form = eo::BianKuangTopForm;
        // Before the strip window is built there is nothing to hit, and the answer stays false.
        if (form <= 0 || form > Mod_Form::FormCount()) return;
        auto& buttons = Mod_Form::Forms(form).Buttons;
        // The search stops at the first hit. Edges count, so a button at Left 10 with width 20
        // takes x from 10 to 30.
        for (int32_t i = 1; i <= buttons.UBound() && !on; ++i) {
            auto& b = buttons(i);
            on = x >= b.Left() && x <= b.Left() + b.width() && y >= b.Top() && y <= b.Top() + b.height();
        }
    });
    return on;
}

bool IsInBianKuangTop(int32_t x, int32_t y) {
    const int16_t form = eo::BianKuangTopForm;
    if (form <= 0 || form > Mod_Form::FormCount()) return false;
    toolkit::UI_clsForm& top = Mod_Form::Forms(form).DxForm();
    return x >= top.Left() && x <= top.Left() + top.width() && y >= top.Top() && y <= top.Top() + 5;
}

void BianKuangTop_ButtonClick(int16_t button) {
    Mod_Game::LogTrace(u"BianKuangTop_ButtonClick", u"aindex =" + platform::text::FromUtf8(std::to_string(button)));
    FrameStep("BianKuangTop_ButtonClick", [button] {
        switch (button) {
        case 1: ShowExitQuery(u"ExitRoom"); break;
        case 2: ToggleFormSize(); break;
        case 3:
            if (Mod_Game::MainWindow) win::ShowWindow(Mod_Game::MainWindow, win::SW_MINIMIZE);
            break;
        default: break;
        }
    });
}

}  // namespace Mod_Function
