// Showing a rendered frame in a window. The frame is a 32-bit back buffer of 0x00RRGGBB
// pixels; when its size differs from the window's client size it is stretched to fill it.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <vector>

namespace platform::window {

struct FrameView {
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next
    const uint32_t* pixels = nullptr;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Shows the frame in the window's client area (copied; the caller may reuse its buffer). A
// frame with the very pixels the window shows already is not handed to the display again.
bool PresentFrame(HWND hwnd, const FrameView& frame);

// The millisecond clock's reading (platform::sys::timeGetTime) when a present last changed what
// a window of this process shows: its first frame, a new size or other pixels. Before any
// present, the time this was first asked.
uint32_t LastPictureChangeTime();

// What the window's client area shows, client size, after the last present has been
// drawn. False when the window has shown nothing yet.
bool ReadBackFrame(HWND hwnd, Frame* out);

// What the window's client area shows with its controls drawn over the last present (labels,
// images, boxes), after pending layout and drawing are done. False as ReadBackFrame.
bool ReadBackWindow(HWND hwnd, Frame* out);

// What the display shows of the window's client area, as ReadBackWindow, but read from the
// display server: children that draw themselves (an embedded web page) show too.
bool ReadBackScreen(HWND hwnd, Frame* out);

}  // namespace platform::window
