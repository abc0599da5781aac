// The splash window shown while the game client starts: borderless, centred, not in the task
// bar, 180 x 62 pixels (2700 x 930 twips), its picture its only content.
#pragma once

#include "platform/window/Types.h"

namespace frmSplash {

void Show();
void Unload();
platform::window::HWND Handle();   // 0 while not shown
platform::window::HWND Picture();  // its picture control

}  // namespace frmSplash
