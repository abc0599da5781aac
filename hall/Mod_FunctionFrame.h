// The main window's own frame: the title strip's buttons and upper band, its two size modes
// (the base 1024 x 728 and the largest of that shape on the screen) and the fitting of any
// size to the 1024 : 728 shape inside the usable part of the screen. Window sizes and places
// are in twips (15 a pixel); pixels only at the window calls.
#pragma once

#include <cstdint>

#include "client/WindowFit.h"

namespace Mod_Function {

using WindowFit::kBaseHeight;
using WindowFit::kBaseWidth;
using WindowFit::kTwipsPerPixel;

// 0 at start, 1 base size, 2 largest size; only ToggleFormSize changes it.
extern int32_t FormSizeMode;

using WindowFit::ChangeFormSizeOn;
using WindowFit::CurrentScreen;
using WindowFit::ScreenArea;
using WindowFit::UsableArea;
// ChangeFormSizeOn on the current screen.
void ChangeFormSize(int32_t& width, int32_t& height, uint8_t kind);

using WindowFit::ToggleFormPlace;
using WindowFit::WindowPlace;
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
