/*
 * Keeps all window timers of the process in one mutex-guarded list and turns due ones into posted
 * WM_TIMER messages. PostDueTimers marks a timer as waiting when it queues a tick, and
 * TimerDelivered must clear that mark before the timer can tick again. MillisecondsToNextTimer
 * tells how long a wait may last before the next tick is due.
 */
#include "platform/window/Timer.h"

#include "platform/system/Clock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/MessageQueueDetail.h"
#include "platform/window/Messages.h"
#include "platform/window/TimerDetail.h"
#include "platform/window/WindowRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::window {
namespace {

struct WindowTimer {
    HWND hwnd;
    uintptr_t id;
    uint32_t interval;
    uint32_t due;
    bool waiting;  // a WM_TIMER of this timer is in the queue
};

struct Timers {
    std::mutex mutex;
    std::vector<WindowTimer> list;
};

Timers& T() {
    static auto* t = new Timers();
    return *t;
}

// Signed distance from `now` to `due`, through the wrap of the 32-bit clock.
int32_t Until(uint32_t due, uint32_t now) {
    // With due 5 and now 0xFFFFFFFB the unsigned difference wraps to 10, so the timer is correctly
    // still 10 ms away.
    return static_cast<int32_t>(due - now);
}

}  // namespace

uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs) {
    if (id == 0 || !detail::Find(hwnd)) return 0;
    // An interval of 0 would leave the timer permanently due.
    const uint32_t interval = std::max<uint32_t>(elapseMs, 1);
    const uint32_t now = sys::timeGetTime();
    std::lock_guard lock(T().mutex);
    for (WindowTimer& t : T().list) {
        if (t.hwnd == hwnd && t.id == id) {
            // A restart leaves the waiting mark alone, since a tick queued earlier may still be in
            // the queue.
            t.interval = interval;
            t.due = now + interval;
            return id;
        }
    }
    T().list.push_back({hwnd, id, interval, now + interval, false});
    return id;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
    std::lock_guard lock(T().mutex);
    auto& list = T().list;
    const auto before = list.size();
    std::erase_if(list, [&](const WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
    return list.size() != before;
}

void detail::PostDueTimers() {
    // Ticks are collected under the lock and posted after it is released, because the mutex is not
    // recursive and a timer call made while posting would deadlock.
    std::vector<std::pair<HWND, uintptr_t>> due;
    {
        std::lock_guard lock(T().mutex);
        if (T().list.empty()) return;
        const uint32_t now = sys::timeGetTime();
        for (WindowTimer& t : T().list) {
            if (t.waiting || Until(t.due, now) > 0) continue;
            t.waiting = true;
            // Counted from now rather than from the old due time, which is what drops missed
            // ticks.
            t.due = now + t.interval;
            due.emplace_back(t.hwnd, t.id);
        }
    }
    for (auto [hwnd, id] : due) PostMessage(hwnd, WM_TIMER, static_cast<WPARAM>(id), 0);
}

uint32_t detail::MillisecondsToNextTimer() {
    std::lock_guard lock(T().mutex);
    uint32_t best = UINT32_MAX;
    const uint32_t now = sys::timeGetTime();
    for (const WindowTimer& t : T().list) {
        if (t.waiting) continue;
        const int32_t left = Until(t.due, now);
        best = std::min(best, left <= 0 ? 0u : static_cast<uint32_t>(left));
    }
    return best;
}

void detail::TimerDelivered(HWND hwnd, uintptr_t id) {
    std::lock_guard lock(T().mutex);
    for (WindowTimer& t : T().list)
        if (t.hwnd == hwnd && t.id == id) t.waiting = false;
}

void detail::KillTimersOf(HWND hwnd) {
    std::lock_guard lock(T().mutex);
    std::erase_if(T().list, [&](const WindowTimer& t) { return t.hwnd == hwnd; });
}

}  // namespace platform::window
