// The main windows' shape: both clients keep their 1024 x 728 layout's proportions. Any size is
// fitted to that shape inside the usable part of the screen, and the size switch goes between
// the base size and the largest size of the shape, centred. Sizes and places are in twips
// (15 a pixel); pixels only at the window calls.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"

namespace WindowFit {

constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t kBaseWidth = 1024, kBaseHeight = 728;

// The screen in pixels and the part of it the desktop leaves to windows.
struct ScreenArea {
    int32_t width = 0, height = 0;
    platform::window::RECT work{};
};
ScreenArea CurrentScreen();
// The screen reduced on one side by the work area (the first of: left, top, right, bottom
// that cuts into the screen).
void UsableArea(const ScreenArea& screen, int32_t& width, int32_t& height);

// Fits width x height (twips) to the shape and the usable area: below 1024 x 728 pixels the
// base size; kind 1 the width leads, any other kind the height; the other dimension follows
// the final leading one.
void ChangeFormSizeOn(const ScreenArea& screen, int32_t& width, int32_t& height, uint8_t kind);

struct WindowPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;  // twips
};
// The next size mode (0 at start, 1 base size, 2 largest size) and its place on `screen`;
// false (nothing changes) for a mode other than 0, 1 or 2.
bool ToggleFormPlace(const ScreenArea& screen, int32_t& mode, WindowPlace& place);

// A twip count to whole pixels, halves to even.
int32_t PixelsOf(int32_t twips);

}  // namespace WindowFit
