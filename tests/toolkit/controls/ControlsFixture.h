// Controls on the CPU device with fake glyphs (ToolkitTestSupport.h), the host's mouse flags
// from a headless window (MouseHost.h), a test clock, and a small skin "ctl" whose 128 x 64
// bitmap gives every 8 x 8 cell (column c, row r) the colour 0xFF000040 | c << 16 | r << 8:
//   Forms "Frame" and Others "Panel": nine 8 x 8 pieces (cells 0-2 x 0-2, and 0-2 x 5-7);
//   Others "Strip": a bar of three 8 x 8 pieces (cells 3-5 x 5);
//   Buttons "Btn": 16 x 8 pieces in slots 0 normal (cells 4-5), 1 disabled (6-7), 2 pressed
//     (8-9), 3 hover (10-11) of row 0, caption colours normal white, disabled (160,160,160),
//     down (255,230,150), hover (255,255,210);
//   Buttons "Up", "Down": 12 x 12 pieces in slots 0-3 at x 0, 16, 32, 48 of rows 4 and 6 (y 32, 48);
//   Buttons "Thumb": 12 x 20 pieces in slots 0, 2, 3 at x 64, 80, 96, y 32; "Slot": 12 x 12 at x 112, y 32;
//   ProgressBars "Fill": 40 x 8 at (0, 24).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/system/Clock.h"
#include "tests/toolkit/support/MouseHost.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {

inline uint32_t CellColour(int c, int r) {
    return 0xFF000040u | static_cast<uint32_t>(c) << 16 | static_cast<uint32_t>(r) << 8;
}

// Every colour channel of `pixel` (0x00RRGGBB) within 2 of `argb`'s.
inline bool Near(uint32_t pixel, uint32_t argb) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((argb >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2) return false;
    }
    return true;
}

class ControlsFixture : public ToolkitFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // One UI pass: `draw` gets this frame's mouse flags; the click flags are cleared after it.
    void Frame(const std::function<void(const MouseInput&)>& draw);
    // A texture made from a bitmap (which is freed).
    TextureRef Texture(FIBITMAP* bitmap);

    std::unique_ptr<platform::sys::TestClock> clock;
    std::unique_ptr<MouseHost> mouse;
};

}  // namespace toolkit::test
