/*
 * Window messages sent by a test script are gathered into one shared input state that the test
 * reads once per simulated frame. The sending methods reach HostProc through the headless window,
 * HostProc updates g_state, and Poll hands out a copy. EndPass has to follow each pass, or the
 * next one would see the same click again.
 */
#include "tests/toolkit/support/MouseHost.h"

#include "platform/window/Backend.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "toolkit/core/UI_modMouseEvents.h"

namespace toolkit::test {

namespace win = platform::window;

namespace {

// HostProc is given no host object, so the state lives here; a second host would reset and share
// it.
MouseInput g_state;  // one host window at a time

win::LRESULT HostProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    switch (m) {
        case win::WM_MOUSEMOVE:
            g_state.x = static_cast<float>(win::GET_X_LPARAM(l));
            g_state.y = static_cast<float>(win::GET_Y_LPARAM(l));
            return 0;
        case win::WM_LBUTTONDOWN:
            g_state.down = -1;
            return 0;
        case win::WM_LBUTTONUP:
            // A release counts as a click only after a press: Up without Down leaves click as it
            // was.
            if (g_state.down) g_state.click = -1;
            g_state.down = 0;
            return 0;
        case win::WM_LBUTTONDBLCLK:
            g_state.dclick = -1;
            // This message comes in place of the second press, so it also holds the button and the
            // next release completes a click.
            g_state.down = -1;
            return 0;
        default:
            return win::DefWindowProc(h, m, w, l);
    }
}

}  // namespace

MouseHost::MouseHost() {
    g_state = {};
    win::SelectBackend(win::BackendKind::Headless);
    win::CreateParams p;
    p.title = u"mouse host";
    p.width = 320;
    p.height = 240;
    p.proc = HostProc;
    hwnd_ = win::CreateWindow(p);
    InstallWindowProc(hwnd_);
}

MouseHost::~MouseHost() {
    RemoveWindowProc();
    if (hwnd_) win::DestroyWindow(hwnd_);
}

void MouseHost::Move(int x, int y) { win::SendMessage(hwnd_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y)); }
void MouseHost::Down() {
    win::SendMessage(hwnd_, win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(static_cast<int>(g_state.x), static_cast<int>(g_state.y)));
}
void MouseHost::Up() {
    win::SendMessage(hwnd_, win::WM_LBUTTONUP, 0, win::MAKELPARAM(static_cast<int>(g_state.x), static_cast<int>(g_state.y)));
}
void MouseHost::DoubleClick() {
    win::SendMessage(hwnd_, win::WM_LBUTTONDBLCLK, 0,
                     win::MAKELPARAM(static_cast<int>(g_state.x), static_cast<int>(g_state.y)));
}
void MouseHost::Wheel(int delta, int x, int y) {
    win::POINT p{x, y};
    // Wheel messages carry screen coordinates, unlike move and button messages.
    win::ClientToScreen(hwnd_, &p);
    win::SendMessage(hwnd_, win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, delta), win::MAKELPARAM(p.x, p.y));
}

MouseInput MouseHost::Poll() const { return g_state; }

// The held button and the position outlast the pass.
void MouseHost::EndPass() {
    g_state.click = 0;
    g_state.dclick = 0;
}

}  // namespace toolkit::test
