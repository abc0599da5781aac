// Screen size, work area and a few system values.
#pragma once

#include "platform/window/Types.h"

namespace platform::window {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXFULLSCREEN = 16;  // work area width
constexpr int SM_CYFULLSCREEN = 17;  // work area height
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;

// The value of one metric; 0 for one not kept here.
int GetSystemMetrics(int index);

// The part of the primary screen not covered by panels and task bars.
RECT GetWorkArea();

// Most milliseconds between the two presses of a double click.
unsigned GetDoubleClickTime();

}  // namespace platform::window
