// The basic types of the window service: window handles as integers, message parameters,
// points, rectangles and the queued message record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::window {

// A window handle. Unique across the processes of one user: the process id sits in the
// high bits, so a handle can be passed to another program (on a command line, in a
// message) and posted to from there. 0 is "no window".
using HWND = intptr_t;
using UINT = uint32_t;
using WPARAM = intptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const POINT&) const = default;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const RECT&) const = default;
};

// The sizes a window accepts while the user drags its frame (WM_GETMINMAXINFO).
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// A window procedure. Every window has a chain of them; see WindowProc.h.
using WndProcFn = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// One queued message. `text` carries the composition or result string of an input-method
// message, so that the handler reads the text that belongs to this very message.
struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    POINT pt;
    std::shared_ptr<const std::u16string> text;
};

}  // namespace platform::window
