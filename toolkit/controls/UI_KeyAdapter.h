// Key messages of a window handed to a focused text box, for programs that have no key routing
// of their own (the tools and the tests): a key press becomes KeyDownChange with the modifier
// mask (1 Shift, 2 Ctrl, 4 Alt), a typed character KeyPressChange with its signed GBK code.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"

namespace toolkit {

class UI_clsTextBox;

// The modifier mask of KeyDownChange.
int16_t KeyShiftMask(bool shift, bool ctrl, bool alt);
// The mask as the key messages handled so far leave the modifier keys.
int16_t KeyShiftMask();

// The code KeyPressChange takes for a typed UTF-16 unit: ASCII as it stands, a double-byte GBK
// character as one signed 16-bit code (lead byte high). 0 for a unit GBK cannot hold (and for
// NUL and lone surrogate halves): such a character is dropped.
int16_t KeyPressCode(char16_t unit);

// Hands WM_KEYDOWN / WM_SYSKEYDOWN (with `mask`) and WM_CHAR to `box`. True when the message was
// one of those (even when the box let it pass).
bool RouteKeyMessage(UI_clsTextBox& box, platform::window::UINT msg, platform::window::WPARAM wParam, int16_t mask);
// The same with the mask of the modifier keys as they stand.
bool RouteKeyMessage(UI_clsTextBox& box, platform::window::UINT msg, platform::window::WPARAM wParam);

}  // namespace toolkit
