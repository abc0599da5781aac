#include "HeadlessFixture.h"

#include "platform/system/Clock.h"
#include "platform/window/Messages.h"
#include "platform/window/Timer.h"

using namespace qxtest;
using platform::sys::TestClock;

namespace {

using TimerTest = HeadlessTest;

int Ticks(const std::vector<Seen>& seen, WPARAM id) {
    int n = 0;
    for (const Seen& s : seen) n += s.msg == WM_TIMER && s.wParam == id;
    return n;
}

TEST_F(TimerTest, TicksFollowTheClockWithoutCatchingUp) {
    TestClock clock(1000);
    HWND h = MakeWindow();
    ASSERT_EQ(SetTimer(h, 7, 100), 7u);
    PumpMessages();
    clock.Advance(99);
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 7), 0);
    clock.Advance(1);
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 7), 1);
    clock.Advance(350);  // busy for three and a half intervals: one tick
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 7), 2);
    clock.Advance(99);   // the next one counts from that tick
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 7), 2);
    clock.Advance(1);
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 7), 3);
}

TEST_F(TimerTest, OneWaitingTickPerTimerAndTimersStop) {
    TestClock clock(0xFFFFFFC0u);  // the 32-bit clock wraps in between
    HWND h = MakeWindow();
    SetTimer(h, 1, 50);
    SetTimer(h, 2, 100);
    EXPECT_EQ(SetTimer(h, 0, 10), 0u);
    EXPECT_EQ(SetTimer(0, 3, 10), 0u);
    clock.Advance(100);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    clock.Advance(100);
    EXPECT_EQ(PendingMessageCount(), 2u);  // still one for each timer
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 1), 1);
    EXPECT_EQ(Ticks(base_, 2), 1);

    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    clock.Advance(100);
    PumpMessages();
    EXPECT_EQ(Ticks(base_, 1), 1);
    EXPECT_EQ(Ticks(base_, 2), 2);

    // A due timer ends a wait at once.
    clock.Advance(100);
    EXPECT_TRUE(WaitMessage(10000));
    DestroyWindow(h);
    clock.Advance(1000);
    EXPECT_FALSE(WaitMessage(0));
}

}  // namespace
