// tolmar cut off from the game server (qx-gamepeer's class) in each phase of a round and brought
// back: the peer keeps the round, the program reconnects and logs in with the flag 1, the peer
// answers with the restore of the phase, and the table shows again what it showed before the
// cut (the own hand, the piles, the last play, the labels and marks, the bottom cards, the own
// bar with its hints). An answer the own seat still owed is refused at once. A login refused for
// a stale token waits for the platform client's newer one (qx-fakeplatform sends it) and the next
// login carries it. The peer's clock is the test's: robots act at once, the own seat never runs
// out of time, and every wait is on the peer's log or on what the display shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

using qxtest::TolmarSession;

std::atomic<int64_t> g_reconNow{0};

struct ReconBox {
    int x, y, w, h;
};

constexpr int kReconRestX = 700, kReconRestY = 330;

// What the table animates on its own: the game cursor, the turn arrows, the timers and the call
// window's count-down bar.
const std::vector<ReconBox> kReconMoving = {{kReconRestX - 4, kReconRestY - 4, 44, 44}, {210, 598, 24, 28}, {186, 336, 24, 28},
                                            {986, 336, 24, 28}, {940, 402, 50, 28}, {140, 402, 50, 28}, {186, 402, 24, 28},
                                            {986, 402, 24, 28}, {150, 668, 84, 28}, {330, 464, 364, 12}};
// The own hand, the two piles with the seat panels over them, the small bottom cards at the top.
const ReconBox kReconHand{300, 540, 520, 130}, kReconLeftPile{0, 190, 200, 140}, kReconRightPile{824, 190, 200, 140},
    kReconBottom{424, 36, 176, 28};

// The table's moving boxes as a mask, a byte a pixel, rows from the top: made once, since the
// waits ask it of every pixel of every shot.
constexpr int kReconW = 1024, kReconH = 728;
const uint8_t* ReconMovingMask() {
    static const std::vector<uint8_t> mask = [] {
        std::vector<uint8_t> m(static_cast<size_t>(kReconW) * kReconH, 0);
        for (const ReconBox& b : kReconMoving)
            for (int row = std::max(b.y, 0); row < std::min(b.y + b.h, kReconH); ++row)
                for (int col = std::max(b.x, 0); col < std::min(b.x + b.w, kReconW); ++col) m[static_cast<size_t>(row) * kReconW + col] = 1;
        return m;
    }();
    return mask.data();
}

bool ReconOmitted(int x, int y) {
    if (x < 0 || y < 0 || x >= kReconW || y >= kReconH) return false;
    return ReconMovingMask()[static_cast<size_t>(y) * kReconW + x] != 0;
}

// Pixels of `box` that differ between two window shots, the moving boxes left out.
int ReconDiffering(FIBITMAP* a, FIBITMAP* b, ReconBox box) {
    const int h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = box.x; x < box.x + box.w; ++x) {
            if (ReconOmitted(x, y)) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[3 * x + c] - pb[3 * x + c]) > 2) {
                    ++n;
                    break;
                }
        }
    }
    return n;
}

bool ReconDrawn(FIBITMAP* shot) { return qxtest::DrawnShot(shot); }

// `shared`: another test's golden picture, compared and never rewritten here.
int ReconAgainstGolden(FIBITMAP* shot, const std::string& name, bool shared = false) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (shared && toolkit::test::UpdatingGolden()) return 0;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    t.skip = [](int x, int y, const BYTE*) { return ReconOmitted(x, y); };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

// The table window unchanged, moving boxes left out, over shots spanning `stillMs`. With
// `golden`, the window showing that picture all that time (a busy client draws a change in steps,
// each of which may stand still a while); null, with the test failed and the last look's
// difference told, when it never does.
FIBITMAP* ReconStill(TolmarSession& s, int wx, int wy, int stillMs = 1500, const std::string& golden = "", bool shared = false) {
    FIBITMAP* last = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* shot = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        if (!last || ReconDiffering(last, now, {0, 0, 1024, 728}) != 0 || !ReconDrawn(now) ||
            (!golden.empty() && ReconAgainstGolden(now, golden, shared) != 0)) {
            if (last) FreeImage_Unload(last);
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(stillMs);
    }, 120000);  // a loaded machine takes seconds a shot
    if (last) FreeImage_Unload(last);
    if (!shot && !golden.empty()) {
        FIBITMAP* look = s.Shot(wx, wy, 1024, 728);
        ADD_FAILURE() << golden << ": " << ReconAgainstGolden(look, golden, shared) << " pixels differ";
        FreeImage_Unload(look);
    }
    return shot;
}


size_t ReconCount(const std::vector<GamePeerEntry>& log, const std::string& prefix) {
    size_t n = 0;
    for (const auto& e : log) n += e.Line().rfind(prefix, 0) == 0;
    return n;
}

// Whether the log, from entry `from` on, holds a line starting with each prefix, in that order.
bool ReconInOrder(const std::vector<GamePeerEntry>& log, size_t from, const std::vector<std::string>& prefixes) {
    size_t want = 0;
    for (size_t i = from; i < log.size() && want < prefixes.size(); ++i)
        if (log[i].Line().rfind(prefixes[want], 0) == 0) ++want;
    return want == prefixes.size();
}

// A reconnect login: (1,1) whose last byte, the flag, is 1.
bool ReconIsRelogin(const GamePeerEntry& e) { return !e.sent && e.big == 1 && e.small == 1 && !e.body.empty() && e.body.back() == 1; }

std::string ReconHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

class TolmarReconnect : public ::testing::Test {
protected:
    void SetUp() override {
        g_reconNow = 0;
        inbox_ = std::filesystem::temp_directory_path().string() + "/tolmar-reconnect-" + std::to_string(getpid()) + ".inbox";
        std::ofstream(inbox_, std::ios::trunc).close();
        // The sessions' account in a gold room dealt from seed 7; the calls begin with the own
        // seat 5 s after the deal, robots answer 1 s after their turn, all on the test's clock.
        GameTableOptions o;
        o.seed = 7;
        o.roomType = 1;
        o.userId = 42;
        o.nickname = "player1";
        o.firstCaller = 0;
        o.dealMs = 5000;
        o.robotDelayMs = 1000;
        // The own countdowns run on the program's own clock: long enough that a slow machine's
        // waits between the steps never let one run out.
        o.callSeconds = o.answerSeconds = o.stepSeconds = o.reserveSeconds = 200;
        server_.SetOptions(o);
        server_.SetAcceptCode(7);
        server_.SetReconnectCode(7);  // the place held: no carried coins asked for again
        server_.SetAccount(42, "tok3n", 101);
        server_.SetClock([] { return g_reconNow.load(); });
        server_.ResendOne(8, 1, 3);  // the last seat's cards sent twice
        // The stake the login bets stays unanswered: a lit cigarette's animation would keep the
        // table from ever resting.
        server_.On(3, 2, {});
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(s_.StartDisplay(1280, 1024)) << s_.Error();
        ASSERT_TRUE(s_.StartWithPlatform(qxtest::LineForGameServer(server_.Port()), {"--inbox", inbox_})) << s_.Error();
        const auto table = s_.WaitWindow(1024, 728);
        ASSERT_TRUE(table) << "no table window";
        wx_ = table->x;
        wy_ = table->y;
        ASSERT_EQ(s_.Xdotool({"mousemove", std::to_string(wx_ + kReconRestX), std::to_string(wy_ + kReconRestY)}), 0);
        ASSERT_TRUE(server_.WaitFor(false, 1, 1, 1, 30000)) << "no login";
    }
    void TearDown() override {
        server_.Stop();
        std::remove(inbox_.c_str());
    }
    // The connection cut by the peer; then the reconnect login with the flag 1 and the restore,
    // and `after` (the refusal owed) in that order. The login's index in the log.
    size_t CutAndRestore(const std::vector<std::string>& after = {}) {
        const size_t from = server_.Log().size();
        server_.Push({PeerAction::Close()});
        std::vector<std::string> order = {"recv 1,1", "sent 1,1", "sent 8,13"};
        order.insert(order.end(), after.begin(), after.end());
        // Bounded for a loaded machine: the client sees the cut, waits before it tries again and
        // logs in anew, each step at its own slowed frames.
        const bool back = server_.WaitLog(
            [&](const std::vector<GamePeerEntry>& log) { return ReconInOrder(log, from, order); }, 90000);
        EXPECT_TRUE(back) << "no reconnect with the restore after entry " << from;
        const auto log = server_.Log();
        for (size_t i = from; i < log.size(); ++i)
            if (!log[i].sent && log[i].big == 1 && log[i].small == 1) {
                EXPECT_TRUE(ReconIsRelogin(log[i])) << log[i].Line();
                return i;
            }
        return from;
    }
    // The test's clock moved on a second at a time, each robot answering in turn, until the
    // log holds one more line starting with `line` than `seen` counted.
    bool AdvanceUntil(const std::string& line, size_t seen) {
        for (int i = 0; i < 40; ++i) {
            if (ReconCount(server_.Log(), line) > seen) return true;
            const size_t size = server_.Log().size();
            g_reconNow += 1000;
            server_.WaitLog([&](const auto& log) { return log.size() > size || ReconCount(log, line) > seen; }, 3000);
        }
        return ReconCount(server_.Log(), line) > seen;
    }
    // The table before a cut and after the restore: the hand and the piles with their panels
    // match (and the small bottom cards where the restore shows them, the whole table in the
    // play); the restored table matches its golden picture.
    void ExpectRestored(FIBITMAP* before, const std::string& golden, bool piles, bool bottom, bool whole) {
        // Long enough for a chat bubble of the refusal to fade.
        FIBITMAP* after = ReconStill(s_, wx_, wy_, 3500, golden);
        ASSERT_NE(after, nullptr) << golden;
        EXPECT_EQ(ReconDiffering(before, after, kReconHand), 0) << golden;
        if (piles) {
            EXPECT_EQ(ReconDiffering(before, after, kReconLeftPile), 0) << golden;
            EXPECT_EQ(ReconDiffering(before, after, kReconRightPile), 0) << golden;
        }
        if (bottom) {
            EXPECT_EQ(ReconDiffering(before, after, kReconBottom), 0) << golden;
        }
        if (whole) {
            // All but the right seat's play and the message log: the restore carries the last play
            // only, and the log keeps its lines and gains the reconnect's.
            int differing = 0;
            for (const ReconBox& b : {ReconBox{0, 0, 1024, 262}, ReconBox{0, 262, 615, 112}, ReconBox{710, 262, 314, 112},
                                      ReconBox{0, 374, 1024, 354}})
                differing += ReconDiffering(before, after, b);
            differing -= ReconDiffering(before, after, ReconBox{6, 330, 210, 204});
            EXPECT_EQ(differing, 0) << golden;
        }
        if (std::getenv("QX_KEEP_SHOT")) {
            FreeImage_Save(FIF_PNG, before, (std::string(std::getenv("QX_KEEP_SHOT")) + "-before-" + golden).c_str(), 0);
            FreeImage_Save(FIF_PNG, after, (std::string(std::getenv("QX_KEEP_SHOT")) + "-after-" + golden).c_str(), 0);
        }
        FreeImage_Unload(after);
    }

    GamePeer server_;
    TolmarSession s_;
    std::string inbox_;
    int wx_ = 0, wy_ = 0;
};

// One round cut five times: in the deal, at the own call, the own loot offer, the own double
// offer and the own turn to play. The last seat's deal comes twice: its cards are laid again,
// not dealt again, and the table rests as after a single deal.
TEST_F(TolmarReconnect, CutInEachPhaseRestoresTheTable) {
    ASSERT_TRUE(server_.WaitFor(true, 8, 1, 3, 10000)) << "no deal";
    // After a refusal the next seat's turn shows on its panel; the small bottom cards come back
    // with the doubling restore (the looting one shows none).
    struct Step {
        const char* offer;    // the peer's line that opens the phase
        const char* refusal;  // the answer the restore owes at once
        const char* golden;
        bool bottom, whole;
    } steps[] = {{"sent 8,1 00", nullptr, "reconnect_deal.png", true, false},
                 {"sent 8,2 00", "recv 8,3 00", "reconnect_call.png", true, false},
                 {"sent 8,11 00", "recv 8,9 00", "reconnect_loot.png", false, false},
                 {"sent 8,12 00", "recv 8,10 00", "reconnect_double.png", false, false},
                 {"sent 8,5 00", nullptr, "reconnect_play.png", true, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.golden);
        ASSERT_TRUE(AdvanceUntil(step.offer, 0)) << "no " << step.offer;
        // Three seats' cards and the last seat's sent again; the peer may still be writing the last.
        server_.WaitLog([](const auto& log) { return ReconCount(log, "sent 8,1 ") >= 4; }, 10000);
        ASSERT_EQ(ReconCount(server_.Log(), "sent 8,1 "), 4u) << "dealt anew";
        // Still for longer than a seat's speech bubble lasts (at most 4 s), which no restore shows again.
        const bool firstDeal = step.refusal == nullptr && step.whole == false;
        FIBITMAP* before = ReconStill(s_, wx_, wy_, 4100, firstDeal ? "gamepeer_first_deal.png" : "", true);
        ASSERT_NE(before, nullptr);
        if (step.refusal)
            CutAndRestore({step.refusal});
        else
            CutAndRestore();
        ExpectRestored(before, step.golden, step.refusal == nullptr, step.bottom, step.whole);
        FreeImage_Unload(before);
    }

    // The restored bar plays: a hint raises the smallest card that beats, a right click on the
    // bare table plays it. Its echo comes twice; the second finds the card gone and leaves the
    // hand as the first left it.
    const size_t echoes = ReconCount(server_.Log(), "sent 8,6 ");
    server_.ResendOne(8, 6, static_cast<int>(echoes) + 1);
    // The right click follows once the hint has raised its card: a loaded client may take
    // longer than any fixed pause to answer the hint.
    FIBITMAP* lying = s_.Shot(wx_ + kReconHand.x, wy_ + kReconHand.y, kReconHand.w, kReconHand.h);
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s_, wx_ + 520, wy_ + 452));
    FIBITMAP* raised = s_.WaitShot(wx_ + kReconHand.x, wy_ + kReconHand.y, kReconHand.w, kReconHand.h,
                                   [lying](FIBITMAP* now) { return qxtest::Changed(lying, now); }, 60000);
    FreeImage_Unload(lying);
    ASSERT_NE(raised, nullptr) << "the hint raised no card";
    FreeImage_Unload(raised);
    ASSERT_NO_FATAL_FAILURE(qxtest::ClickAt(s_, wx_ + kReconRestX, wy_ + kReconRestY, 3));
    if (!server_.WaitLog([&](const auto& log) { return ReconCount(log, "sent 8,6 00") >= 2; }, 30000)) {
        std::string tail;
        const auto log = server_.Log();
        for (size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) tail += "\n  " + log[i].Line();
        FAIL() << "the own play was not echoed twice; the peer's log ends:" << tail;
    }
    FIBITMAP* played = ReconStill(s_, wx_, wy_, 1500, "reconnect_own_play.png");
    ASSERT_NE(played, nullptr);
    FreeImage_Unload(played);
}

// A stale token: the reconnect login refused (code 3), the program waits; the platform client's
// newer token (1,3) starts the next login, which carries it and is let in.
TEST_F(TolmarReconnect, StaleTokenWaitsForThePlatformsNewOne) {
    ASSERT_TRUE(server_.WaitFor(true, 8, 1, 3, 10000)) << "no deal";
    // The deal finished, as the first cut of the case above waits for it: a loaded client's deal
    // may stand still between its steps for longer than the table's rest.
    FIBITMAP* dealt = ReconStill(s_, wx_, wy_, 4100, "gamepeer_first_deal.png", true);
    ASSERT_NE(dealt, nullptr);
    server_.RefuseToken();
    const size_t from = server_.Log().size();
    server_.Push({PeerAction::Close()});
    ASSERT_TRUE(server_.WaitLog([&](const auto& log) { return ReconInOrder(log, from, {"recv 1,1", "sent 1,1 03"}); }, 30000))
        << "the stale login was not refused";
    server_.SetToken("fr3sh");
    {
        std::ofstream inbox(inbox_, std::ios::app);
        inbox << "1,3," << ReconHex(std::string("fr3sh") + '\0') << "\n";
    }
    ASSERT_TRUE(server_.WaitLog(
        [&](const auto& log) {
            return ReconInOrder(log, from, {"recv 1,1", "sent 1,1 03", "recv 1,1", "sent 1,1", "sent 8,13"});
        },
        30000))
        << "the newer token started no login";
    const auto log = server_.Log();
    std::vector<GamePeerEntry> logins;
    for (size_t i = from; i < log.size(); ++i)
        if (!log[i].sent && log[i].big == 1 && log[i].small == 1) logins.push_back(log[i]);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_NE(logins[0].Line().find(ReconHex("tok3n")), std::string::npos);
    EXPECT_NE(logins[1].Line().find(ReconHex(std::string("fr3sh") + '\0')), std::string::npos);
    EXPECT_TRUE(ReconIsRelogin(logins[1]));
    ExpectRestored(dealt, "reconnect_deal.png", true, true, false);
    FreeImage_Unload(dealt);
}

}  // namespace

namespace {

// Pixels of a shot in the window frames' fill colour (RGB 20 30 50): a window drawn there.
int ReconFilled(FIBITMAP* shot) {
    int n = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(shot); ++y) {
        const BYTE* row = FreeImage_GetScanLine(shot, y);
        for (unsigned x = 0; x < FreeImage_GetWidth(shot); ++x)
            n += std::abs(row[3 * x] - 0x50) < 8 && std::abs(row[3 * x + 1] - 0x30) < 8 && std::abs(row[3 * x + 2] - 0x20) < 8;
    }
    return n;
}

// The game server gone in a round (the connection closed and its port refusing): the client sees
// the closed connection, tries to connect again, each attempt refused, and after the last one
// tells the player in the game message box, which waits for the player's OK.
TEST_F(TolmarReconnect, AServerThatIsGoneIsToldAfterTheLastReconnectAttempt) {
    ASSERT_TRUE(server_.WaitFor(true, 8, 1, 3, 10000)) << "no deal";
    server_.Stop();
    // The message box's place (the game message box, 320 x 160 at 352, 284 of the table).
    FIBITMAP* box = s_.WaitShot(wx_ + 352, wy_ + 284, 320, 160, [](FIBITMAP* now) {
        return ReconFilled(now) > 320 * 160 / 2 && qxtest::MatchesSessionGolden(now, "server_gone_box.png");
    }, 90000);
    ASSERT_NE(box, nullptr) << "the player was never told that the server is gone";
    qxtest::ExpectSessionGolden(box, "server_gone_box.png");
    FreeImage_Unload(box);
}

}  // namespace
