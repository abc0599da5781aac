// Window timers: WM_TIMER (wParam = the timer's id) for a window every `elapseMs`
// milliseconds of the system clock (platform/system/Clock.h, so a test clock steps them).
// Like all input, a tick is taken in by the pump; ticks missed while the program was busy
// are not made up, and a timer never has more than one WM_TIMER waiting.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>

namespace platform::window {

// Starts or restarts timer `id` of the window. Returns the id, 0 for an unknown window or
// an id of 0.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs);
bool KillTimer(HWND hwnd, uintptr_t id);

}  // namespace platform::window
