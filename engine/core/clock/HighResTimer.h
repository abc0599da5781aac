// The engine clock: milliseconds since creation from the performance counter, corrected
// against the millisecond tick count when the counter leaps by more than 100 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace quillon {

class HighResTimer {
public:
    // Where the readings come from; the defaults read platform/system/Clock.h.
    struct Sources {
        std::function<int64_t()> counter;
        std::function<int64_t()> frequency;
        std::function<uint32_t()> tickCount;
    };
    static Sources SystemSources();

    HighResTimer();
    explicit HighResTimer(Sources sources);

    void Reset();
    // Milliseconds since the start (low 32 bits). Safe to call from several threads.
    int32_t NowMs();

    // The running engine's clock, which sprites read for their animation times; null when no
    // engine runs.
    static HighResTimer* EngineClock();
    static void SetEngineClock(HighResTimer* clock);

private:
    Sources src_;
    std::mutex mutex_;
    uint32_t startTick_ = 0;
    int64_t lastElapsed_ = 0;
    int64_t startCounter_ = 0;
    int64_t frequency_ = 1;
};

}  // namespace quillon
