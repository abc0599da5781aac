// The frame budget both clients keep: 25 ms a frame (40 frames a second).
#pragma once

#include <cstdint>
#include <functional>

namespace qxclient {

constexpr int32_t kFrameBudgetMs = 25;

// Sleeps until `kFrameBudgetMs` have passed since `frameStart` on the engine clock `engineTimeMs`,
// in one wait: the clock is read before and after it, not every millisecond in between. The
// difference wraps like the engine's 32-bit time; a clock that was set back (it resynchronises
// itself) ends the wait instead of holding the frame until it catches up.
void SleepToFrameEnd(int32_t frameStart, const std::function<int32_t()>& engineTimeMs);

}  // namespace qxclient
