// Windows: creation, destruction, visibility, geometry, caption, shape, foreground.
// Every function runs on the thread that made the windows, except IsWindow.
// Geometry is in screen pixels. The desktop draws the frame of a captioned window outside
// the window rectangle, so a window's rectangle and its client area have the same size.
#pragma once

#include "platform/window/Region.h"
#include "platform/window/Types.h"

#include <climits>
#include <string>
#include <string_view>

namespace platform::window {

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Position that lets the system place the window (centred on the work area).
constexpr int CW_USEDEFAULT = INT_MIN;

struct WindowStyle {
    bool caption = true;       // title bar and frame; false = a borderless window
    bool resizable = true;     // the user may drag the frame
    bool taskbar = true;       // listed in the task bar
    bool topmost = false;      // kept above other windows
    bool remote = true;        // reachable from other processes (PostMessage, IsWindow, FindWindow)
    bool keyPreview = false;   // key messages meant for a control reach the window first
    // The client area shows presented frames only: the display is asked to show the window
    // when its first frame has come (ShowWindow before that marks it visible and waits), so
    // that it never shows an empty client area.
    bool showWithFirstFrame = false;
};

struct CreateParams {
    std::u16string title;
    int x = CW_USEDEFAULT;     // screen position of the window's top-left corner
    int y = CW_USEDEFAULT;
    int width = 640;           // client size
    int height = 480;
    WindowStyle style;
    HWND owner = 0;            // kept above its owner; 0 for none
    WndProcFn proc;            // the window's own procedure; DefWindowProc when empty
};

// Makes a hidden window and sends it WM_CREATE. 0 on failure.
HWND CreateWindow(const CreateParams& params);

// Sends WM_DESTROY, closes the window and forgets its handle; its queued messages are
// dropped. False for an unknown window.
bool DestroyWindow(HWND hwnd);

// Whether the handle names a live window, of this process or of another one.
bool IsWindow(HWND hwnd);

// Shows, hides, minimises, maximises or restores. Returns whether it was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);   // minimised
bool IsZoomed(HWND hwnd);   // maximised

// The client area: (0, 0, width, height).
bool GetClientRect(HWND hwnd, RECT* rect);
// The window's rectangle on the screen.
bool GetWindowRect(HWND hwnd, RECT* rect);
bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
// Moves and sizes the window (screen pixels). A new size sends WM_SIZE.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height);

// Size limits while the user drags the frame, asked of the window with WM_GETMINMAXINFO
// when it is shown and when this is called.
bool UpdateSizeLimits(HWND hwnd);

bool SetWindowText(HWND hwnd, std::u16string_view text);
std::u16string GetWindowText(HWND hwnd);

// The first window whose caption is exactly `title`: this program's windows first, then
// those of other processes. 0 when there is none.
HWND FindWindow(std::u16string_view title);

// Brings the window to the front and gives it the keyboard (a window of another process
// is asked to come forward).
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// Draws the user's attention (task-bar flash); `invert` false stops it.
bool FlashWindow(HWND hwnd, bool invert);

// Sets the window's shape (window coordinates); null removes it. The window keeps a copy.
bool SetWindowRgn(HWND hwnd, const Region* region, bool redraw);
// The window's shape; false when it has none.
bool GetWindowRgn(HWND hwnd, Region* region);

// Mouse capture: while the button is held the window that was pressed gets the mouse.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

}  // namespace platform::window
