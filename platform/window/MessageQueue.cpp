/*
 * Keeps one process-wide queue, guarded by a mutex, that posts append to and the pump and
 * PeekMessage take from. Both first take in display events, posts from other processes and due
 * timers, then look at the queue. The mutex is held only around queue access and never while a
 * window procedure runs, so a handler may post or pump again. The waiting calls return at once if
 * something is queued; otherwise they sleep in the backend, take in events and look again.
 */
#include "platform/window/MessageQueue.h"

#include "platform/window/MessageQueueDetail.h"
#include "platform/window/Messages.h"
#include "platform/window/NativeBackend.h"
#include "platform/window/RemoteHooks.h"
#include "platform/window/TimerDetail.h"
#include "platform/window/WindowProc.h"
#include "platform/window/WindowRegistry.h"

#include <poll.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace platform::window {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<MSG> messages;
};

// Made on first use and never freed, so a thread still posting while the program exits finds a
// live queue.
Queue& TheQueue() {
    static auto* queue = new Queue();
    return *queue;
}

void Enqueue(MSG msg) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.messages.push_back(std::move(msg));
}

// Display events and posts from other processes.
void TakeInEvents() {
    // Call this without holding the queue's mutex: events are queued through Enqueue, which locks
    // it, and std::mutex is not recursive.
    detail::Native().Poll();
    const auto& hooks = detail::RemoteHooks();
    if (hooks.receive) hooks.receive();
    detail::PostDueTimers();
}

// Messages posted with hwnd 0, such as WM_QUIT, match only when the filter's hwnd is 0 as well.
// The number range is inclusive: 0x0100 to 0x0102 accepts WM_KEYDOWN, WM_KEYUP and WM_CHAR.
bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd != 0 && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

}  // namespace

namespace detail {
void PostWithText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::u16string text,
                  uint32_t time) {
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = time;
    // Shared and const, so the copy PeekMessage hands out refers to the same text as the queued
    // message.
    m.text = std::make_shared<const std::u16string>(std::move(text));
    Enqueue(std::move(m));
}

// Input for a window that no longer exists is dropped silently, whereas PostMessage reports it.
void PostTimed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t time) {
    if (!Find(hwnd)) return;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = time;
    Enqueue(std::move(m));
}

void DropMessagesOf(HWND hwnd) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    std::erase_if(q.messages, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}
}  // namespace detail

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !detail::Find(hwnd)) {
        // An unknown handle of our own means the window is gone; only foreign handles go to the
        // hook, and without a hook the post fails.
        if (IsLocalHandle(hwnd)) return false;
        const auto& hooks = detail::RemoteHooks();
        return hooks.post && hooks.post(hwnd, msg, wParam, lParam);
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    Enqueue(std::move(m));
    return true;
}

void PostQuitMessage(int exitCode) {
    PostMessage(0, WM_QUIT, exitCode, 0);
}

// Takes the oldest match, which need not be the front of the queue. A null `msg` just asks whether
// there is one, and without PM_REMOVE the same message is found again next time.
bool PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, unsigned remove) {
    TakeInEvents();
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        if (msg) *msg = *it;
        if (remove & PM_REMOVE) {
            // Runs with the queue's mutex held, so TimerDelivered must not post or touch the
            // queue.
            if (it->message == WM_TIMER) detail::TimerDelivered(it->hwnd, static_cast<uintptr_t>(it->wParam));
            q.messages.erase(it);
        }
        return true;
    }
    return false;
}

bool TranslateMessage(const MSG&) {
    return false;
}

LRESULT DispatchMessage(const MSG& msg) {
    if (msg.hwnd == 0) return 0;
    auto state = detail::Find(msg.hwnd);
    // The window may have gone, or begun to go, between queueing and dispatch.
    if (!state || state->destroying) return 0;
    if (msg.text) {
        // The handler reads this message's text through ImmGetCompositionString.
        if (msg.message == WM_IME_COMPOSITION && (msg.lParam & GCS_RESULTSTR))
            state->ime.result = *msg.text;
        else
            state->ime.composition = *msg.text;
    }
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int PumpMessages() {
    TakeInEvents();
    size_t budget;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        // With three messages queued, one posted by the first handler becomes the fourth and waits
        // for the next pass, unless a nested pump has taken some of the three.
        budget = q.messages.size();
    }
    int dispatched = 0;
    // A handler may pump again; whatever it takes is simply no longer there for us.
    for (; budget > 0; --budget) {
        MSG m;
        {
            // The lock ends with this block, before DispatchMessage; holding it would deadlock a
            // handler that posts.
            Queue& q = TheQueue();
            std::lock_guard lock(q.mutex);
            if (q.messages.empty()) break;
            m = std::move(q.messages.front());
            q.messages.pop_front();
        }
        if (m.message == WM_TIMER) detail::TimerDelivered(m.hwnd, static_cast<uintptr_t>(m.wParam));
        DispatchMessage(m);
        ++dispatched;
    }
    return dispatched;
}

bool WaitMessage(uint32_t timeoutMs) {
    if (PendingMessageCount() > 0) return true;
    const auto& hooks = detail::RemoteHooks();
    std::vector<int> fds;
    if (hooks.descriptors) fds = hooks.descriptors();
    // Sleeps no longer than the next timer allows, so that TakeInEvents can post it on time. There
    // is a single wait, so an event that queues nothing gives false before the timeout is up.
    detail::Native().Wait(std::min(timeoutMs, detail::MillisecondsToNextTimer()), fds);
    TakeInEvents();
    return PendingMessageCount() > 0;
}

bool WaitMessageOrInput(uint32_t timeoutMs, const std::vector<int>& fds) {
    if (PendingMessageCount() > 0) return true;
    const auto& hooks = detail::RemoteHooks();
    std::vector<int> all = fds;
    if (hooks.descriptors) {
        const auto own = hooks.descriptors();
        all.insert(all.end(), own.begin(), own.end());
    }
    detail::Native().Wait(std::min(timeoutMs, detail::MillisecondsToNextTimer()), all);
    TakeInEvents();
    // Input on the caller's `fds` ends the wait but does not count here; InputReady tells about
    // it.
    return PendingMessageCount() > 0;
}

bool InputReady(const std::vector<int>& fds) {
    if (fds.empty()) return false;
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    // The zero timeout makes this a mere look. poll also reports hang-ups and errors unasked, so a
    // descriptor whose peer closed counts as ready; a failing poll gives false.
    return ::poll(p.data(), p.size(), 0) > 0;
}

// A snapshot: another thread may post as soon as the lock is released.
size_t PendingMessageCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.messages.size();
}

}  // namespace platform::window
