// Between rounds as a user meets them, against the game-server peer (qx-gamepeer's class, a fixed
// seed) whose break waits for the ready request: the round plays itself out (the own call runs
// out on the peer's clock and the table plays the seat), the result panel's continue asks for the
// break, and the break window shows its count-down and a tip, which the peer's table seats (1,11)
// count down once a second of its clock; top-up from it sends the amount and the own seat's coins
// grow by it, cash-out opens, and its continue sends the ready request, after which the next
// round is dealt. The round is
// reported from the break: the cost question, yes, "举报成功！", and the round's record goes up
// through the platform folder's uploader to the upload peer, which stores it byte for byte. The
// cigarette shop and the bag opened over the break window come in front of it and close.
// In the points room linked to a gold room the break window offers the jump: taken, the client
// leaves the table, asks the platform client (qx-fakeplatform) for the gold room's server, logs in
// there and asks for the coins to carry as a gold room does; unanswered, the jump fails after
// 5000 ms with a box whose OK leaves the game.
// A result panel closed by its continue stays closed when the round's jade told after it ends,
// over the break and over the next round, whose plays it would hide and whose 出牌 it would take.
// X input alone; the test waits on the peers and on what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Process.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/gamepeer/GameMessages.h"
#include "tools/httppeer/HttpPeer.h"

namespace {

using qxtest::TolmarSession;

// The break window and the top-up and cash-out window share one place on the table.
constexpr int kBreakX = 352, kBreakY = 279, kBreakW = 320, kBreakH = 170;
// The cigarette shop, as wide and high as the break window, a little above it.
constexpr int kShopLeft = 352, kShopTop = 240;

struct BreakBox {
    int x, y, w, h;
};

bool BreakInBoxes(int x, int y, const std::vector<BreakBox>& boxes) {
    for (const BreakBox& b : boxes)
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
    return false;
}

// Pixels of the shot brighter than the dark table and window fill inside the box: drawn text
// (with a `level` near 255, a white ground).
int BreakBrightPixels(FIBITMAP* shot, const BreakBox& b, int level = 160) {
    const int h = static_cast<int>(FreeImage_GetHeight(shot));
    int n = 0;
    for (int y = b.y; y < b.y + b.h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(shot, h - 1 - y);
        for (int x = b.x; x < b.x + b.w; ++x)
            if (row[3 * x] + row[3 * x + 1] + row[3 * x + 2] > 3 * level) ++n;
    }
    return n;
}

// Pixels that differ inside the box between two shots of one size.
int BreakChangedIn(FIBITMAP* a, FIBITMAP* b, const BreakBox& box) {
    const int h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = box.x; x < box.x + box.w; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[3 * x + c] - pb[3 * x + c]) > 2) {
                    ++n;
                    break;
                }
    }
    return n;
}

// Only the windows' own bright drawing (frame, texts, buttons, the amount box) is compared: the
// break's tip is drawn at random, and a window opened over the break leaves parts of it showing.
int BreakAgainstGolden(FIBITMAP* shot, const std::string& name, const std::vector<BreakBox>& omitted) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    t.skip = [omitted](int x, int y, const BYTE* want) {
        return BreakInBoxes(x, y, omitted) || std::max({want[0], want[1], want[2]}) < 200;
    };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

// A comparison that found the golden picture and at most a few differing pixels: the edges of
// the texts behind a translucent window may pass the brightness cut.
bool BreakFits(int differing) { return differing >= 0 && differing <= 8; }

class BreakTable {
public:
    BreakTable(TolmarSession& s, int wx, int wy) : s_(s), wx_(wx), wy_(wy) {}
    int Click(int x, int y) {
        return s_.Xdotool({"mousemove", std::to_string(wx_ + x), std::to_string(wy_ + y), "click", "1"});
    }
    int Rest() { return s_.Xdotool({"mousemove", std::to_string(wx_ + 150), std::to_string(wy_ + 470)}); }
    // Shots of the break window's place until `done` holds for one.
    FIBITMAP* BreakShot(const std::function<bool(FIBITMAP*)>& done, int boundMs = 20000) {
        return ShotOf({kBreakX, kBreakY, kBreakW, kBreakH}, done, boundMs);
    }
    // Shots of a place of the table until `done` holds for one.
    FIBITMAP* ShotOf(const BreakBox& place, const std::function<bool(FIBITMAP*)>& done, int boundMs = 20000) {
        return s_.WaitShot(wx_ + place.x, wy_ + place.y, place.w, place.h, done, boundMs);
    }

private:
    TolmarSession& s_;
    int wx_, wy_;
};

// After the deal: the calls begin with the own seat; its time then runs out on the peer's clock
// and the table plays the seat in trusteeship beside the robots to the round's end. The result
// panel's continue then asks for the break (clicked again until the panel took it: it slides
// in), and the peer sends it. Use inside ASSERT_NO_FATAL_FAILURE.
void PlayOutToTheBreak(GamePeer& server, BreakTable& play, std::atomic<int64_t>& gameClock) {
    gameClock = 5000;
    ASSERT_TRUE(server.WaitFor(true, 8, 2, 1, 10000)) << "no call asked";
    gameClock = 100000;
    ASSERT_TRUE(server.WaitFor(true, 8, 7, 1, 30000)) << "the round did not end";
    bool asked = false;
    for (int i = 0; i < 20 && !asked; ++i) {
        ASSERT_EQ(play.Click(312 + 181 + 30, 190 + 252 + 12), 0);
        asked = server.WaitFor(false, 1, 11, 1, 1000);
    }
    ASSERT_TRUE(asked) << "the result panel's continue sent no break request";
    ASSERT_TRUE(server.WaitFor(true, 1, 11, 1, 5000));
    ASSERT_EQ(play.Rest(), 0);
}

// The game stand-in on the test clock, its break of `breakSeconds` waiting for the ready request
// (counted down on the peer's clock where `countDown`), and the game client's table against it
// (its platform stand-in given `platformArgs`), dealt the first round with the pointer at rest.
// Use inside ASSERT_NO_FATAL_FAILURE.
void OpenDealtTable(GamePeer& server, std::atomic<int64_t>& gameClock, TolmarSession& s, int breakSeconds,
                    bool countDown, std::optional<BreakTable>& play, int& wx, int& wy,
                    const std::vector<std::string>& platformArgs = {}) {
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7, [&gameClock] { return gameClock.load(); }));
    server.WithTable([breakSeconds, countDown](GameTable& t) {
        GameTableOptions o = t.Options();
        o.breakWaitsForReady = true;
        o.breakCountdown = countDown;
        o.breakSeconds = breakSeconds;
        t.SetOptions(o);
    });
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()), platformArgs)) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    wx = table->x;
    wy = table->y;
    play.emplace(s, wx, wy);
    ASSERT_EQ(play->Rest(), 0);
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
}

std::string BreakFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(TolmarBetweenRounds, BreakWindowReportCountDownTopUpAndContinueToTheNextDeal) {
    namespace fs = std::filesystem;
    // The upload server the sample installation names (its default address); the port lies under
    // the sessions' machine-wide lock.
    const fs::path stored = fs::temp_directory_path() / ("qx_break_upload_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(stored);
    fs::create_directories(stored);
    httppeer::HttpPeer upload;
    ASSERT_TRUE(upload.Start("127.0.0.1", 8765)) << "the upload server's port is taken";
    httppeer::Route store;
    store.act = httppeer::Act::Store;
    store.folder = stored.string();
    upload.SetRoute("/", store);

    std::atomic<int64_t> gameClock{0};
    GamePeer server;
    TolmarSession s;
    std::optional<BreakTable> table;
    int wx = 0, wy = 0;
    // The platform client tells the purse: 100000 gold, what a top-up can bring at most.
    ASSERT_NO_FATAL_FAILURE(OpenDealtTable(server, gameClock, s, 90, true, table, wx, wy, {"--send", "1,1,00000000000186A0"}));
    BreakTable& play = *table;
    // Reports are on, the record names counting from 500; the cost is 1500 and reports succeed.
    server.On(1, 24, {PeerAction::SendFields(1, 24, "1;1;1;8;8;x;", {"0", "1500", ""})});
    server.On(1, 23, {PeerAction::SendFields(1, 23, "1;1;8;x;", {"0", ""})});
    server.Push({PeerAction::SendFields(1, 25, "1;1;1;4;", {"1", "500"})});
    ASSERT_TRUE(server.WaitFor(true, 1, 25, 1, 5000));
    ASSERT_NO_FATAL_FAILURE(PlayOutToTheBreak(server, play, gameClock));
    // The break window: "01:30" counting down in its label 1, a tip in label 2 (one of the tip
    // file's, drawn at random; the window lets the table's texts behind it show through there).
    const BreakBox countDown{30, 16, 260, 18}, tip{0, 44, 320, 44};
    // Waited for as the committed picture shows it: a busy client may show the window part drawn.
    FIBITMAP* first = play.BreakShot([&](FIBITMAP* now) {
        return BreakBrightPixels(now, countDown) > 20 && BreakBrightPixels(now, tip) > 20 &&
               BreakAgainstGolden(now, "break_window.png", {countDown, tip}) == 0;
    });
    ASSERT_NE(first, nullptr) << "no break window with its count-down and tip as break_window.png shows it";
    // A second of the peer's clock: the table seats with 89 seconds, "01:29".
    gameClock += 1000;
    ASSERT_TRUE(server.WaitFor(true, 1, 11, 2, 5000)) << "the break was not counted down";
    FIBITMAP* later = play.BreakShot([&](FIBITMAP* now) { return BreakChangedIn(first, now, countDown) > 0; }, 5000);
    EXPECT_NE(later, nullptr) << "the break's count-down stands still";
    EXPECT_EQ(BreakAgainstGolden(first, "break_window.png", {countDown, tip}), 0);
    FreeImage_Unload(first);
    if (later) FreeImage_Unload(later);

    // The report button on the table's tool bar: the cost question over the break, yes.
    FIBITMAP* beforeReport = play.BreakShot([](FIBITMAP*) { return true; });
    ASSERT_NE(beforeReport, nullptr);
    ASSERT_EQ(play.Click(826 + 140 + 20, 546 + 8 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 24, 1, 5000)) << "the report button asked nothing";
    ASSERT_EQ(play.Rest(), 0);
    const BreakBox question{30, 34, 260, 24};  // the question's line, at the break's place
    FIBITMAP* asked1500 = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, question) > 50; }, 10000);
    ASSERT_NE(asked1500, nullptr) << "no report question";
    FreeImage_Unload(asked1500);
    ASSERT_EQ(play.Click(352 + 70 + 20, 284 + 118 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 23, 1, 5000)) << "yes sent no report";
    // The round is over: its record is written at once and the uploader takes it to the server.
    const fs::path records = fs::path(s.GameFolder()) / "fupantmp";
    std::string name;
    qxtest::SleepUntil([&] {
        for (const auto& e : fs::directory_iterator(stored))
            if (e.path().extension() == ".qmr") name = e.path().filename().string();
        return !name.empty();
    }, std::chrono::milliseconds(10), qxtest::kStartBound);
    ASSERT_FALSE(name.empty()) << "no record uploaded";
    EXPECT_EQ(name.rfind("500_42_", 0), 0u) << name;
    EXPECT_EQ(BreakFileBytes(stored / name), BreakFileBytes(records / name));
    EXPECT_NE(BreakFileBytes(stored / name).find("\r\n10$" + name + ".tmplog\r\n"), std::string::npos);
    // "举报成功！" in the message box; its OK closes it (the top-up below is clicked where it
    // lay).
    const BreakBox message{30, 55, 260, 30};
    FIBITMAP* done = play.BreakShot([&](FIBITMAP* now) { return BreakChangedIn(beforeReport, now, message) > 100; }, 10000);
    FreeImage_Unload(beforeReport);
    ASSERT_NE(done, nullptr) << "no message after the report";
    FreeImage_Unload(done);
    ASSERT_EQ(play.Click(352 + 140 + 20, 284 + 120 + 10), 0);
    upload.Stop();
    fs::remove_all(stored);

    // Top-up (button 4): the window with "补仓" and the purse as the most; plus brings 10000,
    // OK sends (1,19) and closes it; the peer adds it to the own seat's coins (1,13), which the
    // own panel shows.
    const BreakBox ownCoins{60, 642, 110, 22};
    qxtest::OwnedShot coinsBefore(play.ShotOf(ownCoins, [](FIBITMAP*) { return true; }));
    ASSERT_TRUE(coinsBefore);
    ASSERT_EQ(play.Click(kBreakX + 194 + 20, kBreakY + 134 + 10), 0);
    ASSERT_EQ(play.Rest(), 0);
    const BreakBox most{136, 90, 120, 18};
    // Left out: the pointer, which may or may not be drawn yet where it clicked (the whole arrow,
    // 34 pixels wide from the click), and the band where the break's random tip shows through.
    const BreakBox pointer{190, 126, 64, 44}, tipBehind{0, 34, 320, 17};
    FIBITMAP* topUp = play.BreakShot([&](FIBITMAP* now) {
        return BreakBrightPixels(now, most) > 10 && BreakFits(BreakAgainstGolden(now, "break_top_up.png", {pointer, tipBehind}));
    }, 10000);
    ASSERT_NE(topUp, nullptr) << "no top-up window as break_top_up.png shows it";
    EXPECT_TRUE(BreakFits(BreakAgainstGolden(topUp, "break_top_up.png", {pointer, tipBehind})));
    FreeImage_Unload(topUp);
    ASSERT_EQ(play.Click(kBreakX + 240 + 10, kBreakY + 50 + 10), 0);
    ASSERT_EQ(play.Click(kBreakX + 70 + 20, kBreakY + 130 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 19, 1, 5000)) << "the top-up sent nothing";
    std::string fill;
    for (const GamePeerEntry& e : server.Log())
        if (!e.sent && e.big == 1 && e.small == 19) fill = e.body;
    EXPECT_EQ(fill, std::string("\x01\x10\x27\0\0\0\0\0\0", 9)) << "not kind 1 with 10000";
    ASSERT_TRUE(server.WaitFor(true, 1, 13, 1, 5000)) << "the top-up moved no coins";
    qxtest::OwnedShot coinsAfter(play.ShotOf(ownCoins, [&](FIBITMAP* now) { return BreakChangedIn(coinsBefore.get(), now, {0, 0, 110, 22}) > 20; }, 10000));
    EXPECT_TRUE(coinsAfter) << "the own panel's coins did not change";
    // Cash-out (button 5): the same window with "提现"; the most, what lies above the room's
    // carry threshold (1000); closed.
    ASSERT_EQ(play.Rest(), 0);
    FIBITMAP* closed = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, most) == 0; }, 10000);
    ASSERT_NE(closed, nullptr) << "the top-up window stayed";
    FreeImage_Unload(closed);
    ASSERT_EQ(play.Click(kBreakX + 254 + 20, kBreakY + 134 + 10), 0);
    ASSERT_EQ(play.Rest(), 0);
    FIBITMAP* cash = play.BreakShot([&](FIBITMAP* now) {
        return BreakBrightPixels(now, most) > 5 && BreakFits(BreakAgainstGolden(now, "break_cash_out.png", {{250, 126, 70, 44}, tipBehind}));
    }, 10000);
    ASSERT_NE(cash, nullptr) << "no cash-out window as break_cash_out.png shows it";
    EXPECT_TRUE(BreakFits(BreakAgainstGolden(cash, "break_cash_out.png", {{250, 126, 70, 44}, tipBehind})));
    FreeImage_Unload(cash);
    ASSERT_EQ(play.Click(kBreakX + 210 + 20, kBreakY + 130 + 10), 0);

    // Continue (button 1): the ready request, and the next round dealt.
    ASSERT_EQ(play.Click(kBreakX + 14 + 20, kBreakY + 134 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 3, 1, 5000)) << "continue sent no ready request";
    EXPECT_TRUE(server.WaitFor(true, 8, 1, 6, 10000)) << "no next deal";
}

// The cigarette shop opened from the main bar's "买烟" over the break window comes in front of
// it: its 购买 sends the purchase and closes it; opened again, its 关闭 closes it. The bag opened
// over it comes in front too and closes. The break window stays, counting down, and its continue
// then sends the ready request.
TEST(TolmarBetweenRounds, TheShopAndTheBagOpenedOverTheBreakWindowComeInFrontAndClose) {
    std::atomic<int64_t> gameClock{0};
    GamePeer server;
    TolmarSession s;
    std::optional<BreakTable> table;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDealtTable(server, gameClock, s, 90, false, table, wx, wy));
    BreakTable& play = *table;
    ASSERT_NO_FATAL_FAILURE(PlayOutToTheBreak(server, play, gameClock));
    const BreakBox countDown{30, 16, 260, 18};
    qxtest::OwnedShot shown(play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, countDown) > 20; }));
    ASSERT_TRUE(shown) << "no break window";
    // The shop lies over the break window's upper part; its total "100金" in its own colour, over
    // the break window's figures, tells it is drawn in front.
    const BreakBox total{kShopLeft - kBreakX + 120, kShopTop - kBreakY + 76, 120, 18};
    auto shopInFront = [&](FIBITMAP* now) {
        qxtest::OwnedShot part(FreeImage_Copy(now, total.x, total.y, total.x + total.w, total.y + total.h));
        return qxtest::FindColour(part.get(), {0xFFE0A0}).count > 20;
    };
    auto shopGone = [&](FIBITMAP* now) { return !shopInFront(now); };
    auto openShop = [&] {
        ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s, wx + 945, wy + 505));
        ASSERT_EQ(play.Rest(), 0);
        qxtest::OwnedShot open(play.BreakShot(shopInFront, 10000));
        ASSERT_TRUE(open) << "the shop is not in front of the break window";
    };
    ASSERT_NO_FATAL_FAILURE(openShop());
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s, wx + kShopLeft + 70 + 19, wy + kShopTop + 134 + 7));  // 购买
    ASSERT_TRUE(server.WaitFor(false, 3, 3, 1, 10000)) << "the shop's 购买 sent no purchase";
    ASSERT_EQ(play.Rest(), 0);
    qxtest::OwnedShot bought(play.BreakShot(shopGone, 10000));
    ASSERT_TRUE(bought) << "the shop stayed after the purchase";
    ASSERT_NO_FATAL_FAILURE(openShop());
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s, wx + kShopLeft + 210 + 19, wy + kShopTop + 134 + 7));  // 关闭
    ASSERT_EQ(play.Rest(), 0);
    qxtest::OwnedShot closed(
        play.BreakShot([&](FIBITMAP* now) { return shopGone(now) && BreakBrightPixels(now, countDown) > 20; }, 10000));
    ASSERT_TRUE(closed) << "the shop's 关闭 left it open, or the break window went with it";
    // The bag, taller than the break window, dims its count-down "01:30" (the middle of its
    // label, clear of the bag's cigarettes); its 关闭, over the break window, closes it.
    const BreakBox figures{120, 16, 80, 18};
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s, wx + 987, wy + 505));
    ASSERT_EQ(play.Rest(), 0);
    qxtest::OwnedShot covered(play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, figures) == 0; }, 10000));
    ASSERT_TRUE(covered) << "the bag is not in front of the break window";
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s, wx + 362 + 230 + 19, wy + 120 + 254 + 7));
    ASSERT_EQ(play.Rest(), 0);
    qxtest::OwnedShot uncovered(play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, figures) > 20; }, 10000));
    ASSERT_TRUE(uncovered) << "the bag's 关闭 left it open";
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s, wx + kBreakX + 14 + 20, wy + kBreakY + 134 + 10));  // 继续
    EXPECT_TRUE(server.WaitFor(false, 1, 3, 1, 10000)) << "the break window's continue sent no ready request";
}

// The points room 201 of the sample room list (relation id 21) links to the sample gold room 101
// (its `grid`). Its game server (the peer, whose break waits for the ready request) plays a round
// out, and the break window offers the jump: the user's 50000 gold lies above the gold room's
// threshold of 1000. `platformArgs` say how the platform client answers the jump.
class JumpFromThePointsRoom : public ::testing::Test {
protected:
    void ToTheBreak(const std::vector<std::string>& platformArgs) {
        ASSERT_TRUE(qxtest::StartGamePeerInRoom(points, 7, 2, 201, [this] { return gameClock.load(); }));
        points.WithTable([](GameTable& t) {
            GameTableOptions o = t.Options();
            o.breakWaitsForReady = true;
            o.breakSeconds = 90;
            t.SetOptions(o);
        });
        ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
        ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForRoom(points.Port(), 201, 21, "\u79ef\u5206\u573a", "\u79ef\u5206\u4e00\u533a"),
                                        platformArgs))
            << s.Error();
        const auto table = s.WaitWindow(1024, 728);
        ASSERT_TRUE(table) << "no table window";
        play.emplace(s, table->x, table->y);
        ASSERT_EQ(play->Rest(), 0);
        ASSERT_TRUE(points.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
        ASSERT_NO_FATAL_FAILURE(PlayOutToTheBreak(points, *play, gameClock));
        // The offer "积分场打累了？" "去金币场试试" and the jump button; no top-up, no cash-out.
        const BreakBox countDown{30, 16, 260, 18}, tip{0, 44, 320, 44}, offer{30, 96, 260, 18};
        qxtest::OwnedShot offered(play->BreakShot([&](FIBITMAP* now) {
            return BreakBrightPixels(now, countDown) > 20 && BreakBrightPixels(now, offer) > 50 &&
                   BreakAgainstGolden(now, "break_jump_offered.png", {countDown, tip}) == 0;
        }));
        ASSERT_TRUE(offered) << "no break window offering the jump as break_jump_offered.png shows it";
        EXPECT_EQ(BreakAgainstGolden(offered.get(), "break_jump_offered.png", {countDown, tip}), 0);
        qxtest::KeepSessionShot(offered.get(), "break_jump_offered.png");
    }
    int ClickJump() { return play->Click(kBreakX + 134 + 20, kBreakY + 134 + 10); }

    std::atomic<int64_t> gameClock{0};
    GamePeer points;
    TolmarSession s;
    std::optional<BreakTable> play;
};

// The jump taken: the leave (1,2) to the points room's server; the request (4,1) to the platform
// client naming the gold room (server room 101 = 0x65, relation id 11), answered (4,1) with the
// gold room's server; the gold room's description loaded and its windows built; the login (1,1)
// for room 101 there, answered 0, and the gold room's question of the coins to carry (1000, the
// room's threshold), which only the gold room's windows hold.
TEST_F(JumpFromThePointsRoom, TheJumpLogsInToTheLinkedGoldRoom) {
    GamePeer gold;
    ASSERT_TRUE(qxtest::StartGamePeerInRoom(gold, 7, 1, 101));
    gold.SetAcceptCode(0);
    ASSERT_NO_FATAL_FAILURE(ToTheBreak({"--jump-to", "127.0.0.1:" + std::to_string(gold.Port())}));
    ASSERT_EQ(ClickJump(), 0);
    ASSERT_EQ(play->Rest(), 0);
    ASSERT_TRUE(points.WaitFor(false, 1, 2, 1, 5000)) << "the jump did not leave the table";
    ASSERT_TRUE(gold.WaitFor(true, 1, 1, 1, 10000)) << "no login at the gold room's server";
    for (const GamePeerEntry& e : gold.Log()) {
        if (!e.sent && e.big == 1 && e.small == 1) {
            EXPECT_EQ(e.body.substr(36, 4), std::string("\x65\0\0\0", 4)) << "not room 101";
        }
    }
    EXPECT_EQ(gold.Logins(), 1);
    const std::string record = s.Record();
    EXPECT_NE(record.find(" 000400010FFF00120000000000650000000B\n"), std::string::npos) << record;
    // The answer: port (two bytes) and "127.0.0.1" from byte 12, 21 bytes in all.
    char answer[32];
    std::snprintf(answer, sizeof answer, " 000400010FFF00150000%04X", gold.Port());
    EXPECT_NE(record.find(std::string(answer) + "3132372E302E302E31\n"), std::string::npos) << record;

    // The question's amount box, white, where the break window had its count-down.
    const BreakBox carryPlace{352, 249, 320, 230}, amountBox{140, 48, 88, 16}, countDown{286, 80, 30, 18};
    // Left out: its count-down and the game's pointer, which the rebuilt windows may draw where
    // the jump was clicked.
    qxtest::OwnedShot carry(play->ShotOf(carryPlace, [&](FIBITMAP* now) {
        return BreakBrightPixels(now, amountBox, 240) > 900 &&
               BreakAgainstGolden(now, "jump_gold_room_carry.png", {countDown, {140, 160, 60, 60}}) == 0;
    }, 10000));
    ASSERT_TRUE(carry) << "no question of the coins to carry as jump_gold_room_carry.png shows it";
    qxtest::KeepSessionShot(carry.get(), "jump_gold_room_carry.png");
    EXPECT_EQ(BreakAgainstGolden(carry.get(), "jump_gold_room_carry.png", {countDown, {140, 160, 60, 60}}), 0);
}

// No answer: "跳转失败，请退出游戏重新选择房间" in the game message box more than 5000 ms after the
// click; its OK leaves the game.
TEST_F(JumpFromThePointsRoom, AnUnansweredJumpFailsAfterFiveSecondsAndItsOkLeaves) {
    ASSERT_NO_FATAL_FAILURE(ToTheBreak({}));
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_EQ(ClickJump(), 0);
    ASSERT_EQ(play->Rest(), 0);
    ASSERT_TRUE(points.WaitFor(false, 1, 2, 1, 5000)) << "the jump did not leave the table";
    // The break window goes at once (its count-down's place dark), the box comes in its place.
    const BreakBox countDown{30, 16, 260, 18}, boxPlace{352, 284, 320, 160}, boxText{30, 50, 260, 40};
    qxtest::OwnedShot gone(play->BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, countDown) == 0; }, 5000));
    ASSERT_TRUE(gone) << "the break window stayed";
    qxtest::OwnedShot box(play->ShotOf(boxPlace, [&](FIBITMAP* now) {
        return BreakBrightPixels(now, boxText) > 100 && BreakAgainstGolden(now, "jump_failed_box.png", {}) == 0;
    }, 15000));
    ASSERT_TRUE(box) << "no failure box as jump_failed_box.png shows it";
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
    EXPECT_GE(waited, 5000);
    qxtest::KeepSessionShot(box.get(), "jump_failed_box.png");
    EXPECT_EQ(BreakAgainstGolden(box.get(), "jump_failed_box.png", {}), 0);
    ASSERT_EQ(play->Click(352 + 140 + 20, 284 + 120 + 10), 0);
    EXPECT_TRUE(s.WaitEnd(120000)) << "the failure box's OK did not leave the game";
}

// A result closed by its continue stays closed when a jade effect ends after it. The round ends
// with no jade before its settlement, so the result panel shows at once; its continue asks for
// the break. The round's jade told after the result (a game server may tell it then, after a
// quick player's continue) falls over the break window and goes, and the closed panel does not
// come back, neither over the break nor, once the break has run out on the peer's clock, over
// the next round: there the calls and offers the own seat lets run out are answered no by the
// table, the play each own turn is to beat comes to rest in its place in the middle, and the own
// 出牌 plays the cards raised for it. (A jade told before the settlement keeps the panel hidden
// until its effect ends, and the panel then shown is built anew, without the mark.)
TEST(TolmarBetweenRounds, AResultClosedBeforeTheJadeEffectEndsStaysClosed) {
    using qxtest::FindColour;
    std::atomic<int64_t> gameClock{0};
    GamePeer server;
    constexpr int kBreakSeconds = 15;
    TolmarSession s;
    std::optional<BreakTable> table;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(OpenDealtTable(server, gameClock, s, kBreakSeconds, true, table, wx, wy));
    BreakTable& play = *table;
    auto whole = [&](const std::function<bool(FIBITMAP*)>& done, int boundMs) {
        return qxtest::OwnedShot(s.WaitShot(wx, wy, 1024, 728, done, boundMs));
    };
    // The jade's greens (nothing else on the table has them); the two gold lines of the result
    // panel's top edge, above the places of the plays and the paths the played cards fly (a card
    // fading in passes through the greys of the panel's captions).
    const std::vector<uint32_t> jade = {0x20A060, 0x60E0A0}, panelEdge = {0xC69E4F, 0xEED68E};
    constexpr int kPanelX = 312, kPanelY = 190;
    auto colourIn = [](FIBITMAP* shot, int x, int y, int w, int h, const std::vector<uint32_t>& colours) {
        qxtest::OwnedShot part(FreeImage_Copy(shot, x, y, x + w, y + h));
        return FindColour(part.get(), colours).count;
    };
    auto panelShown = [&](FIBITMAP* shot) { return colourIn(shot, kPanelX + 18, kPanelY, 270, 4, panelEdge) > 300; };
    auto jadeShown = [&](FIBITMAP* shot) { return FindColour(shot, jade).count > 300; };

    // The round played out by the table; its result panel's continue asks for the break.
    ASSERT_NO_FATAL_FAILURE(PlayOutToTheBreak(server, play, gameClock));
    const BreakBox countDown{30, 16, 260, 18};
    qxtest::OwnedShot breakShown(play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, countDown) > 20; }));
    ASSERT_TRUE(breakShown) << "no break window";
    qxtest::OwnedShot closed = whole([&](FIBITMAP* now) { return !panelShown(now); }, 10000);
    ASSERT_TRUE(closed) << "the continue left the result panel";

    // The jade told after the result falls over the break window and goes; when it has gone
    // (three shots without it) the panel is still closed.
    server.Push({PeerAction::Send(2, 9, GameMessages::Numbers("1;2;1;4;", {0, 7}))});
    qxtest::OwnedShot late = whole(jadeShown, 60000);
    ASSERT_TRUE(late) << "the jade told over the break did not show";
    qxtest::KeepShot(late.get(), "closed_result_late_jade.png");
    bool cameBack = false;
    auto noJade = qxtest::NoSpot(jade, 20);
    qxtest::OwnedShot gone = whole([&](FIBITMAP* now) {
        const bool done = noJade(now);
        cameBack = cameBack || (FindColour(now, jade).count <= 20 && panelShown(now));
        return done;
    }, 60000);
    ASSERT_TRUE(gone) << "the jade stayed";
    qxtest::KeepShot(gone.get(), "closed_result_after_late_jade.png");
    EXPECT_FALSE(cameBack) << "the closed result panel came back when the jade effect ended";

    // The next round: the break runs out on the peer's clock (the table then waits for the seat's
    // ready request), the break window's 继续 sends it and the table deals. The own seat's calls
    // and offers run out and are answered no; its plays are made by hand.
    server.WithTable([](GameTable& t) {
        GameTableOptions o = t.Options();
        o.trusteeOnAnyTimeOut = false;
        t.SetOptions(o);
    });
    const size_t roundStart = server.Log().size();
    int deals = 0;
    for (const GamePeerEntry& e : server.Log()) deals += e.sent && e.big == 8 && e.small == 1;
    const size_t readies = qxtest::SentByClient(server.Log(), 0, 1, 3);
    gameClock += (kBreakSeconds + 1) * 1000;
    ASSERT_TRUE(server.WaitLog([&](const std::vector<GamePeerEntry>& log) {
        for (size_t i = roundStart; i < log.size(); ++i)
            if (log[i].sent && log[i].big == 1 && log[i].small == 11 && log[i].body == std::string(4, '\0')) return true;
        return false;
    }, 20000)) << "the break did not run out";
    ASSERT_EQ(play.Click(kBreakX + 14 + 20, kBreakY + 134 + 10), 0);
    ASSERT_TRUE(server.WaitLog([&](const std::vector<GamePeerEntry>& log) {
        return qxtest::SentByClient(log, 0, 1, 3) > readies;
    }, 10000)) << "the break window's continue sent no ready request";
    ASSERT_TRUE(server.WaitFor(true, 8, 1, deals + 3, 20000)) << "no next deal after the break";
    // The own seventeen cards drawn (the first of them left of the cards the last round left in
    // the hand's place) and at rest; the calls then begin on the peer's clock.
    constexpr int kHandX = 200, kHandY = 540, kHandW = 760, kHandH = 40;
    qxtest::OwnedShot dealt(qxtest::SettledShotWhen(s, wx + 330, wy + 600, 460, 60, [](FIBITMAP* now) {
        qxtest::OwnedShot first(FreeImage_Copy(now, 4, 0, 24, 60));
        return qxtest::DrawnShot(first.get());
    }, 1000));
    ASSERT_TRUE(dealt) << "the next deal was not drawn";
    gameClock += 5000;
    constexpr int kOperateX = 362, kOperateY = 420;
    // Where a seat's play rests (1 right, 2 left), inside the result panel's place.
    const BreakBox playPlace[3] = {{}, {520, 274, 190, 96}, {314, 274, 180, 96}};
    const std::vector<uint32_t> playButton = {0x3060B0};
    size_t from = roundStart;
    bool beaten = false;
    for (int asks = 0; asks < 40 && !beaten; ++asks) {
        qxtest::OwnAsk ask;
        ASSERT_TRUE(qxtest::NextOwnAsk(server, from, ask, 20000)) << "the peer asked nothing of the own seat after entry " << from;
        ASSERT_FALSE(ask.over) << "the round ended before the own seat beat a play";
        if (ask.small != 5) {
            from = ask.next;
            gameClock += 20000;  // out of time: the table answers no for the seat
            continue;
        }
        // The play the own turn is to beat: the last of the others' plays before it.
        int lastSeat = -1;
        {
            const auto log = server.Log();
            for (size_t i = from; i + 1 < ask.next; ++i)
                if (log[i].sent && log[i].big == 8 && log[i].small == 6 && log[i].body.size() > 6 && log[i].body[6] != 0)
                    lastSeat = static_cast<uint8_t>(log[i].body[0]);
        }
        from = ask.next;
        // The own turn's play panel (its 出牌 button), then the play before it at rest in its place.
        qxtest::OwnedShot turn = whole([&](FIBITMAP* now) { return colourIn(now, 404, 445, 32, 14, playButton) > 200; }, 20000);
        if (!turn) {
            qxtest::OwnedShot last(s.Shot(wx, wy, 1024, 728));
            qxtest::Keep(last.get(), "closed_result_no_turn.png");
            FAIL() << "no play panel on the own turn" << (panelShown(last.get()) ? ": the result panel lies over it" : "");
        }
        qxtest::KeepShot(turn.get(), "closed_result_turn" + std::to_string(asks) + ".png");
        EXPECT_FALSE(panelShown(turn.get())) << "the result panel came back over the next round";
        // The own seat, never the landlord, always has a play to beat: the last play before the
        // turn, at rest in its place.
        ASSERT_EQ(ask.mode, 2);
        ASSERT_TRUE(lastSeat == 1 || lastSeat == 2) << "a turn to beat no play of the others";
        const BreakBox place = playPlace[lastSeat];
        qxtest::OwnedShot drawn = whole([&](FIBITMAP* now) { return BreakBrightPixels(now, place, 230) > 1000; }, 10000);
        if (!drawn) {
            qxtest::OwnedShot last(s.Shot(wx, wy, 1024, 728));
            qxtest::Keep(last.get(), "closed_result_play_not_drawn.png");
        }
        ASSERT_TRUE(drawn) << "seat " << lastSeat << "'s play before the own turn was not drawn";
        // The hand at rest before it is touched.
        qxtest::OwnedShot down(qxtest::SettledShotWhen(s, wx + kHandX, wy + kHandY, kHandW, kHandH, qxtest::DrawnShot, 600));
        ASSERT_TRUE(down) << "the hand did not come to rest";
        // The hint raises the lowest hand that beats the play, or passes when none does.
        const size_t sentBefore = qxtest::SentByClient(server.Log(), 0, 8, 6);
        ASSERT_EQ(play.Click(kOperateX + 130 + 30, kOperateY + 22 + 12), 0);
        bool raised = false;
        qxtest::OwnedShot after(play.ShotOf({kHandX, kHandY, kHandW, kHandH}, [&](FIBITMAP* now) {
            raised = BreakChangedIn(down.get(), now, {0, 0, kHandW, kHandH}) > 20;
            return raised || qxtest::SentByClient(server.Log(), 0, 8, 6) > sentBefore;
        }, 10000));
        ASSERT_TRUE(after) << "no card rose and nothing was played";
        ASSERT_EQ(play.Rest(), 0);
        if (!raised) continue;  // the hint passed
        // 出牌: the raised cards go to the peer, which takes them as the own seat's play.
        ASSERT_EQ(play.Click(kOperateX + 20 + 30, kOperateY + 22 + 12), 0);
        std::string sent;
        ASSERT_TRUE(server.WaitLog([&](const std::vector<GamePeerEntry>& log) {
            for (size_t i = 0, n = 0; i < log.size(); ++i)
                if (!log[i].sent && log[i].big == 8 && log[i].small == 6 && ++n > sentBefore) sent = log[i].body;
            return !sent.empty();
        }, 10000)) << "出牌 sent no play";
        ASSERT_EQ(play.Rest(), 0);
        ASSERT_GT(sent.size(), 5u);
        const int count = static_cast<uint8_t>(sent[5]);
        ASSERT_GT(count, 0) << "出牌 sent a pass for the raised cards";
        ASSERT_TRUE(server.WaitLog([&](const std::vector<GamePeerEntry>& log) {
            for (size_t i = from; i < log.size(); ++i)
                if (log[i].sent && log[i].big == 8 && log[i].small == 6 && log[i].body.size() > 6 && log[i].body[0] == 0 &&
                    static_cast<uint8_t>(log[i].body[6]) == count)
                    return true;
            return false;
        }, 10000)) << "the peer did not take the own play";
        beaten = true;
    }
    ASSERT_TRUE(beaten) << "no own turn beat a play";
}

}  // namespace
