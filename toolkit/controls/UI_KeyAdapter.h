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

// The code KeyPressChange takes for a typed UTF-16 unit: ASCII as it stands, a double-byte GBK
// character as one signed 16-bit code (lead byte high). 0 for a unit GBK cannot hold (and for
// NUL and lone surrogate halves): such a character is dropped.
int16_t KeyPressCode(char16_t unit);

// Hands WM_KEYDOWN / WM_SYSKEYDOWN (with `mask`) and WM_CHAR to `box`. True when the message was
// one of those (even when the box let it pass).
bool RouteKeyMessage(UI_clsTextBox& box, platform::window::UINT msg, platform::window::WPARAM wParam, int16_t mask);

// The same for a window's message stream: the adapter follows Shift, Ctrl and Alt going down and
// up in the order of the messages, so a key handled after a burst of input still sees the
// modifiers as they stood when it was pressed (not as they stand when it is handled). Losing the
// focus lets them all go.
class UI_KeyAdapter {
public:
    // Follows the modifiers and hands the message on as RouteKeyMessage does.
    bool Route(UI_clsTextBox& box, platform::window::UINT msg, platform::window::WPARAM wParam);
    // Only follows the modifiers (for messages the program handles itself).
    void Track(platform::window::UINT msg, platform::window::WPARAM wParam);
    int16_t Mask() const { return KeyShiftMask(shift_, ctrl_, alt_); }

private:
    bool shift_ = false, ctrl_ = false, alt_ = false;
};

}  // namespace toolkit
