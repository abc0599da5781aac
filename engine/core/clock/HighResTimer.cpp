/*
 * Turns performance counter readings into milliseconds since the last Reset and checks them
 * against the tick count. One mutex covers the readings and the start values, while the engine
 * clock pointer is a separate atomic that owns nothing.
 */
#include "engine/core/clock/HighResTimer.h"

#include <algorithm>
#include <atomic>

#include "platform/system/Clock.h"

namespace quillon {

HighResTimer::Sources HighResTimer::SystemSources() {
    return {[] { return platform::sys::QueryPerformanceCounter(); },
            [] { return platform::sys::QueryPerformanceFrequency(); },
            [] { return platform::sys::timeGetTime(); }};
}

HighResTimer::HighResTimer() : HighResTimer(SystemSources()) {}

HighResTimer::HighResTimer(Sources sources) : src_(std::move(sources)) { Reset(); }

void HighResTimer::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    frequency_ = src_.frequency();
    // NowMs divides by the frequency, so a zero or negative reading is replaced by 1.
    if (frequency_ <= 0) frequency_ = 1;
    startCounter_ = src_.counter();
    startTick_ = src_.tickCount();
    lastElapsed_ = 0;
}

int32_t HighResTimer::NowMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t counter = src_.counter();
    int64_t elapsed = counter - startCounter_;
    int64_t ms = elapsed * 1000 / frequency_;
    // The sum wraps at 32 bits just as the tick count does, so the signed difference stays small
    // across a wrap.
    int32_t drift = static_cast<int32_t>(startTick_ + static_cast<uint32_t>(ms) - src_.tickCount());
    if (drift < -100 || drift > 100) {
        // The cap keeps a correction from taking time back behind the last reading. With frequency
        // 1000, last 2000, elapsed 2600 and a drift of 700, adjust is 600 and the result 2000. A
        // negative drift moves time forward.
        int64_t adjust = std::min(static_cast<int64_t>(drift) * frequency_ / 1000, elapsed - lastElapsed_);
        startCounter_ += adjust;
        elapsed -= adjust;
        ms = elapsed * 1000 / frequency_;
    }
    lastElapsed_ = elapsed;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

namespace {
std::atomic<HighResTimer*> g_engineClock{nullptr};
}  // namespace

HighResTimer* HighResTimer::EngineClock() { return g_engineClock.load(std::memory_order_acquire); }
void HighResTimer::SetEngineClock(HighResTimer* clock) { g_engineClock.store(clock, std::memory_order_release); }

}  // namespace quillon
