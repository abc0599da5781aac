/*
 * Checks the millisecond and performance counters on a TestClock and on the system clock. While a
 * TestClock lives, the global time functions read it; once it is destroyed they follow the system
 * again.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <vector>

using namespace platform::sys;

namespace {

TEST(ClockTest, TestClockStepsWrapsAndSleeps) {
    // 16 ms below the 32-bit wrap, so advancing by 0x20 lands on 0x10.
    TestClock clock(0xFFFFFFF0u);
    const uint32_t t0 = timeGetTime();
    const int64_t c0 = QueryPerformanceCounter();
    EXPECT_EQ(t0, 0xFFFFFFF0u);

    clock.Advance(0x20);
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(static_cast<uint32_t>(timeGetTime() - t0), 0x20u);  // elapsed across the wrap
    EXPECT_EQ(QueryPerformanceCounter() - c0, QueryPerformanceFrequency() * 0x20 / 1000);

    Sleep(250);  // returns at once, moving the test clock
    EXPECT_EQ(timeGetTime(), 0x10u + 250u);

    clock.AdvanceMicros(999);
    EXPECT_EQ(timeGetTime(), 0x10u + 250u);
    // Completes the millisecond that the 999 microseconds had left unfinished.
    clock.AdvanceMicros(1);
    EXPECT_EQ(timeGetTime(), 0x10u + 251u);

    const int64_t before = QueryPerformanceCounter();
    // The reading is 267 here, so reaching 5 takes almost a full 32-bit round, and the performance
    // counter still rises.
    clock.Set(5);  // below the reading: forward through a wrap
    EXPECT_EQ(timeGetTime(), 5u);
    EXPECT_GT(QueryPerformanceCounter(), before);
    clock.Set(1000);
    EXPECT_EQ(timeGetTime(), 1000u);
}

TEST(ClockTest, TestClockIsSharedByThreads) {
    TestClock clock(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&clock] {
            for (int i = 0; i < 1000; ++i) clock.Advance(1);
        });
    }
    for (auto& t : threads) t.join();
    // 100 + 4 * 1000; a lost update between the threads would leave less.
    EXPECT_EQ(timeGetTime(), 4100u);
}

TEST(ClockTest, SystemClockIsBackAfterTheTestClock) {
    { TestClock clock(7); }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint32_t expected =
        static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000);
    // Read after the reference, so the unsigned difference stays small, even across a wrap.
    const uint32_t now = timeGetTime();
    EXPECT_LT(static_cast<uint32_t>(now - expected), 1000u);
    EXPECT_EQ(QueryPerformanceFrequency(), 10'000'000);
    const int64_t c = QueryPerformanceCounter();
    EXPECT_GE(QueryPerformanceCounter(), c);
    EXPECT_EQ(timeBeginPeriod(1), 0u);
    EXPECT_EQ(timeEndPeriod(1), 0u);
}

}  // namespace
