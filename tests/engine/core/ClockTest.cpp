#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/clock/HighResTimer.h"
#include "engine/core/clock/ServerTime.h"

using namespace quillon;

namespace {
// A counter at 1 MHz and a tick count that tests move independently.
struct FakeSources {
    int64_t counter = 5'000'000;
    uint32_t tick = 1000;
    HighResTimer::Sources Get() {
        return {[this] { return counter; }, [] { return int64_t(1'000'000); }, [this] { return tick; }};
    }
    void Advance(uint32_t ms) {
        counter += int64_t(ms) * 1000;
        tick += ms;
    }
};
}  // namespace

TEST(HighResTimerTest, CountsFromZero) {
    FakeSources s;
    HighResTimer t(s.Get());
    EXPECT_EQ(t.NowMs(), 0);
    s.Advance(250);
    EXPECT_EQ(t.NowMs(), 250);
}

TEST(HighResTimerTest, ForwardLeapIsCappedByTheTimeSinceTheLastReading) {
    FakeSources s;
    HighResTimer t(s.Get());
    s.Advance(100);
    EXPECT_EQ(t.NowMs(), 100);
    // The counter jumps 5 s ahead while only 10 ms pass on the tick count.
    s.counter += 5'000'000;
    s.Advance(10);
    EXPECT_EQ(t.NowMs(), 110);  // about 10 ms after the previous reading, not 5 s
    s.Advance(10);
    EXPECT_EQ(t.NowMs(), 120);  // runs on from the corrected origin
}

TEST(HighResTimerTest, CounterFallingBehindMovesForwardAtOnce) {
    FakeSources s;
    HighResTimer t(s.Get());
    s.Advance(100);
    t.NowMs();
    s.tick += 500;  // the tick count ran 500 ms further than the counter
    EXPECT_EQ(t.NowMs(), 600);
    s.Advance(50);
    EXPECT_EQ(t.NowMs(), 650);
}

TEST(HighResTimerTest, SmallDriftIsLeftAlone) {
    FakeSources s;
    HighResTimer t(s.Get());
    s.counter += 90'000;  // 90 ms on the counter, none on the tick count
    EXPECT_EQ(t.NowMs(), 90);
}

TEST(HighResTimerTest, TickCountWrapDoesNotCountAsLeap) {
    FakeSources s;
    s.tick = 0xFFFFFFF0u;
    HighResTimer t(s.Get());
    s.Advance(40);  // the 32-bit tick count wraps
    EXPECT_EQ(t.NowMs(), 40);
}

TEST(HighResTimerTest, SafeFromTwoThreads) {
    std::atomic<int64_t> counter{0};
    HighResTimer t({[&] { return counter.fetch_add(1000); }, [] { return int64_t(1'000'000); },
                    [&] { return uint32_t(counter.load() / 1000); }});
    std::vector<std::thread> threads;
    std::atomic<bool> backwards{false};
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            int32_t last = 0;
            for (int k = 0; k < 2000; ++k) {
                int32_t now = t.NowMs();
                if (now < last) backwards = true;
                last = now;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(backwards);
}

TEST(ServerTimeTest, OffsetConversions) {
    // Server time equal to engine time: both clocks agree and conversions are identities.
    double offset = ServerTime::AdjustOffset(1234, 0, 1234.0);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(ServerTime::NowServerTime(1234, offset), ServerTime::EngineTime(1234));
    EXPECT_EQ(ServerTime::ServerToEngine(777.0, offset), 777.0);
    // Elapsed is added; engine time counts unsigned.
    EXPECT_EQ(ServerTime::AdjustOffset(-1, 10, 0.0), -4294967295.0 + 10);
    EXPECT_EQ(ServerTime::EngineTime(-1), 4294967295.0);
}

TEST(ServerTimeTest, UnsignedWrap) {
    double offset = ServerTime::AdjustOffset(0, 0, 1000.0);
    // Earlier than the offset's origin: wraps to a large unsigned value.
    EXPECT_EQ(ServerTime::ServerToEngine(500.0, offset), 4294967296.0 - 500);
    // Server times at or beyond 2^32 come back modulo 2^32.
    EXPECT_EQ(ServerTime::NowServerTime(0, 4294967296.0 + 5), 5.0);
    EXPECT_EQ(ServerTime::ServerToEngine(4294967296.0 + 1500, offset), 500.0);
    EXPECT_EQ(ServerTime::NowServerTime(100, 4294967295.0 - 100), 4294967295.0);
}
