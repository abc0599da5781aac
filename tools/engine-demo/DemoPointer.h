// The pointer and the left button as a demo window keeps them from its window's messages; its
// UI pass hands them to the controls and clears the clicks.
#pragma once

#include <cstdint>

#include "platform/window/Messages.h"
#include "toolkit/core/UI_Types.h"

struct DemoPointer {
    float x = 0, y = 0;
    int16_t click = 0, down = 0, dclick = 0;
};

// Moves, presses and releases of the left button (a release after a press is a click); a double
// click is kept in `dclick` and holds the button down. True when `msg` was one of them.
inline bool TrackClicks(DemoPointer& p, platform::window::UINT msg, platform::window::LPARAM lParam) {
    namespace win = platform::window;
    switch (msg) {
        case win::WM_MOUSEMOVE:
            p.x = static_cast<float>(win::GET_X_LPARAM(lParam));
            p.y = static_cast<float>(win::GET_Y_LPARAM(lParam));
            return true;
        case win::WM_LBUTTONDOWN:
            p.down = toolkit::kTrue;
            return true;
        case win::WM_LBUTTONUP:
            if (p.down) p.click = toolkit::kTrue;
            p.down = toolkit::kFalse;
            return true;
        case win::WM_LBUTTONDBLCLK:
            p.dclick = toolkit::kTrue;
            p.down = toolkit::kTrue;
            return true;
        default:
            return false;
    }
}

// The same for windows that see no moves between presses: a press also places the pointer, and a
// double click counts as a press.
inline bool TrackPresses(DemoPointer& p, platform::window::UINT msg, platform::window::LPARAM lParam) {
    namespace win = platform::window;
    switch (msg) {
        case win::WM_MOUSEMOVE:
            p.x = static_cast<float>(win::GET_X_LPARAM(lParam));
            p.y = static_cast<float>(win::GET_Y_LPARAM(lParam));
            return true;
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
            p.x = static_cast<float>(win::GET_X_LPARAM(lParam));
            p.y = static_cast<float>(win::GET_Y_LPARAM(lParam));
            p.down = toolkit::kTrue;
            return true;
        case win::WM_LBUTTONUP:
            if (p.down) p.click = toolkit::kTrue;
            p.down = toolkit::kFalse;
            return true;
        default:
            return false;
    }
}
