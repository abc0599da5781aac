// tolmar against the game-server peer (qx-gamepeer's class) instead of a scripted server: the
// program logs in with its command line's account, the peer seats it beside two robots and
// deals; the own seventeen cards and the robots' two piles are drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

using qxtest::TolmarSession;

constexpr int kRestX = 700, kRestY = 330;

// Whether the pixel lies in the game cursor's square where the pointer rests (the engine animates it).
bool UnderCursor(int x, int y) { return x >= kRestX - 4 && x < kRestX + 40 && y >= kRestY - 4 && y < kRestY + 40; }

// Pixels that differ between two table shots, the cursor's square left out.
int ChangedOutsideCursor(FIBITMAP* a, FIBITMAP* b) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = 0; x < w; ++x)
            if (!UnderCursor(x, y) && (std::abs(pa[3 * x] - pb[3 * x]) > 2 || std::abs(pa[3 * x + 1] - pb[3 * x + 1]) > 2 ||
                                       std::abs(pa[3 * x + 2] - pb[3 * x + 2]) > 2))
                ++n;
    }
    return n;
}

// Whether the region is drawn (not all dark).
bool DrawnShot(FIBITMAP* shot) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(shot, y);
        for (int x = 0; x < 3 * w; ++x)
            if (p[x] > 16) return true;
    }
    return false;
}

TEST(TolmarGamePeer, LogsInToTheGamePeerAndShowsTheFirstDeal) {
    GamePeer server;
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7));
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    const int wx = table->x, wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    // The login was the sessions' account: the peer's own check let it in and dealt.
    ASSERT_TRUE(server.WaitFor(false, 1, 1, 1, 30000)) << "no login";
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 5000)) << "no deal";
    EXPECT_EQ(server.Log().front().Line().substr(0, 25), "recv 1,1 2A000000746F6B33");
    // The deal runs on the table for a few seconds; the hand then rests at the bottom.
    FIBITMAP* last = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* dealt = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        FIBITMAP* hand = FreeImage_Copy(now, 100, 600, 900, 700);
        const bool handDrawn = DrawnShot(hand);
        FreeImage_Unload(hand);
        if (!last || ChangedOutsideCursor(last, now) != 0 || !handDrawn) {
            if (last) FreeImage_Unload(last);
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(1500);
    }, 30000);
    if (last) {
        if (!dealt && std::getenv("QX_KEEP_SHOT")) FreeImage_Save(FIF_PNG, last, std::getenv("QX_KEEP_SHOT"), 0);
        FreeImage_Unload(last);
    }
    ASSERT_NE(dealt, nullptr) << "the deal was not drawn";
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/gamepeer_first_deal.png";
    if (toolkit::test::UpdatingGolden()) {
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, dealt, path.c_str(), 0));
    } else {
        toolkit::test::GoldenTolerance t;
        t.levels = 2;
        t.skip = [](int x, int y, const BYTE*) { return UnderCursor(x, y); };
        EXPECT_EQ(toolkit::test::CompareWithGolden(dealt, path, t), 0);
    }
    FreeImage_Unload(dealt);
}

}  // namespace
