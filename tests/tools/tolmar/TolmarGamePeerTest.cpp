// tolmar against the game-server peer (qx-gamepeer's class) instead of a scripted server: the
// program logs in with its command line's account, the peer seats it beside two robots and
// deals; the own seventeen cards and the robots' two piles are drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/gamepeer/GameMessages.h"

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

// The peer dealt from seed 7 and tolmar started against it; the table window's place, the
// pointer resting on the bare table.
void StartTable(GamePeer& server, TolmarSession& s, int& wx, int& wy) {
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7));
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    wx = table->x;
    wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
}

TEST(TolmarGamePeer, LogsInToTheGamePeerAndShowsTheFirstDeal) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, wx, wy));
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

// The pixel at (x, y) of a shot (from its top left) as 0xRRGGBB.
uint32_t PixelAt(FIBITMAP* shot, int x, int y) {
    const int h = static_cast<int>(FreeImage_GetHeight(shot));
    const BYTE* p = FreeImage_GetScanLine(shot, h - 1 - y) + 3 * x;
    return (uint32_t{p[FI_RGBA_RED]} << 16) | (uint32_t{p[FI_RGBA_GREEN]} << 8) | p[FI_RGBA_BLUE];
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

// A shot kept for the reader when QX_SHOT_DIR names a folder.
void KeepShot(FIBITMAP* shot, const std::string& name) {
    if (const char* dir = std::getenv("QX_SHOT_DIR")) FreeImage_Save(FIF_PNG, shot, (std::string(dir) + "/" + name).c_str(), 0);
}

// Where pixels of a colour lie in a shot: their count and their mean position.
struct Spot {
    int count = 0, x = 0, y = 0;
};
Spot FindColour(FIBITMAP* shot, const std::vector<uint32_t>& colours) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    Spot s;
    int64_t sx = 0, sy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = PixelAt(shot, x, y);
            for (uint32_t c : colours)
                if (Near(p, c)) {
                    ++s.count;
                    sx += x;
                    sy += y;
                    break;
                }
        }
    if (s.count > 0) {
        s.x = static_cast<int>(sx / s.count);
        s.y = static_cast<int>(sy / s.count);
    }
    return s;
}

// A picture of that colour at rest where `there` says: found in three shots one after the other
// at one place (a slow frame holds a slide still for a shot or two).
std::function<bool(FIBITMAP*)> RestingSpot(std::vector<uint32_t> colours, int least, Spot* at,
                                           std::function<bool(const Spot&)> there) {
    auto run = std::make_shared<int>(0);
    auto last = std::make_shared<Spot>();
    return [colours = std::move(colours), least, at, run, last, there = std::move(there)](FIBITMAP* shot) {
        const Spot s = FindColour(shot, colours);
        *run = s.count >= least && there(s) && s.x == last->x && s.y == last->y ? *run + 1 : 0;
        *last = s;
        if (at) *at = s;
        return *run >= 2;
    };
}

// None of the colour in three shots one after the other.
std::function<bool(FIBITMAP*)> NoSpot(std::vector<uint32_t> colours, int most) {
    auto run = std::make_shared<int>(0);
    return [colours = std::move(colours), most, run](FIBITMAP* shot) {
        *run = FindColour(shot, colours).count <= most ? *run + 1 : 0;
        return *run >= 3;
    };
}

// The pointer moved onto (x, y) and left there for two frames of the table's drawing, then
// pressed: the game has seen it arrive before the button goes down.
void ClickAt(TolmarSession& s, int x, int y) {
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    auto shots = std::make_shared<int>(0);
    FIBITMAP* settled = s.WaitShot(x - 8, y - 8, 16, 16, [shots](FIBITMAP*) { return ++*shots >= 3; }, 2000);
    if (settled) FreeImage_Unload(settled);
    ASSERT_EQ(s.Xdotool({"click", "1"}), 0);
}

// The ranking certificate slides in at a period's end (place 1 with its emblem), leaves by
// itself, comes back by its button window's button and goes by its own close button; the jade
// reward falls onto the table, bursts and leaves after four seconds. Found by their pictures'
// colours on the table (the medal's gold, the jade's greens), which nothing else there has.
TEST(TolmarGamePeer, CertificateComesAndGoesAndTheJadeRewardFalls) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, wx, wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";

    // The certificate's band of the table; the medal's gold face.
    constexpr int kBandY = 140, kBandH = 280;
    const std::vector<uint32_t> gold = {0xF0C030};
    // At rest on its place: the window's left 362, the medal's face 180 and 74 into it.
    const auto onTable = [](const Spot& m) { return std::abs(m.x - 542) <= 6 && std::abs(m.y - (160 + 74 - kBandY)) <= 6; };
    Spot medal;
    server.Push({PeerAction::Send(1, 12, GameMessages::Numbers("1;4;1;4;1;4;1;4;1;4;", {1, 250, 1, 1, 3}))});
    FIBITMAP* shown = s.WaitShot(wx, wy + kBandY, 1024, kBandH, RestingSpot(gold, 400, &medal, onTable), 5000);
    ASSERT_NE(shown, nullptr) << "no certificate";
    KeepShot(shown, "certificate_place1.png");
    FreeImage_Unload(shown);
    // More than 3 s later it slides out; its button window stays.
    FIBITMAP* gone = s.WaitShot(wx, wy + kBandY, 1024, kBandH, NoSpot(gold, 20), 8000);
    ASSERT_NE(gone, nullptr) << "the certificate stayed";
    FreeImage_Unload(gone);
    ClickAt(s, wx + 14 + 34, wy + 556 + 18);
    FIBITMAP* back = s.WaitShot(wx, wy + kBandY, 1024, kBandH, RestingSpot(gold, 400, &medal, onTable), 5000);
    ASSERT_NE(back, nullptr) << "the button did not bring it back";
    FreeImage_Unload(back);
    ClickAt(s, wx + kRestX, wy + kRestY);  // a click on the bare table in between
    // Brought back it stays, until its button 1 ("关闭", 86 right of and 134 below the medal's
    // middle) is clicked.
    ClickAt(s, wx + medal.x + 86, wy + kBandY + medal.y + 134);
    gone = s.WaitShot(wx, wy + kBandY, 1024, kBandH, NoSpot(gold, 20), 5000);
    ASSERT_NE(gone, nullptr) << "its button did not close it";
    FreeImage_Unload(gone);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);

    // The jade reward falls onto the middle of the table and shows the count.
    const std::vector<uint32_t> jade = {0x20A060, 0x60E0A0};
    Spot stone;
    server.Push({PeerAction::Send(2, 9, GameMessages::Numbers("1;2;1;4;", {0, 7}))});
    FIBITMAP* landed = s.WaitShot(wx, wy, 1024, 728, RestingSpot(jade, 300, &stone, [](const Spot& j) { return j.y > 250; }), 5000);
    ASSERT_NE(landed, nullptr) << "no jade reward";
    KeepShot(landed, "jade_reward.png");
    FreeImage_Unload(landed);
    FIBITMAP* left = s.WaitShot(wx, wy, 1024, 728, NoSpot(jade, 20), 8000);
    ASSERT_NE(left, nullptr) << "the jade reward stayed";
    FreeImage_Unload(left);
}

// The rounds lottery: a draw due brings the gift icon, whose click opens the lottery window; its
// draw button asks the server, whose prize (slot 6) the wheel spins to, slows onto and marks; the
// prize is claimed and the message box names it.
TEST(TolmarGamePeer, LotteryDrawnFromTheGiftIconLandsOnTheServersPrize) {
    GamePeer server;
    server.On(2, 5, {PeerAction::Send(2, 5, GameMessages::Numbers("1;1;1;4;", {0, 6}))});
    server.On(2, 6, {PeerAction::Send(2, 6, GameMessages::Numbers("1;1;1;4;", {0, 6}))});
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, wx, wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    std::string prizes = GameMessages::Numbers("1;1;1;1;", {1, 8});
    for (int i = 1; i <= 8; ++i) prizes += GameMessages::Numbers("1;4;", {i});
    server.Push({PeerAction::Send(2, 4, prizes)});
    // The gift icon on the own panel (its red box), clicked.
    Spot gift;
    FIBITMAP* icon = s.WaitShot(wx, wy + 580, 260, 148, RestingSpot({0xD02828}, 60, &gift, [](const Spot&) { return true; }), 5000);
    ASSERT_NE(icon, nullptr) << "no gift icon";
    FreeImage_Unload(icon);
    ClickAt(s, wx + gift.x, wy + 580 + gift.y);
    // The window: slot 1's red tile at (60, 80) of it, the draw button at (320, 262).
    Spot slot1;
    FIBITMAP* open = s.WaitShot(wx, wy, 1024, 580, RestingSpot({0xD04040}, 800, &slot1, [](const Spot&) { return true; }), 5000);
    ASSERT_NE(open, nullptr) << "no lottery window";
    KeepShot(open, "lottery_window.png");
    FreeImage_Unload(open);
    const int left = slot1.x - 60, top = slot1.y - 80;
    ClickAt(s, wx + left + 320, wy + top + 262);
    ASSERT_TRUE(server.WaitFor(false, 2, 5, 1, 5000)) << "the draw was not asked for";
    // The win marker (a red star) lands 35 left of and 38 above slot 6, at (145, 162) of the window.
    Spot star;
    FIBITMAP* landed = s.WaitShot(wx + left, wy + top, 420, 300,
                                  RestingSpot({0xFF3030}, 150, &star, [](const Spot&) { return true; }), 15000);
    ASSERT_NE(landed, nullptr) << "the wheel did not land";
    KeepShot(landed, "lottery_landed.png");
    FreeImage_Unload(landed);
    EXPECT_NEAR(star.x, 110 - 35 + 12, 4);
    EXPECT_NEAR(star.y, 200 - 38 + 12, 4);
    ASSERT_TRUE(server.WaitFor(false, 2, 6, 1, 5000)) << "the prize was not claimed";
}

}  // namespace
