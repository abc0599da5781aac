/*
 * Pads a short frame by sleeping off what remains of its budget.
 */
#include "client/FrameBudget.h"

#include "platform/system/Clock.h"

namespace qxclient {

void SleepToFrameEnd(int32_t frameStart, const std::function<int32_t()>& engineTimeMs) {
    auto elapsed = [&] {
        return static_cast<int32_t>(static_cast<uint32_t>(engineTimeMs()) - static_cast<uint32_t>(frameStart));
    };
    // With 10 ms elapsed it sleeps 15, then measures again.
    for (int32_t e = elapsed(); e >= 0 && e < kFrameBudgetMs; e = elapsed())
        platform::sys::Sleep(static_cast<uint32_t>(kFrameBudgetMs - e));
}

}  // namespace qxclient
