#include "client/FrameRest.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "client/FrameBudget.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Present.h"

namespace qxclient {

namespace {

constexpr int kRestWaitsPerFrame = 4;

std::atomic<bool> g_rest{false};

// The picture's changes as the loop has seen them: the last one, the time from the one before
// it to it, and the last change that was not a count-down's tick.
std::atomic<uint32_t> g_seenChange{0};
std::atomic<int32_t> g_seenGap{-1};
std::atomic<uint32_t> g_movedAt{0};
std::atomic<bool> g_seenAny{false};

bool TickGap(int32_t gap) {
    return gap >= static_cast<int32_t>(kTickGapMinMs) && gap <= static_cast<int32_t>(kTickGapMaxMs);
}

// The time of the picture's last change that was not a tick of a count-down: a change about a
// second after the one before, which came about a second after its own predecessor.
uint32_t LastMovement() {
    const uint32_t change = platform::window::LastPictureChangeTime();
    if (!g_seenAny || change != g_seenChange) {
        const int32_t gap = g_seenAny ? static_cast<int32_t>(change - g_seenChange) : -1;
        if (!(TickGap(gap) && TickGap(g_seenGap))) g_movedAt = change;
        g_seenGap = gap;
        g_seenChange = change;
        g_seenAny = true;
    }
    return g_movedAt;
}

bool TurnedOffByEnvironment() {
    const char* v = std::getenv("QX_FRAME_REST");
    return v && std::strcmp(v, "0") == 0;
}

}  // namespace

void EnableFrameRest(bool on) { g_rest = on; }

bool FrameRestEnabled() { return g_rest && !TurnedOffByEnvironment(); }

bool AtRest(bool settled) {
    const uint32_t moved = LastMovement();
    if (!settled || !FrameRestEnabled() || platform::window::PendingMessageCount() > 0) return false;
    const uint32_t quiet = platform::sys::timeGetTime() - moved;
    return static_cast<int32_t>(quiet) >= static_cast<int32_t>(kRestAfterMs);
}

void EndFrameWait(int32_t frameStart, const std::function<int32_t()>& engineTimeMs, const std::vector<int>& fds,
                  bool settled, int32_t dutyInMs, int32_t periodMs) {
    const uint32_t dutyAt = platform::sys::timeGetTime() + static_cast<uint32_t>(dutyInMs < 0 ? 0 : dutyInMs);
    // The display's own wake-ups (its timers, events that bring no message) do not end the rest,
    // up to a few of them (a wait that cannot block comes back at once).
    // Under a test clock the frames keep their budget alone: a real wait would not move it.
    for (int waits = 0; waits < kRestWaitsPerFrame && !platform::sys::TestClockInstalled() && AtRest(settled);
         ++waits) {
        const int32_t elapsed =
            static_cast<int32_t>(static_cast<uint32_t>(engineTimeMs()) - static_cast<uint32_t>(frameStart));
        const int32_t toDuty = static_cast<int32_t>(dutyAt - platform::sys::timeGetTime());
        const int32_t wait = std::min(periodMs - elapsed, toDuty);
        if (elapsed < 0 || wait <= 0) break;
        if (platform::window::WaitMessageOrInput(static_cast<uint32_t>(wait), fds)) break;
        if (platform::window::InputReady(fds)) break;
    }
    SleepToFrameEnd(frameStart, engineTimeMs);
}

}  // namespace qxclient
