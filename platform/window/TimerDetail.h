// Inside the window service: the pump's side of the timers.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>

namespace platform::window::detail {

// Queues WM_TIMER for every timer that is due and has none waiting.
void PostDueTimers();
// Milliseconds until the next timer is due (0 when one is due), UINT32_MAX with no timers.
uint32_t MillisecondsToNextTimer();
// A WM_TIMER was taken from the queue (the timer may tick again).
void TimerDelivered(HWND hwnd, uintptr_t id);
// Stops every timer of a window that goes away.
void KillTimersOf(HWND hwnd);

}  // namespace platform::window::detail
