// The game window's size and place: every size fitted to the 1024 : 728 shape inside the work
// area (never below 1024 x 728 pixels), the switch between the base size and the largest size,
// centred, and the top border's buttons and upper strip. Sizes are in twips (15 a pixel).
#pragma once

#include <cstdint>

namespace Mod_Function {

// 0 until the first switch, then 1 (base size) or 2 (work-area size).
extern int32_t FormSizeMode;

// Fits width x height (twips) in place: `changetype` 1 the width leads, else the height.
void ChangeFormSize(int32_t& width, int32_t& height, uint8_t changetype);
// Switches between the two sizes and centres the window in the work area (the mode switches
// also while the window is minimised or maximised; it then stays where it is).
void SwitchFormSize();
// Whether the point (design pixels) lies on a button of the top border / in its upper 5 rows.
bool IsBianKuangTopButton(int32_t x, int32_t y);
bool IsInBianKuangTop(int32_t x, int32_t y);
// Labels 11, 13, 15 and 7 of the game information window emptied.
void ClearShowInfo();
// The main button bar's buttons: 1 the download page, 4 settings, 5 the props bag, 6 the own
// cigarettes, 7/8 the bet box down/up, 9 the bet confirmation.
void Main_ButtonClick(int16_t bindex);

}  // namespace Mod_Function
