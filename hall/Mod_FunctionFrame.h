// The main window's own frame: the title strip's buttons and upper band, its two size modes
// (the base 1024 x 728 and the largest of that shape on the screen) and the fitting of any
// size to the 1024 : 728 shape inside the usable part of the screen. Window sizes and places
// are in twips (15 a pixel); pixels only at the window calls.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"

namespace Mod_Function {

constexpr int32_t kTwipsPerPixel = 15;
constexpr int32_t kBaseWidth = 1024, kBaseHeight = 728;

// 0 at start, 1 base size, 2 largest size; only ToggleFormSize changes it.
extern int32_t FormSizeMode;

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
void ChangeFormSize(int32_t& width, int32_t& height, uint8_t kind);

struct WindowPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;  // twips
};
// The next size mode and its place on `screen`; false (nothing changes) for a mode other
// than 0, 1 or 2.
bool ToggleFormPlace(const ScreenArea& screen, int32_t& mode, WindowPlace& place);
// Switches the main window between its size modes (the mode switches even while the window is
// minimised or maximised; its place then stays).
void ToggleFormSize();

// Whether the point (drawing-surface pixels) lies on a button of the title strip.
bool IsBianKuangTopButton(int32_t x, int32_t y);
// Whether the point lies in the title strip's upper band (its top 6 rows).
bool IsInBianKuangTop(int32_t x, int32_t y);
// The title strip's buttons: 1 the exit prompt, 2 the size toggle, 3 minimise.
void BianKuangTop_ButtonClick(int16_t button);

}  // namespace Mod_Function
