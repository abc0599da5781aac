// tolmar against the game-server peer (qx-gamepeer's class) instead of a scripted server: the
// program logs in with its command line's account, the peer seats it beside two robots and
// deals; the own seventeen cards and the robots' two piles are drawn. The goods by clicks: the
// bag, a purchase in the cigarette shop and a confirmed bet, answered by the peer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// tolmar started against the peer (seed 7, on `clock` if given) on a display of its own; the table
// window's place in *wx, *wy, the pointer resting over the table.
void StartTable(GamePeer& server, TolmarSession& s, int* wx, int* wy, std::function<int64_t()> clock = {}) {
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7, std::move(clock)));
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    *wx = table->x;
    *wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(*wx + kRestX), std::to_string(*wy + kRestY)}), 0);
}

// Pixels in the rectangle (x, y, w, h) of two shots of one size that differ by more than a few
// levels; with `lightOnly`, only those that are light in `b` (text drawn white).
int ChangedIn(FIBITMAP* a, FIBITMAP* b, int x, int y, int w, int h, bool lightOnly = false) {
    const int height = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int row = y; row < y + h; ++row) {
        const BYTE* pa = FreeImage_GetScanLine(a, height - 1 - row);
        const BYTE* pb = FreeImage_GetScanLine(b, height - 1 - row);
        for (int col = x; col < x + w; ++col) {
            const BYTE* qa = pa + 3 * col;
            const BYTE* qb = pb + 3 * col;
            const bool differs = std::abs(qa[0] - qb[0]) > 2 || std::abs(qa[1] - qb[1]) > 2 || std::abs(qa[2] - qb[2]) > 2;
            if (differs && (!lightOnly || (qb[0] > 200 && qb[1] > 200 && qb[2] > 200))) ++n;
        }
    }
    return n;
}

TEST(TolmarGamePeer, LogsInToTheGamePeerAndShowsTheFirstDeal) {
    std::atomic<int64_t> now{0};  // the peer's clock: it outlives the peer's thread
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy, [&now] { return now.load(); }));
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
    // The robots call first (seat 1 one point, seat 2 pass): each word shows light in a bubble
    // above the left seat and beside the right one, and the seats' names and figures stay as
    // they were (an empty bubble once lay over them).
    GameTableOptions o;
    server.WithTable([&o](GameTable& t) { o = t.Options(); });
    o.firstCaller = 1;
    server.SetOptions(o);
    now = 5000;
    ASSERT_TRUE(server.WaitFor(true, 8, 3, 2, 10000)) << "no robots' calls";
    struct Seat {
        int bubbleX, bubbleY, bubbleW, bubbleH;  // where its bubble may lie
        int nameX, nameY;                         // its name and figures, 120 x 62
    };
    const Seat seats[] = {{14, 124, 200, 76, 70, 208}, {650, 200, 160, 100, 866, 208}};
    FIBITMAP* called = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* shot) {
        for (const Seat& seat : seats)
            if (ChangedIn(dealt, shot, seat.bubbleX, seat.bubbleY, seat.bubbleW, seat.bubbleH, true) < 20) return false;
        return true;
    }, 5000);
    ASSERT_NE(called, nullptr) << "the calls showed no word in a bubble";
    for (const Seat& seat : seats) EXPECT_EQ(ChangedIn(dealt, called, seat.nameX, seat.nameY, 120, 62), 0) << seat.nameX;
    FreeImage_Unload(called);
    FreeImage_Unload(dealt);
}

// A region shot once `ready` holds and the region has not changed for `quietMs`, or null after
// the bound.
FIBITMAP* SettledShotWhen(TolmarSession& s, int x, int y, int w, int h, const std::function<bool(FIBITMAP*)>& ready,
                          int quietMs) {
    FIBITMAP* last = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* got = s.WaitShot(x, y, w, h, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        if (!ready(now) || !last || ChangedOutsideCursor(last, now) != 0) {
            if (last) FreeImage_Unload(last);
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(quietMs);
    }, 30000);
    if (last) FreeImage_Unload(last);
    return got;
}

// Settled after differing from `before` (null: any drawn shot).
FIBITMAP* SettledShot(TolmarSession& s, int x, int y, int w, int h, FIBITMAP* before) {
    return SettledShotWhen(
        s, x, y, w, h, [before](FIBITMAP* now) { return before ? ChangedOutsideCursor(before, now) > 0 : DrawnShot(now); },
        600);
}

void ExpectGolden(FIBITMAP* shot, const std::string& name) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) {
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, path.c_str(), 0));
        return;
    }
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    EXPECT_EQ(toolkit::test::CompareWithGolden(shot, path, t), 0) << name;
}

// Main-bar 5 opens the bag (twenty cigarettes in one slot); 6 the shop, whose plus makes two and
// whose buy sends (3,3) for two; 9 the bet confirmation, whose confirm sends (3,2) for the one
// cigarette in the stake box; the peer's answer lights the own cigarette and shows 200 in the
// bet panel.
TEST(TolmarGamePeer, BagShopAndBetByClicks) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 4, 1, 1, 30000)) << "no pool";
    auto click = [&](int x, int y) {
        // The pointer rests on the spot for some frames before the press, as a user's would.
        return s.Xdotool({"mousemove", std::to_string(wx + x), std::to_string(wy + y), "sleep", "0.3", "mousedown", "1", "sleep", "0.15", "mouseup", "1",
                          "sleep", "0.2", "mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)});
    };
    // The bag.
    FIBITMAP* before = s.Shot(wx + 362, wy + 218, 300, 292);
    ASSERT_EQ(click(987, 505), 0);
    FIBITMAP* bag = SettledShot(s, wx + 362, wy + 218, 300, 292, before);
    FreeImage_Unload(before);
    ASSERT_NE(bag, nullptr) << "no bag";
    ExpectGolden(bag, "goods_bag.png");
    FreeImage_Unload(bag);
    ASSERT_EQ(click(362 + 230 + 19, 218 + 254 + 7), 0);  // its close button
    // The shop: plus, then buy.
    before = s.Shot(wx + 352, wy + 279, 320, 170);
    ASSERT_EQ(click(945, 505), 0);
    FIBITMAP* shop = SettledShot(s, wx + 352, wy + 279, 320, 170, before);
    FreeImage_Unload(before);
    ASSERT_NE(shop, nullptr) << "no shop";
    FreeImage_Unload(shop);
    ASSERT_EQ(click(352 + 232 + 19, 279 + 46 + 7), 0);
    ASSERT_EQ(click(352 + 70 + 19, 279 + 134 + 7), 0);
    ASSERT_TRUE(server.WaitFor(false, 3, 3, 1, 10000)) << "no purchase";
    // The bet of the stake box's one cigarette.
    before = s.Shot(wx + 352, wy + 284, 320, 160);
    ASSERT_EQ(click(903, 505), 0);
    FIBITMAP* affirm = SettledShot(s, wx + 352, wy + 284, 320, 160, before);
    FreeImage_Unload(before);
    ASSERT_NE(affirm, nullptr) << "no bet confirmation";
    FreeImage_Unload(affirm);
    before = s.Shot(wx + 790, wy + 470, 220, 70);
    ASSERT_EQ(click(352 + 70 + 19, 284 + 118 + 7), 0);
    ASSERT_TRUE(server.WaitFor(false, 3, 2, 1, 10000)) << "no bet";
    bool bet = false, bought = false;
    for (const auto& e : server.Log()) {
        if (!e.sent && e.big == 3 && e.small == 2) bet = e.Line() == "recv 3,2 2A000000010000000100";
        if (!e.sent && e.big == 3 && e.small == 3) bought = e.Line() == "recv 3,3 0100000002000000";
    }
    EXPECT_TRUE(bet);
    EXPECT_TRUE(bought);
    FIBITMAP* panel = SettledShot(s, wx + 790, wy + 470, 220, 70, before);
    FreeImage_Unload(before);
    ASSERT_NE(panel, nullptr) << "the bet panel did not change";
    ExpectGolden(panel, "goods_bet_panel.png");
    FreeImage_Unload(panel);
}

// The region's pixels that differ from `before` (same size).
bool Changed(FIBITMAP* before, FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 50; }

// Whether the pixel at (x, y) of the shot (from its top) is lit: a window's frame covers it.
bool LitAt(FIBITMAP* shot, int x, int y) {
    const BYTE* p = FreeImage_GetScanLine(shot, static_cast<int>(FreeImage_GetHeight(shot)) - 1 - y) + 3 * x;
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

// The pictures of a session kept beside the build's programs, for a person to look at.
void Keep(FIBITMAP* shot, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QX_BIN_DIR).parent_path() / "shots";
    std::filesystem::create_directories(dir);
    FreeImage_Save(FIF_PNG, shot, (dir / name).string().c_str(), 0);
}

// The message area's tabs by real clicks: tab 3 opens the phrases and faces, a phrase row sends
// (1,15), which the peer echoes for the own seat and the client shows in a bubble over the own
// seat; tab 4 asks for the ranking (1,14) and shows its first page.
TEST(TolmarGamePeer, PhrasesAndRankingThroughTheMessageTabs) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    auto click = [&](int x, int y) {
        return s.Xdotool({"mousemove", std::to_string(wx + x), std::to_string(wy + y), "sleep", "0.3"}) == 0 &&
               s.Xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1"}) == 0;
    };
    auto waitChange = [&](int x, int y, int w, int h, FIBITMAP* before) {
        return s.WaitShot(wx + x, wy + y, w, h, [&](FIBITMAP* now) { return Changed(before, now); }, 30000);
    };
    // A window shown over a dark part of the table, once it stays the same for half a second
    // (a list draws its rows over its first frames).
    auto waitWindow = [&](int x, int y, int w, int h) {
        return SettledShotWhen(s, wx + x, wy + y, w, h, [h](FIBITMAP* now) { return LitAt(now, 4, h / 2); }, 500);
    };
    // Tab 3: the phrases and faces window beside the tabs, above the own hand.
    ASSERT_TRUE(click(790 + 110 + 20, 398 + 8 + 8));
    FIBITMAP* phrases = waitWindow(394, 250, 390, 290);
    ASSERT_NE(phrases, nullptr) << "tab 3 showed no phrases window";
    Keep(phrases, "tab3_phrases.png");
    // Its first phrase row: the request, the peer's echo for the own seat, the bubble.
    FIBITMAP* seat = s.Shot(wx + 70, wy + 534, 136, 60);
    ASSERT_TRUE(click(414, 250 + 32 + 8));
    ASSERT_TRUE(server.WaitFor(false, 1, 15, 1, 10000)) << "no chat request";
    ASSERT_TRUE(server.WaitFor(true, 1, 15, 1, 10000)) << "no echo";
    FIBITMAP* bubble = waitChange(70, 534, 136, 60, seat);
    ASSERT_NE(bubble, nullptr) << "no bubble over the own seat";
    FIBITMAP* whole = s.Shot(wx, wy, 1024, 728);
    Keep(whole, "phrase_bubble.png");
    // Tab 4: the ranking asked for and its first page shown.
    ASSERT_TRUE(click(790 + 162 + 20, 398 + 8 + 8));
    ASSERT_TRUE(server.WaitFor(false, 1, 14, 1, 10000)) << "no ranking request";
    ASSERT_TRUE(server.WaitFor(true, 1, 14, 7, 10000)) << "no ranking blocks";
    FIBITMAP* ranking = waitWindow(312, 140, 400, 440);
    ASSERT_NE(ranking, nullptr) << "tab 4 showed no ranking";
    Keep(ranking, "tab4_ranking.png");
    for (FIBITMAP* b : {phrases, seat, bubble, whole, ranking}) FreeImage_Unload(b);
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

// A picture of that colour at rest where `there` says: found in `shots` shots one after the other
// at one place (a slow frame holds a slide still for a shot or two). Where `there` pins the
// resting place itself, one shot there does: on a loaded machine a shot can take most of the
// time a picture rests.
std::function<bool(FIBITMAP*)> RestingSpot(std::vector<uint32_t> colours, int least, Spot* at,
                                           std::function<bool(const Spot&)> there, int shots = 3) {
    auto run = std::make_shared<int>(0);
    auto last = std::make_shared<Spot>();
    return [colours = std::move(colours), least, at, run, last, there = std::move(there), shots](FIBITMAP* shot) {
        const Spot s = FindColour(shot, colours);
        *run = s.count >= least && there(s) && s.x == last->x && s.y == last->y ? *run + 1 : 0;
        *last = s;
        if (at) *at = s;
        return *run >= shots - 1;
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
    ASSERT_EQ(s.Xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1"}), 0);
}

// The ranking certificate slides in at a period's end (place 1 with its emblem), leaves by
// itself, comes back by its button window's button and goes by its own close button; the jade
// reward falls onto the table, bursts and leaves after four seconds. Found by their pictures'
// colours on the table (the medal's gold, the jade's greens), which nothing else there has.
TEST(TolmarGamePeer, CertificateComesAndGoesAndTheJadeRewardFalls) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";

    // The certificate's band of the table; the medal's gold face.
    constexpr int kBandY = 140, kBandH = 280;
    const std::vector<uint32_t> gold = {0xF0C030};
    // At rest on its place: the window's left 362, the medal's face 180 and 74 into it.
    constexpr int kMedalX = 542, kMedalY = 160 + 74 - kBandY;
    const auto onTable = [](const Spot& m) { return std::abs(m.x - kMedalX) <= 6 && std::abs(m.y - kMedalY) <= 6; };
    server.Push({PeerAction::Send(1, 12, GameMessages::Numbers("1;4;1;4;1;4;1;4;1;4;", {1, 250, 1, 1, 3}))});
    FIBITMAP* shown = s.WaitShot(wx, wy + kBandY, 1024, kBandH, RestingSpot(gold, 400, nullptr, onTable, 1), 60000);
    ASSERT_NE(shown, nullptr) << "no certificate";
    KeepShot(shown, "certificate_place1.png");
    FreeImage_Unload(shown);
    // More than 3 s later it slides out; its button window stays.
    FIBITMAP* gone = s.WaitShot(wx, wy + kBandY, 1024, kBandH, NoSpot(gold, 20), 60000);
    ASSERT_NE(gone, nullptr) << "the certificate stayed";
    FreeImage_Unload(gone);
    ClickAt(s, wx + 14 + 34, wy + 556 + 18);
    // Brought back it stays: at rest in three shots, so that its button has arrived too.
    FIBITMAP* back = s.WaitShot(wx, wy + kBandY, 1024, kBandH, RestingSpot(gold, 400, nullptr, onTable), 60000);
    ASSERT_NE(back, nullptr) << "the button did not bring it back";
    FreeImage_Unload(back);
    ClickAt(s, wx + kRestX, wy + kRestY);  // a click on the bare table in between
    // Brought back it stays, until its button 1 ("关闭", its middle 76 right of and 130 below the
    // middle of the medal at rest) is clicked.
    ClickAt(s, wx + kMedalX + 76, wy + kBandY + kMedalY + 130);
    gone = s.WaitShot(wx, wy + kBandY, 1024, kBandH, NoSpot(gold, 20), 60000);
    if (!gone) {
        FIBITMAP* still = s.Shot(wx, wy, 1024, 728);
        if (still) {
            KeepShot(still, "certificate_not_closed.png");
            FreeImage_Unload(still);
        }
    }
    ASSERT_NE(gone, nullptr) << "its button did not close it";
    FreeImage_Unload(gone);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);

    // The jade reward falls onto the middle of the table and shows the count.
    const std::vector<uint32_t> jade = {0x20A060, 0x60E0A0};
    Spot stone;
    server.Push({PeerAction::Send(2, 9, GameMessages::Numbers("1;2;1;4;", {0, 7}))});
    FIBITMAP* landed = s.WaitShot(wx, wy, 1024, 728, RestingSpot(jade, 300, &stone, [](const Spot& j) { return j.y > 250; }), 60000);
    ASSERT_NE(landed, nullptr) << "no jade reward";
    KeepShot(landed, "jade_reward.png");
    FreeImage_Unload(landed);
    FIBITMAP* left = s.WaitShot(wx, wy, 1024, 728, NoSpot(jade, 20), 60000);
    ASSERT_NE(left, nullptr) << "the jade reward stayed";
    FreeImage_Unload(left);
}

// The rounds lottery: a draw due brings the gift icon, whose click opens the lottery window; its
// draw button asks the server, whose prize (slot 6) the wheel spins to, slows onto and marks; the
// prize is claimed, and the message box naming it comes in front of the lottery window.
TEST(TolmarGamePeer, LotteryDrawnFromTheGiftIconLandsOnTheServersPrize) {
    GamePeer server;
    server.On(2, 5, {PeerAction::Send(2, 5, GameMessages::Numbers("1;1;1;4;", {0, 6}))});
    server.On(2, 6, {});  // the claim is answered once the landed star has been seen
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    std::string prizes = GameMessages::Numbers("1;1;1;1;", {1, 8});
    for (int i = 1; i <= 8; ++i) prizes += GameMessages::Numbers("1;4;", {i});
    server.Push({PeerAction::Send(2, 4, prizes)});
    // The gift icon on the own panel (its red box), clicked.
    Spot gift;
    FIBITMAP* icon = s.WaitShot(wx, wy + 580, 260, 148, RestingSpot({0xD02828}, 60, &gift, [](const Spot&) { return true; }), 20000);
    ASSERT_NE(icon, nullptr) << "no gift icon";
    FreeImage_Unload(icon);
    ClickAt(s, wx + gift.x, wy + 580 + gift.y);
    // The window: slot 1's red tile at (60, 80) of it, the draw button at (320, 262).
    Spot slot1;
    FIBITMAP* open = s.WaitShot(wx, wy, 1024, 580, RestingSpot({0xD04040}, 800, &slot1, [](const Spot&) { return true; }), 20000);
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
    // The server's answer: its message box in front of the lottery window, over the landed star.
    server.Push({PeerAction::Send(2, 6, GameMessages::Numbers("1;1;1;4;", {0, 6}))});
    FIBITMAP* told = s.WaitShot(wx + left, wy + top, 420, 300, NoSpot({0xFF3030}, 20), 5000);
    ASSERT_NE(told, nullptr) << "the prize's message box did not come in front of the lottery window";
    KeepShot(told, "lottery_prize_told.png");
    FreeImage_Unload(told);
}

}  // namespace
