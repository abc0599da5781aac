// The host's side of the per-frame mouse poll, on a headless window: the window's procedure
// turns button and move messages into the flags a host hands every control's MouseIn (a click
// completed this frame, the button held, a double click this frame), and the toolkit's own
// procedure sits on the window's chain for the wheel. Scripts send real window messages.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"

namespace toolkit::test {

struct MouseInput {
    float x = 0, y = 0;
    int16_t click = 0, down = 0, dclick = 0;
};

class MouseHost {
public:
    MouseHost();
    ~MouseHost();
    MouseHost(const MouseHost&) = delete;
    MouseHost& operator=(const MouseHost&) = delete;

    void Move(int x, int y);
    void Down();
    void Up();
    void DoubleClick();
    // A wheel notch at client (x, y): towards the user when `delta` is negative.
    void Wheel(int delta, int x, int y);

    // The flags of this frame's pass.
    MouseInput Poll() const;
    // The end of a pass: the click and double-click flags are cleared, as a host does.
    void EndPass();

    platform::window::HWND Window() const { return hwnd_; }

private:
    platform::window::HWND hwnd_ = 0;
};

}  // namespace toolkit::test
