// Inside the window service: the default handling of messages to controls, and the
// notification of an edit box's change.
#pragma once

#include "platform/window/WindowRegistry.h"

namespace platform::window::detail {

LRESULT DefControlProc(WindowState& control, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts WM_COMMAND with `code` to the control's parent.
void NotifyParent(const WindowState& control, int code);
// The control's text changed (by the user or by code): keeps the selection inside it and
// tells an edit box's parent.
void ControlTextChanged(WindowState& control);
// The display moved the keyboard to a control (0: to a window itself).
void NoteFocus(HWND control);

}  // namespace platform::window::detail
