// The mouse cursor: standard shapes, cursors made from an image, show/hide count, position.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>

namespace platform::window {

using HCURSOR = intptr_t;

// Standard cursors (LoadCursor).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;

// A standard cursor; 0 for an unknown id.
HCURSOR LoadCursor(int id);
// A cursor from a width x height image of 0xAARRGGBB pixels, hot spot at (hotX, hotY).
HCURSOR CreateCursorFromImage(int width, int height, const uint32_t* argb, int hotX, int hotY);
bool DestroyCursor(HCURSOR cursor);

// Sets the cursor of the window under the mouse (the window that last had mouse input,
// else the foreground window); 0 hides it there. Returns the cursor set before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Adds one to (show) or takes one from the display count and returns the new count; the
// cursor is shown while the count is 0 or more. The count starts at 0.
int ShowCursor(bool show);

// The pointer's position in screen pixels.
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);

}  // namespace platform::window
