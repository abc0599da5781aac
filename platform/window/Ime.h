// The input method. A composition arrives as WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION
// (lParam GCS_COMPSTR | GCS_CURSORPOS) for each change, and WM_IME_ENDCOMPOSITION; the
// committed text as WM_IME_COMPOSITION with GCS_RESULTSTR, which DefWindowProc turns into
// one WM_CHAR per UTF-16 unit.
#pragma once

#include "platform/window/Types.h"

#include <string>

namespace platform::window {

// The composition (GCS_COMPSTR) or result (GCS_RESULTSTR) text of the input-method
// message being handled; otherwise the latest one.
std::u16string ImmGetCompositionString(HWND hwnd, LPARAM which);
// The caret position within the composition (GCS_CURSORPOS), in UTF-16 units.
int ImmGetCompositionCursor(HWND hwnd);

// Moves the input method's composition window to a point of the client area.
bool ImmSetCompositionPos(HWND hwnd, int x, int y);
POINT ImmGetCompositionPos(HWND hwnd);

// Switches the input method on or off for the window (off: keys go straight to the window).
bool ImmEnable(HWND hwnd, bool enable);
bool ImmIsEnabled(HWND hwnd);

}  // namespace platform::window
