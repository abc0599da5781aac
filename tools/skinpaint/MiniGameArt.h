// The pictures of the arrow-key mini game as an image pack of the toolkit's resource table:
//   1 hit reference (48 x 48), 6 state height reference (80 x 24), 7 wrong key, 8 slid past,
//   9 / 10 / 11 grades, 12 track (400 x 40), 13 goal (40 x 40), 14 - 17 arrows up, left, down,
//   right (32 x 32), 33 hit effect (7 frames of 90 x 90 side by side), 49 rainbow track (10
//   frames of 400 x 70 stacked), 50 rainbow goal, 51 - 55 rainbow items, 56 / 57 / 59 rainbow
//   states, 60 combo caption, 61 - 69 digits 1 - 9, 70 digit 0 (14 x 20); every other key up to
//   70 a blank 2 x 2 picture.
#pragma once

#include "tools/uiwriter/ActWriter.h"

namespace qx::skinpaint {

qx::uiwriter::ActPackSpec PaintMiniGamePack();

}  // namespace qx::skinpaint
