// The millisecond clock (`timeGetTime`: 32-bit, monotonic, wraps after ~49.7 days) and the
// high-resolution performance counter. Both can be replaced by a test clock so that tests
// step time instead of sleeping. Every timing rule of the system reads these.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::sys {

// Milliseconds since an arbitrary start, as a wrapping 32-bit count.
uint32_t timeGetTime();

// The multimedia timer's resolution requests. Always granted (0); the clock already counts
// whole milliseconds.
uint32_t timeBeginPeriod(uint32_t periodMs);
uint32_t timeEndPeriod(uint32_t periodMs);

// Performance counter ticks and their frequency (ticks per second).
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Sleeps `ms` milliseconds. Under a test clock it advances the test clock instead.
void Sleep(uint32_t ms);

// Whether a test clock (below) stands in for the system clock: waits on the display or on
// sockets, which pass in real time, then have no place.
bool TestClockInstalled();

// A manual clock for tests: while installed, timeGetTime(), the performance counter and
// Sleep() read and move it instead of the system clock.
class TestClock {
public:
    explicit TestClock(uint32_t startMs = 0);
    ~TestClock();  // restores the system clock
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Advance(uint32_t ms);
    void AdvanceMicros(int64_t us);
    // Moves the clock forward so that timeGetTime() reads `ms` (through a wrap of the 32-bit
    // count when `ms` is below the current reading).
    void Set(uint32_t ms);
};

}  // namespace platform::sys
