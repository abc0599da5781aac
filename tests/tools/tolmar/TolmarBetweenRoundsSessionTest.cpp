// Between rounds as a user meets them, against the game-server peer (qx-gamepeer's class, a fixed
// seed) whose break waits for the ready request: the round plays itself out (the own call runs
// out on the peer's clock and the table plays the seat), the result panel's continue asks for the
// break, and the break window shows its count-down and a tip; cash-out from it sends the amount,
// and its continue sends the ready request, after which the next round is dealt. The round is
// reported from the break: the cost question, yes, "举报成功！", and the round's record goes up
// through the platform folder's uploader to the upload peer, which stores it byte for byte.
// X input alone; the test waits on the peers and on what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/Process.h"
#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/httppeer/HttpPeer.h"

namespace {

using qxtest::TolmarSession;

// The break window and the top-up and cash-out window share one place on the table.
constexpr int kBreakX = 352, kBreakY = 279, kBreakW = 320, kBreakH = 170;

struct BreakBox {
    int x, y, w, h;
};

bool BreakInBoxes(int x, int y, const std::vector<BreakBox>& boxes) {
    for (const BreakBox& b : boxes)
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
    return false;
}

// Pixels of the shot brighter than the dark table and window fill inside the box: drawn text.
int BreakBrightPixels(FIBITMAP* shot, const BreakBox& b) {
    const int h = static_cast<int>(FreeImage_GetHeight(shot));
    int n = 0;
    for (int y = b.y; y < b.y + b.h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(shot, h - 1 - y);
        for (int x = b.x; x < b.x + b.w; ++x)
            if (row[3 * x] + row[3 * x + 1] + row[3 * x + 2] > 3 * 160) ++n;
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

// The windows between rounds are translucent: what the table shows behind them (the last
// round's texts, the break's random tip behind the top-up window) comes through dimmed. Only the
// windows' own bright drawing (frame, texts, buttons, the amount box) is compared.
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
        return s_.WaitShot(wx_ + kBreakX, wy_ + kBreakY, kBreakW, kBreakH, done, boundMs);
    }

private:
    TolmarSession& s_;
    int wx_, wy_;
};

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
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7, [&gameClock] { return gameClock.load(); }));
    server.WithTable([](GameTable& t) {
        GameTableOptions o = t.Options();
        o.breakWaitsForReady = true;
        o.breakSeconds = 90;
        t.SetOptions(o);
    });
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    // The platform client tells the purse: 100000 gold, what a top-up can bring at most.
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()), {"--send", "1,1,00000000000186A0"})) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    BreakTable play(s, table->x, table->y);
    ASSERT_EQ(play.Rest(), 0);
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    // Reports are on, the record names counting from 500; the cost is 1500 and reports succeed.
    server.On(1, 24, {PeerAction::SendFields(1, 24, "1;1;1;8;8;x;", {"0", "1500", ""})});
    server.On(1, 23, {PeerAction::SendFields(1, 23, "1;1;8;x;", {"0", ""})});
    server.Push({PeerAction::SendFields(1, 25, "1;1;1;4;", {"1", "500"})});
    ASSERT_TRUE(server.WaitFor(true, 1, 25, 1, 5000));
    // The calls begin with the own seat; its time then runs out on the peer's clock and the table
    // plays the seat in trusteeship beside the robots to the round's end.
    gameClock = 5000;
    ASSERT_TRUE(server.WaitFor(true, 8, 2, 1, 10000)) << "no call asked";
    gameClock = 100000;
    ASSERT_TRUE(server.WaitFor(true, 8, 7, 1, 30000)) << "the round did not end";
    // The result panel's continue asks for the break (clicked again until the panel took it: it
    // slides in).
    bool asked = false;
    for (int i = 0; i < 20 && !asked; ++i) {
        ASSERT_EQ(play.Click(312 + 181 + 30, 190 + 252 + 12), 0);
        asked = server.WaitFor(false, 1, 11, 1, 1000);
    }
    ASSERT_TRUE(asked) << "the result panel's continue sent no break request";
    ASSERT_TRUE(server.WaitFor(true, 1, 11, 1, 5000));
    ASSERT_EQ(play.Rest(), 0);
    // The break window: "01:30" counting down in its label 1, a tip in label 2 (one of the tip
    // file's, drawn at random; the window lets the table's texts behind it show through there).
    const BreakBox countDown{30, 16, 260, 18}, tip{0, 44, 320, 44};
    FIBITMAP* first = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, countDown) > 20 && BreakBrightPixels(now, tip) > 20; });
    ASSERT_NE(first, nullptr) << "no break window with its count-down and tip";
    FIBITMAP* later = play.BreakShot([&](FIBITMAP* now) { return BreakChangedIn(first, now, countDown) > 0; }, 5000);
    EXPECT_NE(later, nullptr) << "the break's count-down stands still";
    EXPECT_EQ(BreakAgainstGolden(first, "break_window.png", {countDown, tip}), 0);
    FreeImage_Unload(first);
    if (later) FreeImage_Unload(later);

    // The report button on the table's tool bar: the cost question over the break, yes.
    FIBITMAP* beforeReport = play.BreakShot([](FIBITMAP*) { return true; });
    ASSERT_NE(beforeReport, nullptr);
    ASSERT_EQ(play.Click(790 + 162 + 20, 432 + 8 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 24, 1, 5000)) << "the report button asked nothing";
    ASSERT_EQ(play.Rest(), 0);
    const BreakBox question{30, 34, 260, 24};  // the question's line, at the break's place
    FIBITMAP* asked1500 = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, question) > 50; }, 10000);
    ASSERT_NE(asked1500, nullptr) << "no report question";
    FreeImage_Unload(asked1500);
    ASSERT_EQ(play.Click(352 + 70 + 20, 284 + 118 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 23, 1, 5000)) << "yes sent no report";
    // The round is over: its record is written at once and the uploader takes it to the server.
    const fs::path records = fs::path(QX_INSTALL_DIR) / "games" / "tolmar" / "fupantmp";
    std::string name;
    for (int i = 0; i < 1000 && name.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(stored))
            if (e.path().extension() == ".qmr") name = e.path().filename().string();
        if (name.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
    // OK sends (1,19) and closes it.
    ASSERT_EQ(play.Click(kBreakX + 194 + 20, kBreakY + 134 + 10), 0);
    ASSERT_EQ(play.Rest(), 0);
    const BreakBox most{136, 90, 120, 18};
    FIBITMAP* topUp = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, most) > 10; }, 10000);
    ASSERT_NE(topUp, nullptr) << "no top-up window";
    // Left out: the pointer, which may still be drawn where it clicked, and the band where the
    // break's random tip shows through.
    const BreakBox tipBehind{0, 34, 320, 17};
    EXPECT_TRUE(BreakFits(BreakAgainstGolden(topUp, "break_top_up.png", {{190, 126, 50, 44}, tipBehind})));
    FreeImage_Unload(topUp);
    ASSERT_EQ(play.Click(kBreakX + 240 + 10, kBreakY + 50 + 10), 0);
    ASSERT_EQ(play.Click(kBreakX + 70 + 20, kBreakY + 130 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 19, 1, 5000)) << "the top-up sent nothing";
    EXPECT_EQ(server.Log().back().body, std::string("\x01\x10\x27\0\0\0\0\0\0", 9)) << "not kind 1 with 10000";
    // Cash-out (button 5): the same window with "提现"; nothing to take above the room's carry
    // threshold; closed.
    ASSERT_EQ(play.Rest(), 0);
    FIBITMAP* closed = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, most) == 0; }, 10000);
    ASSERT_NE(closed, nullptr) << "the top-up window stayed";
    FreeImage_Unload(closed);
    ASSERT_EQ(play.Click(kBreakX + 254 + 20, kBreakY + 134 + 10), 0);
    ASSERT_EQ(play.Rest(), 0);
    FIBITMAP* cash = play.BreakShot([&](FIBITMAP* now) { return BreakBrightPixels(now, most) > 5; }, 10000);
    ASSERT_NE(cash, nullptr) << "no cash-out window";
    EXPECT_TRUE(BreakFits(BreakAgainstGolden(cash, "break_cash_out.png", {{250, 126, 70, 44}, tipBehind})));
    FreeImage_Unload(cash);
    ASSERT_EQ(play.Click(kBreakX + 210 + 20, kBreakY + 130 + 10), 0);

    // Continue (button 1): the ready request, and the next round dealt.
    ASSERT_EQ(play.Click(kBreakX + 14 + 20, kBreakY + 134 + 10), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 3, 1, 5000)) << "continue sent no ready request";
    EXPECT_TRUE(server.WaitFor(true, 8, 1, 6, 10000)) << "no next deal";
}

}  // namespace
