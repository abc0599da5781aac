/*
 * Translates the main window's messages into pointer, key, resize and close handling, and leaves
 * the pointer state in Mod_EngineOper for others to read. MainWindowProc decodes each message and
 * calls a Form_ handler: a press runs through ButtonDown to Form_MouseDown, a release through
 * ButtonUp to Form_MouseUp and then Form_Click. That order matters, because the press resets
 * PressForm, the release preserves it and the click reads it and clears it. Pointer positions are
 * scaled with MouseScaleX and MouseScaleY, which Form_Resize derives from the client size. The
 * frame's resizing is passed on to EdgeMouseMove and EdgeMouseUp.
 */
#include "hall/frmMain.h"

#include <cmath>

#include "hall/EventServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "hall/frmMainEdges.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Messages.h"
#include "platform/window/Region.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "toolkit/controls/UI_KeyAdapter.h"

namespace frmMain {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;

void MainStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "frmMain", f); }

// Rounds to the nearest whole pixel, so 101 at a scale of 1.25 is 126.25 and gives 126. A scale of
// 0 or less counts as 1.
int32_t Scaled(float v, float scale) {
    return static_cast<int32_t>(std::nearbyint(v * (scale > 0 ? scale : 1.0f)));
}

namespace win = platform::window;

// The modifiers of the keys, followed in the order of the key messages.
tk::UI_KeyAdapter& MainKeys() {
    static tk::UI_KeyAdapter keys;
    return keys;
}

// A double click's press: its release ends it without a second click.
bool g_dblClickHeld = false;

// The modifier state of a mouse message: Shift 1, Ctrl 2 and Alt 4, summed. A mouse message
// carries Shift and Ctrl; Alt is taken from the window's key messages as they stood before it.
int16_t MouseShiftOf(win::WPARAM w) {
    // With Ctrl and Alt held the sum is 2 + 4 = 6. Form_MouseDown compares with exactly 1 or 2, so
    // such a press goes on as an ordinary one.
    return static_cast<int16_t>(((w & win::MK_SHIFT) ? 1 : 0) | ((w & win::MK_CONTROL) ? 2 : 0) |
                                (MainKeys().Mask() & 4));
}

// The left button wins when both are held.
int16_t HeldButtonOf(win::WPARAM w) {
    if (w & win::MK_LBUTTON) return 1;
    if (w & win::MK_RBUTTON) return 2;
    return 0;
}

// The coordinates are signed: while the mouse is captured, a pointer left of or above the client
// area gives negative values.
float PointX(win::LPARAM l) { return static_cast<float>(win::GET_X_LPARAM(l)); }
float PointY(win::LPARAM l) { return static_cast<float>(win::GET_Y_LPARAM(l)); }

void ButtonDown(int16_t button, win::HWND h, win::WPARAM w, win::LPARAM l) {
    // The capture keeps moves and the release coming to this window when the pointer leaves it, so
    // a drag cannot miss its end.
    win::SetCapture(h);
    Form_MouseDown(button, MouseShiftOf(w), PointX(l), PointY(l));
}

void ButtonUp(int16_t button, win::WPARAM w, win::LPARAM l) {
    win::ReleaseCapture();
    Form_MouseUp(button, MouseShiftOf(w), PointX(l), PointY(l));
    // The release of a double click stops here, after Form_MouseUp has run. Clearing the flag lets
    // the next ordinary release click again.
    if (g_dblClickHeld) {
        g_dblClickHeld = false;
        return;
    }
    Form_Click();
}

}  // namespace

void Form_MouseDown(int16_t button, int16_t shift, float x, float y) {
    const char* proc = "Form_MouseDown";
    eo::MouseButton = button;
    eo::MouseShift = shift;
    eo::MouseX = Scaled(x, eo::MouseScaleX);
    eo::MouseY = Scaled(y, eo::MouseScaleY);
    // With both indexes at 0 the key handlers find no focused box, so keys go to none until the
    // indexes are set again.
    eo::FocusFormIndex = 0;
    eo::FocusTextBoxIndex = 0;
    for (int16_t w : Mod_Form::FormOrder())
        MainStep(proc, [w] { Mod_Form::Forms(w).DxForm().SetbMouseDownInForm(tk::kFalse); });
    // A press with Shift alone or Ctrl alone ends here. MouseIsDown stays false, so no edge is
    // dragged, while PressForm and SelectedControlKey keep their earlier values.
    if (shift == 1 || shift == 2) {
        eo::MouseIsDown = false;
        return;
    }
    eo::MouseIsDown = true;
    // -1 stands for no pressed form. It is set before the selection below, so the form of an
    // earlier press cannot be taken for this one's.
    eo::PressForm = -1;
    const auto px = static_cast<float>(eo::MouseX), py = static_cast<float>(eo::MouseY);
    // An open menu under the pointer takes the press; anywhere else every menu closes.
    std::u16string menu;
    MainStep(proc, [&] { menu = Mod_Function::SelectMenu(px, py); });
    if (!menu.empty()) {
        eo::SelectedControlKey = menu;
        return;
    }
    for (int32_t i = 1; i <= Mod_Form::Menus().UBound(); ++i)
        MainStep(proc, [i] { Mod_Form::Menus()(i).SetVisible(tk::kFalse); });
    MainStep(proc, [&] { eo::SelectedControlKey = Mod_Function::TheSelect(px, py); });
}

void Form_MouseMove(int16_t, int16_t shift, float x, float y) {
    eo::MouseX = Scaled(x, eo::MouseScaleX);
    eo::MouseY = Scaled(y, eo::MouseScaleY);
    eo::MouseShift = shift;
    MainStep("Form_MouseMove", [] { EventHooks().SetMainPointer(0); });
    MainStep("Form_MouseMove", [] {
        // The form index and the picture bound are both checked before picture 42 is touched, so a
        // move does nothing here while the room form or that picture does not exist.
        if (eo::RoomForm <= 0 || eo::RoomForm > Mod_Form::FormCount()) return;
        Mod_Form::FormRecord& hall = Mod_Form::Forms(eo::RoomForm);
        if (hall.Pictures.UBound() >= 42 && hall.Pictures(42).Visible()) hall.Pictures(42).SetVisible(tk::kFalse);
    });
    EdgeMouseMove(eo::MouseX, eo::MouseY);
}

void Form_MouseUp(int16_t button, int16_t shift, float x, float y) {
    eo::MouseX = Scaled(x, eo::MouseScaleX);
    eo::MouseY = Scaled(y, eo::MouseScaleY);
    eo::MouseButton = button;
    eo::MouseShift = shift;
    // Cleared before EdgeMouseUp, which may resize the window. EdgeMouseUp runs for either button;
    // what follows it is for the left one.
    eo::MouseIsDown = false;
    MainStep("Form_MouseUp", [] { EdgeMouseUp(); });
    if (button != 1) return;
    std::u16string key;
    // TheSelect can change PressForm, and Form_Click, which runs after this handler, still needs
    // the form where the press began.
    const int16_t pressed = eo::PressForm;
    MainStep("Form_MouseUp", [&] {
        key = Mod_Function::TheSelect(static_cast<float>(eo::MouseX), static_cast<float>(eo::MouseY));
    });
    // Only the key is wanted here: the press stays where it began.
    eo::PressForm = pressed;
    // An empty key means that no control was found under the pointer, so the release goes to the
    // scene.
    if (key.empty()) {
        eo::SceneMouseUp(eo::MouseX, eo::MouseY, button, shift);
    }
}

// Takes the keyboard focus from a text box when the press hit no form or the active form. It
// searches the forms from the last in FormOrder to the first and stops at the first focused box,
// so a click releases at most one.
void Form_Click() {
    eo::MouseClicked = true;
    if (eo::PressForm == -1 || eo::PressForm == eo::ActiveForm) {
        const std::vector<int16_t> order = Mod_Form::FormOrder();
        bool done = false;
        for (auto it = order.rbegin(); it != order.rend() && !done; ++it)
            MainStep("Form_Click", [&] {
                Mod_Form::FormRecord& f = Mod_Form::Forms(*it);
                // The active form is passed over, so its text boxes keep their focus.
                if (f.DxForm().Active()) return;
                for (int32_t j = 1; j <= f.TextBoxes.UBound(); ++j)
                    if (f.TextBoxes(j).GetFocus()) {
                        f.TextBoxes(j).setFocus(tk::kFalse);
                        done = true;
                        return;
                    }
            });
    }
    // The click uses up the press: without this the next comparison could see a form from an old
    // one.
    eo::PressForm = -1;
}

void Form_DblClick() {
    eo::MouseDblClicked = true;
    // The press that came just before may have set PressForm. It is cleared here because the
    // release of a double click never reaches Form_Click.
    eo::PressForm = -1;
}

void Form_Resize() {
    const win::HWND h = Mod_Game::MainWindow;
    // A minimised window has no useful client size, and the device sizes are only asked for while
    // the engine runs.
    if (!h || win::IsIconic(h) || !eo::EngineRunning) return;
    MainStep("Form_Resize", [h] {
        if (eo::WindowedMode != 1) return;
        win::RECT r{};
        win::GetClientRect(h, &r);
        eo::WindowClientWidth = r.right - r.left;
        eo::WindowClientHeight = r.bottom - r.top;
        // Each scale is device pixels per client pixel: a device width of 1024 over a client width
        // of 1280 gives 0.8, so a pointer at 640 becomes 512. An export that is not set leaves its
        // scale alone.
        const auto& ql = mod_QuillonEx::Exports();
        // A zero client size leaves the scale as it was.
        if (eo::WindowClientWidth > 0 && ql.DeviceWidth)
            eo::MouseScaleX = static_cast<float>(ql.DeviceWidth()) / static_cast<float>(eo::WindowClientWidth);
        if (eo::WindowClientHeight > 0 && ql.DeviceHeight)
            eo::MouseScaleY = static_cast<float>(ql.DeviceHeight()) / static_cast<float>(eo::WindowClientHeight);
        // A maximised window gets the new pointer scale, but it is neither marked for a new layout
        // nor given rounded corners.
        if (win::IsZoomed(h)) return;
        // EdgeMouseUp reads this flag at the next release and fits the layout then, not at every
        // step of a drag.
        bSizeChanged = true;
        const win::Region shape =
            win::Region::RoundRect(0, 0, eo::WindowClientWidth, eo::WindowClientHeight, 25, 25);
        win::SetWindowRgn(h, &shape, true);
    });
}

bool Form_QueryUnload() {
    if (Mod_Game::ShuttingDown) return true;
    // The prompt appears only in client state 2 and while no exit is under way. In other states
    // the close request is dropped without a prompt.
    if (!Mod_Room::RoomExiting && Mod_Room::ClientState == 2) MainStep("Form_QueryUnload", [] { Mod_Function::ShowExitQuery(u"ExitRoom"); });
    return false;
}

win::LRESULT MainWindowProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    switch (m) {
    case win::WM_LBUTTONDOWN:
        ButtonDown(1, h, w, l);
        return 0;
    case win::WM_RBUTTONDOWN:
        ButtonDown(2, h, w, l);
        return 0;
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONDBLCLK:
        // The second press of a double click: a press, then the double click; its release
        // gives no click of its own.
        ButtonDown(m == win::WM_LBUTTONDBLCLK ? 1 : 2, h, w, l);
        Form_DblClick();
        // Set after the press has been handled and read by ButtonUp, whichever button is released
        // first.
        g_dblClickHeld = true;
        return 0;
    case win::WM_LBUTTONUP:
        ButtonUp(1, w, l);
        return 0;
    case win::WM_RBUTTONUP:
        ButtonUp(2, w, l);
        return 0;
    case win::WM_MOUSEMOVE:
        Form_MouseMove(HeldButtonOf(w), MouseShiftOf(w), PointX(l), PointY(l));
        return 0;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
        // Tracked before the mask is read, so pressing Shift itself already reports mask 1. The
        // release below reads the mask first, so letting Shift go still reports 1.
        MainKeys().Track(m, w);
        Form_KeyDown(static_cast<int16_t>(w), MainKeys().Mask());
        // The Alt variants also go to the default procedure, which handles the system's own Alt
        // combinations.
        return m == win::WM_KEYDOWN ? 0 : win::DefWindowProc(h, m, w, l);
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP: {
        // The modifiers as they stood while the key was down.
        const int16_t mask = MainKeys().Mask();
        MainKeys().Track(m, w);
        Form_KeyUp(static_cast<int16_t>(w), mask);
        return m == win::WM_KEYUP ? 0 : win::DefWindowProc(h, m, w, l);
    }
    case win::WM_KILLFOCUS:
    case win::WM_ACTIVATE:
        // Keys let go in another window never reach this one: losing the focus lets them go.
        MainKeys().Track(m, w);
        return win::DefWindowProc(h, m, w, l);
    case win::WM_CHAR:
        Form_KeyPress(tk::KeyPressCode(static_cast<char16_t>(w)));
        return 0;
    case win::WM_SIZE:
        Form_Resize();
        return 0;
    case win::WM_CLOSE:
        // Returning 0 without DestroyWindow keeps the window open, as the default procedure would
        // have destroyed it.
        if (Form_QueryUnload()) win::DestroyWindow(h);
        return 0;
    default:
        return win::DefWindowProc(h, m, w, l);
    }
}

void ResetMainWindowInput() {
    g_dblClickHeld = false;
    MainKeys() = tk::UI_KeyAdapter{};
}

}  // namespace frmMain
