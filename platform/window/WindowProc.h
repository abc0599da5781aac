// Window procedures. Every window has a chain: at the bottom the procedure given when the
// window was made (or DefWindowProc), above it each procedure pushed by SetWindowProc
// (subclassing). A message enters at the top; a procedure passes it on by calling the
// procedure it replaced, as with CallWindowProc.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>

namespace platform::window {

// What SetWindowProc returns: the procedure below the one it pushed. Calling it passes a
// message down the chain. It stays valid when procedures above or below are removed: it
// always reaches the nearest procedure that still lies below its subclass.
class PreviousProc {
public:
    PreviousProc() = default;
    LRESULT operator()(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) const;
    HWND Window() const { return hwnd_; }
    explicit operator bool() const { return hwnd_ != 0; }

private:
    friend PreviousProc SetWindowProc(HWND, WndProcFn);
    friend bool RestoreWindowProc(const PreviousProc&);
    PreviousProc(HWND hwnd, uint64_t id) : hwnd_(hwnd), id_(id) {}
    HWND hwnd_ = 0;
    uint64_t id_ = 0;  // the subclass that this passes on from
};

// Pushes `proc` on top of the window's chain and returns the procedure it replaced.
// An empty result when the window does not exist.
PreviousProc SetWindowProc(HWND hwnd, WndProcFn proc);

// Takes the subclass that returned `previous` out of the chain again, wherever it sits.
bool RestoreWindowProc(const PreviousProc& previous);

// Passes a message to `previous` (the shape of the original's CallWindowProc).
LRESULT CallWindowProc(const PreviousProc& previous, HWND hwnd, UINT msg, WPARAM wParam,
                       LPARAM lParam);

// The default handling of a message: WM_CLOSE destroys the window, WM_SYSCOMMAND restores,
// minimises, maximises and closes, WM_NCLBUTTONDOWN on HTCAPTION lets the system move the
// window, WM_SETCURSOR sets the arrow, a WM_IME_COMPOSITION result becomes one WM_CHAR per
// UTF-16 unit, Alt+F4 closes. Everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Sends a message through the window's chain and returns the answer. A window of another
// process gets the message posted instead (answer 0). 0 for an unknown window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace platform::window
