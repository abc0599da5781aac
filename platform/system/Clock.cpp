#include "platform/system/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

namespace platform::sys {

namespace {

// Performance counter ticks per second (100 ns ticks).
constexpr int64_t kPerfFrequency = 10'000'000;

// The installed test clock, as microseconds. Process-wide: the engine library and the
// programs share this one instance through the platform library.
std::atomic<bool> g_testInstalled{false};
std::atomic<int64_t> g_testMicros{0};

timespec Monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

}  // namespace

uint32_t timeGetTime() {
    if (g_testInstalled.load(std::memory_order_acquire)) {
        return static_cast<uint32_t>(static_cast<uint64_t>(g_testMicros.load()) / 1000u);
    }
    const timespec ts = Monotonic();
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u +
                        static_cast<uint64_t>(ts.tv_nsec) / 1'000'000u;
    return static_cast<uint32_t>(ms);  // wraps after ~49.7 days, as the original counter
}

uint32_t timeBeginPeriod(uint32_t) { return 0; }
uint32_t timeEndPeriod(uint32_t) { return 0; }

int64_t QueryPerformanceCounter() {
    if (g_testInstalled.load(std::memory_order_acquire)) {
        return g_testMicros.load() * (kPerfFrequency / 1'000'000);
    }
    const timespec ts = Monotonic();
    return static_cast<int64_t>(ts.tv_sec) * kPerfFrequency + ts.tv_nsec / 100;
}

int64_t QueryPerformanceFrequency() { return kPerfFrequency; }

void Sleep(uint32_t ms) {
    if (g_testInstalled.load(std::memory_order_acquire)) {
        g_testMicros.fetch_add(static_cast<int64_t>(ms) * 1000);
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool TestClockInstalled() { return g_testInstalled.load(std::memory_order_acquire); }

TestClock::TestClock(uint32_t startMs) {
    g_testMicros.store(static_cast<int64_t>(startMs) * 1000);
    g_testInstalled.store(true, std::memory_order_release);
}

TestClock::~TestClock() { g_testInstalled.store(false, std::memory_order_release); }

void TestClock::Advance(uint32_t ms) { g_testMicros.fetch_add(static_cast<int64_t>(ms) * 1000); }

void TestClock::AdvanceMicros(int64_t us) { g_testMicros.fetch_add(us); }

void TestClock::Set(uint32_t ms) {
    // The 32-bit count becomes `ms`; the clock moves forward to get there (through a wrap
    // when `ms` is below the current count), so the performance counter never runs back.
    int64_t cur = g_testMicros.load();
    int64_t next;
    do {
        const int64_t curMs = cur / 1000;
        const uint32_t low = static_cast<uint32_t>(curMs);
        int64_t base = curMs - low;  // multiple of 2^32 below the current count
        if (ms < low) base += int64_t{1} << 32;
        next = (base + ms) * 1000;
    } while (!g_testMicros.compare_exchange_weak(cur, next));
}

}  // namespace platform::sys
