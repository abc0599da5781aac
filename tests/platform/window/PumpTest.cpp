/*
 * Tests what a PumpMessages pass takes from the queue, how a nested pass shares that queue with
 * the outer one, and how PeekMessage filters it. Tests post to headless windows and watch delivery
 * through a lambda subclass, which hands on what it does not consume through prev, or through the
 * fixture's base_ record. Only the test's own thread pumps, even where a second thread posts.
 */
#include "HeadlessFixture.h"

#include "platform/window/Messages.h"

#include <thread>

using namespace qxtest;

namespace {

using PumpTest = HeadlessTest;

TEST_F(PumpTest, HandlerMayPumpAgainAndEachMessageIsHandledOnce) {
    HWND h = MakeWindow();
    std::vector<std::string> trail;
    PreviousProc prev;
    ScopedSubclass sub(h, prev, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m >= WM_USER && m < WM_USER + 10) {
            trail.push_back("begin " + std::to_string(m - WM_USER));
            if (m == WM_USER) {
                PumpMessages();  // as a modal loop inside a handler does
            }
            trail.push_back("end " + std::to_string(m - WM_USER));
            return 0;
        }
        return prev(hw, m, w, l);
    });
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    EXPECT_EQ(PumpMessages(), 1);  // the other two were taken by the inner pass
    // Message 0 has left the queue before its handler pumps, so the inner pass takes 1 and 2, and
    // both begin and end inside message 0.
    EXPECT_EQ(trail, (std::vector<std::string>{"begin 0", "begin 1", "end 1", "begin 2", "end 2",
                                               "end 0"}));
    EXPECT_EQ(PendingMessageCount(), 0u);
}

TEST_F(PumpTest, MessagesPostedDuringAPassWaitForTheNext) {
    HWND h = MakeWindow();
    int handled = 0;
    PreviousProc prev;
    ScopedSubclass sub(h, prev, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) {
            ++handled;
            // w runs 0, 1, 2, 3, and the first three post a successor: four messages, one for each
            // pass. A pass that ran until the queue was empty would return 4 at once.
            if (w < 3) PostMessage(hw, WM_USER, w + 1, 0);  // a chain of follow-ups
            return 0;
        }
        return prev(hw, m, w, l);
    });
    PostMessage(h, WM_USER, 0, 0);
    for (int pass = 1; pass <= 4; ++pass) {
        EXPECT_EQ(PumpMessages(), 1);
        EXPECT_EQ(handled, pass);
    }
    EXPECT_EQ(PumpMessages(), 0);
}

TEST_F(PumpTest, MessagesOfADestroyedWindowAreDropped) {
    HWND a = MakeWindow(u"a");
    HWND b = MakeWindow(u"b");
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER, 2, 0);
    DestroyWindow(a);
    base_.clear();
    PumpMessages();
    auto seen = BaseSaw({WM_USER});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 2);
}

TEST_F(PumpTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
    HWND a = MakeWindow(u"a");
    HWND b = MakeWindow(u"b");
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER + 1, 2, 0);
    PostMessage(b, WM_APP, 3, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2);
    EXPECT_EQ(PendingMessageCount(), 3u);
    ASSERT_TRUE(PeekMessage(&m, 0, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3);
    // The peek above removed b's WM_APP message, and its remaining WM_USER + 1 lies outside this
    // range.
    EXPECT_FALSE(PeekMessage(&m, b, WM_APP, WM_APP + 10, PM_REMOVE));
    PumpMessages();
    PostQuitMessage(7);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
}

TEST_F(PumpTest, PostsFromAnotherThreadArriveInOrder) {
    HWND h = MakeWindow();
    // Posts may arrive before the subclass is in place without missing it, because they wait in
    // the queue until the loop below pumps. The lambda also runs on this thread, so got needs no
    // lock.
    std::thread poster([h] {
        for (int i = 0; i < 2000; ++i) PostMessage(h, WM_USER, i, 0);
    });
    std::vector<WPARAM> got;
    PreviousProc prev;
    ScopedSubclass sub(h, prev, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) got.push_back(w);
        return prev(hw, m, w, l);
    });
    while (got.size() < 2000) PumpMessages();
    poster.join();
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(got[i], i);
}

}  // namespace
