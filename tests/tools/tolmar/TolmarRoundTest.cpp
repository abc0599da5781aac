// A whole round against the game-server peer (qx-gamepeer's class, a fixed seed), played by X
// input alone as a user plays it: the own call clicked on the call panel, the double offer
// answered on the play panel, and on every own turn either a card clicked (a free lead) or the
// hint button pressed (it raises a beating hand or passes when there is none), then the play
// button. The peer's log says whose turn it is; the test waits on it and on what the window
// shows, never on time. The round's end: the result panel over the table and the cards left laid
// face up at the seats; the panel's continue button asks for the next round, which is dealt.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

using qxtest::NextOwnAsk;
using qxtest::OwnAsk;
using qxtest::SentByClient;
using qxtest::ShownWindow;
using qxtest::TolmarSession;

// Where the pointer rests between clicks: bare table, clear of the panels and the cards laid at
// the round's end.
constexpr int kRoundRestX = 150, kRoundRestY = 470;
// The play panel (its buttons play, hint, pass) and the call panel, window coordinates.
constexpr int kOperateX = 362, kOperateY = 420;
constexpr int kCallX = 302, kCallY = 420;
// The own hand: cards 72 pixels wide, 24 apart, centred on x 560.
constexpr int kHandCentreX = 560, kHandStep = 24, kCardWidth = 72;

// The hand's first card has its left edge at kRoundHandLeft less a step for every two cards; the
// top of a card that is down, and how far the hover lifts it (pixels).
constexpr int kRoundHandLeft = 525, kRoundHandTop = 561, kRoundHoverLift = 8;

struct RoundBox {
    int x, y, w, h;
};

bool RoundInBoxes(int x, int y, const std::vector<RoundBox>& boxes) {
    for (const RoundBox& b : boxes)
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
    return false;
}

// Pixels that differ between two shots of one size, the boxes (shot coordinates) left out.
int RoundChanged(FIBITMAP* a, FIBITMAP* b, const std::vector<RoundBox>& omitted = {}) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            if (RoundInBoxes(x, y, omitted)) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[3 * x + c] - pb[3 * x + c]) > 2) {
                    ++n;
                    break;
                }
        }
    }
    return n;
}

// The region unchanged (outside the boxes) over shots spanning `stillMs`: what the table moves
// on its own (cards flying, an effect playing) has come to rest. With `ready`, the region holding
// it all that time: a busy client draws a change in steps, each of which may stand still a while.
FIBITMAP* RoundStill(TolmarSession& s, int x, int y, int w, int h, int stillMs, const std::vector<RoundBox>& omitted,
                     int boundMs = 20000, const std::function<bool(FIBITMAP*)>& ready = {}) {
    FIBITMAP* last = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* shot = s.WaitShot(x, y, w, h, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        if (!last || RoundChanged(last, now, omitted) != 0 || (ready && !ready(now))) {
            if (last) FreeImage_Unload(last);
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(stillMs);
    }, boundMs);
    if (last) FreeImage_Unload(last);
    return shot;
}

int RoundAgainstGolden(FIBITMAP* shot, const std::string& name, const std::vector<RoundBox>& omitted) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    t.skip = [omitted](int x, int y, const BYTE*) { return RoundInBoxes(x, y, omitted); };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

// The region (at the window's place) once it shows the committed picture `name` outside the
// boxes and stays so for 1.5 s; null, with the test failed and the last look's difference told,
// when it never does.
FIBITMAP* RoundStillAs(TolmarSession& s, int x, int y, const std::string& name, const std::vector<RoundBox>& omitted) {
    FIBITMAP* got = RoundStill(s, x, y, 1024, 728, 1500, omitted, 60000,
                               [&](FIBITMAP* now) { return RoundAgainstGolden(now, name, omitted) == 0; });
    if (!got) {
        FIBITMAP* last = s.Shot(x, y, 1024, 728);
        ADD_FAILURE() << name << ": " << RoundAgainstGolden(last, name, omitted) << " pixels differ";
        FreeImage_Unload(last);
    }
    return got;
}

// A bounded wait for the client to send the pair after entry `from`.
bool ClientSent(const GamePeer& peer, size_t from, int big, int small) {
    return peer.WaitLog([&](const std::vector<GamePeerEntry>& log) { return SentByClient(log, from, big, small) > 0; }, 10000);
}

// Whether the region holds a drawn (not dark) pixel.
bool RoundDrawn(FIBITMAP* shot) { return qxtest::DrawnShot(shot); }

class RoundPlay {
public:
    RoundPlay(TolmarSession& s, int wx, int wy) : s_(s), wx_(wx), wy_(wy) {}

    int Rest() { return Move(kRoundRestX, kRoundRestY); }
    int Move(int x, int y) { return s_.Xdotool({"mousemove", std::to_string(wx_ + x), std::to_string(wy_ + y)}); }
    // A second press on the same place within the double-click time would be a double click,
    // whose release the game takes as no click of its own: the same button pressed again (the
    // hint on the next turn after it passed) waits until that time is over, as a user's would.
    int Click(int x, int y) {
        const auto now = std::chrono::steady_clock::now();
        if (x == lastX_ && y == lastY_ && now - lastClick_ < kApart)
            std::this_thread::sleep_for(kApart - (now - lastClick_));
        const int rc = s_.Xdotool({"mousemove", std::to_string(wx_ + x), std::to_string(wy_ + y), "click", "1"});
        lastX_ = x;
        lastY_ = y;
        lastClick_ = std::chrono::steady_clock::now();
        return rc;
    }
    // The pointer rests on hand card `index` (of `cards`): that card alone lifts (its left border,
    // which is its own, reaches above the hand's top edge), and none once the pointer is back on
    // the table.
    void HoverLift(int cards, int index) {
        const int first = kRoundHandLeft - kHandStep * (cards / 2);
        const int y = kRoundHandTop - kRoundHoverLift / 2;
        auto tops = [&](FIBITMAP* row) {
            std::string t;
            for (int i = 0; i < cards; ++i) {
                bool border = false;
                for (int dx = 0; dx <= 2; ++dx) {
                    const int red = FreeImage_GetScanLine(row, 0)[3 * (kHandStep * i + dx) + FI_RGBA_RED];
                    border = border || (red >= 25 && red <= 90);
                }
                t += border ? '-' : '.';
            }
            return t;
        };
        auto wait = [&](const std::string& want) {
            std::string seen;
            FIBITMAP* shot = s_.WaitShot(wx_ + first - 1, wy_ + y, kHandStep * cards + 2, 1,
                                         [&](FIBITMAP* now) { return (seen = tops(now)) == want; }, 10000);
            if (shot) FreeImage_Unload(shot);
            return shot ? want : seen;
        };
        std::string lifted(static_cast<size_t>(cards), '.');
        lifted[static_cast<size_t>(index)] = '-';
        ASSERT_EQ(Move(first + kHandStep * index + kHandStep / 2, kRoundHandTop + 57), 0);
        EXPECT_EQ(wait(lifted), lifted) << "the card under the pointer did not lift alone";
        ASSERT_EQ(Rest(), 0);
        EXPECT_EQ(wait(std::string(static_cast<size_t>(cards), '.')), std::string(static_cast<size_t>(cards), '.'))
            << "the hover lift stayed after the pointer left the hand";
    }
    // A shot of the window region.
    FIBITMAP* Shot(int x, int y, int w, int h) { return s_.Shot(wx_ + x, wy_ + y, w, h); }
    // Waits until the region differs from `before` (outside the boxes).
    bool WaitChange(FIBITMAP* before, int x, int y, int w, int h, const std::vector<RoundBox>& omitted = {}) {
        FIBITMAP* now = s_.WaitShot(wx_ + x, wy_ + y, w, h, [&](FIBITMAP* shot) { return RoundChanged(before, shot, omitted) > 20; }, 10000);
        if (now) FreeImage_Unload(now);
        return now != nullptr;
    }
    // A panel drawn over the bare table in the region, and settled.
    bool WaitPanel(int x, int y, int w, int h) {
        FIBITMAP* drawn = s_.WaitShot(wx_ + x, wy_ + y, w, h, [](FIBITMAP* shot) { return RoundDrawn(shot); }, 10000);
        if (!drawn) return false;
        FreeImage_Unload(drawn);
        FIBITMAP* still = RoundStill(s_, wx_ + x, wy_ + y, w, h, 200, {});
        if (still) FreeImage_Unload(still);
        return still != nullptr;
    }

private:
    // More than the window layer's double-click time of 500 ms.
    static constexpr std::chrono::milliseconds kApart{600};
    TolmarSession& s_;
    int wx_, wy_;
    int lastX_ = -1, lastY_ = -1;
    std::chrono::steady_clock::time_point lastClick_{};
};

// How many messages the peer sent of the pair so far.
size_t SentByPeer(const GamePeer& peer, int big, int small) {
    size_t n = 0;
    for (const auto& e : peer.Log()) n += e.sent && e.big == big && e.small == small;
    return n;
}

// One round played by hand from log entry `from` (the own call, the offers, every own turn) to the
// peer's last (8,8); `dump` names each step.
void PlayRoundByHand(GamePeer& server, TolmarSession& s, RoundPlay& play, const ShownWindow& table, size_t from,
                     const std::function<void(const char*)>& dump) {
    int turns = 0;
    for (;;) {
        OwnAsk ask;
        ASSERT_TRUE(NextOwnAsk(server, from, ask)) << "the peer asked nothing of the own seat after entry " << from;
        from = ask.next;
        if (ask.over) break;
        ASSERT_LT(++turns, 40) << "the round does not end";
        dump(("ask" + std::to_string(ask.small)).c_str());
        if (ask.small == 2) {
            // "三分" on the call panel: the own seat becomes the landlord.
            ASSERT_TRUE(play.WaitPanel(kCallX + 288, kCallY + 8, 72, 28)) << "no call panel";
            dump("call");
            ASSERT_EQ(play.Click(kCallX + 288 + 36, kCallY + 8 + 14), 0);
            ASSERT_TRUE(ClientSent(server, from, 8, 3)) << "the click sent no call";
        } else if (ask.small == 11 || ask.small == 12) {
            // The offer answered "yes" (button 1 of the play panel).
            ASSERT_TRUE(play.WaitPanel(kOperateX, kOperateY, 300, 60)) << "no offer panel";
            dump("offer");
            // Outside the own turn the card under the resting pointer lifts a little, and goes
            // down again when the pointer leaves the hand.
            size_t cards = 0;
            server.WithTable([&](GameTable& t) { cards = t.Hand(0).size(); });
            ASSERT_GT(cards, 4u);
            ASSERT_NO_FATAL_FAILURE(play.HoverLift(static_cast<int>(cards), 3));
            dump("hover");
            ASSERT_EQ(play.Click(kOperateX + 20 + 30, kOperateY + 22 + 12), 0);
            ASSERT_TRUE(ClientSent(server, from, 8, ask.small == 11 ? 9 : 10)) << "the click sent no answer";
        } else if (ask.mode == 1) {
            ASSERT_TRUE(play.WaitPanel(kOperateX, kOperateY, 300, 60)) << "no play panel";
            dump("lead");
            // A free lead: the lowest card (the rightmost) clicked, then play.
            size_t cards = 0;
            server.WithTable([&](GameTable& t) { cards = t.Hand(0).size(); });
            ASSERT_GT(cards, 0u);
            const int span = kHandStep * static_cast<int>(cards - 1) + kCardWidth;
            const int left = kHandCentreX - span / 2 + kHandStep * static_cast<int>(cards - 1);
            FIBITMAP* before = play.Shot(left, 560, kCardWidth, 40);
            ASSERT_EQ(play.Move(left + kCardWidth / 2, 650), 0);
            ASSERT_EQ(s.Xdotool({"click", "1"}), 0);
            // The clicked card rises.
            ASSERT_TRUE(play.WaitChange(before, left, 560, kCardWidth, 40)) << "the card did not rise";
            FreeImage_Unload(before);
            dump("raised");
            ASSERT_EQ(play.Click(kOperateX + 20 + 30, kOperateY + 22 + 12), 0);
            ASSERT_TRUE(ClientSent(server, from, 8, 6)) << "no play sent";
        } else {
            const bool shown = play.WaitPanel(kOperateX, kOperateY, 300, 60);
            dump("turn");
            ASSERT_TRUE(shown) << "no play panel";
            // The hint raises the lowest hand that beats the last play, or passes when none does.
            FIBITMAP* before = play.Shot(200, 540, 760, 40);
            ASSERT_EQ(play.Click(kOperateX + 130 + 30, kOperateY + 22 + 12), 0);
            bool raised = false;
            FIBITMAP* after = s.WaitShot(table.x + 200, table.y + 540, 760, 40, [&](FIBITMAP* shot) {
                raised = RoundChanged(before, shot) > 20;
                return raised || SentByClient(server.Log(), from, 8, 6) > 0;
            }, 10000);
            FreeImage_Unload(before);
            ASSERT_NE(after, nullptr) << "the hint did nothing";
            FreeImage_Unload(after);
            dump(raised ? "hinted" : "passed");
            if (raised) {
                ASSERT_EQ(play.Click(kOperateX + 20 + 30, kOperateY + 22 + 12), 0);
            }
            ASSERT_TRUE(ClientSent(server, from, 8, 6)) << "no play sent";
        }
        ASSERT_EQ(play.Rest(), 0);
    }
}

// White card faces in the region of a shot (the table and the panels are dark).
int RoundFacePixels(FIBITMAP* shot, int x, int y, int w, int h) {
    const int rows = static_cast<int>(FreeImage_GetHeight(shot));
    int n = 0;
    for (int row = y; row < y + h; ++row) {
        const BYTE* p = FreeImage_GetScanLine(shot, rows - 1 - row);
        for (int col = x; col < x + w; ++col)
            n += p[3 * col + FI_RGBA_RED] > 230 && p[3 * col + FI_RGBA_GREEN] > 230 && p[3 * col + FI_RGBA_BLUE] > 230;
    }
    return n;
}

// Two rounds played by hand in a row against the peer: after the first the user reads the result
// for longer than the client's 50 s silence limit (the peer's probes keep the link alive), then
// continues: the break request goes out and the next round is dealt out on a bare table, none of
// the last round's plays, cards left or bottom cards on it. The second round is played the same
// way and its continue deals a third.
TEST(TolmarRound, TwoRoundsPlayedByClicksEachContinuedToANewDeal) {
    std::atomic<int64_t> gameClock{0};
    GamePeer server;
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7, [&gameClock] { return gameClock.load(); }));
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    RoundPlay play(s, table->x, table->y);
    ASSERT_EQ(play.Rest(), 0);
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    // QX_KEEP_SHOT names a folder that gets the table at every step (for a look when it fails).
    const char* keep = std::getenv("QX_KEEP_SHOT");
    int shotNo = 0;
    auto dump = [&](const char* what) {
        if (!keep) return;
        FIBITMAP* f = play.Shot(0, 0, 1024, 728);
        FreeImage_Save(FIF_PNG, f, (std::string(keep) + "/" + std::to_string(shotNo++) + "_" + what + ".png").c_str(), 0);
        FreeImage_Unload(f);
    };
    // Left out of the table's pictures: the pointer's cursor and the seat panels' markers, which
    // blink on (the winner's turn marker and its alarm stay until the next round empties them).
    const std::vector<RoundBox> moving = {{kRoundRestX - 4, kRoundRestY - 4, 44, 44},
                                          {984, 338, 26, 92}, {188, 338, 26, 92}, {208, 602, 30, 96}};
    // The deal's time passes on the peer's clock: the calls begin with the own seat.
    gameClock = 5000;
    ASSERT_NO_FATAL_FAILURE(PlayRoundByHand(server, s, play, *table, 0, dump));
    const auto roundOver = std::chrono::steady_clock::now();
    dump("over");
    // The round's end: the result panel, the cards left at the seats, the lose effect played out.
    FIBITMAP* over = RoundStillAs(s, table->x, table->y, "round_cards_left.png", moving);
    ASSERT_NE(over, nullptr) << "the table did not settle after the round";
    dump("settled");
    FIBITMAP* panel = FreeImage_Copy(over, 312, 190, 712, 480);
    EXPECT_EQ(RoundAgainstGolden(panel, "round_result_panel.png", {}), 0);
    FreeImage_Unload(over);

    // The user reads the result for longer than the client waits for a silent server (50 s from
    // the last message it got). The round ended on the own request or on the robots' answers to it
    // at once, so the client's keep-alives (8 s after its last request, and every 8 s) last went
    // out before the 50 s: the continue is the first request after them.
    // The reading is the user's own pause, not a wait for the programs: it lasts its time.
    std::this_thread::sleep_until(roundOver + std::chrono::milliseconds(50500));
    // Continue: the panel closes, the break request (1,11) goes out and the next round is dealt.
    const size_t deals = SentByPeer(server, 8, 1);
    ASSERT_EQ(play.Click(312 + 181 + 30, 190 + 252 + 12), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 11, 1, 10000)) << "continue sent no break request";
    ASSERT_TRUE(server.WaitFor(true, 8, 1, static_cast<int>(deals) + 3, 10000)) << "no next deal";
    const size_t secondRound = server.Log().size();
    ASSERT_EQ(play.Rest(), 0);
    // The panel closed.
    FIBITMAP* closed = s.WaitShot(table->x + 312, table->y + 190, 400, 290,
                                  [&](FIBITMAP* now) { return RoundChanged(panel, now) > 20000; }, 10000);
    FreeImage_Unload(panel);
    ASSERT_NE(closed, nullptr) << "the result panel stayed";
    FreeImage_Unload(closed);
    dump("next");
    // The new hands dealt out on a bare table: the own seventeen face up, nothing between the seats
    // (the last round's plays and its bottom cards went), no cards left face up beside the seats.
    FIBITMAP* dealt = RoundStillAs(s, table->x, table->y, "round_next_deal.png", moving);
    ASSERT_NE(dealt, nullptr) << "the next deal did not settle";
    dump("dealt");
    EXPECT_EQ(RoundFacePixels(dealt, 230, 230, 560, 300), 0) << "cards of the last round lie between the seats";
    FreeImage_Unload(dealt);

    // The second round: its calls begin once the deal's time has passed.
    gameClock = 10000;
    ASSERT_NO_FATAL_FAILURE(PlayRoundByHand(server, s, play, *table, secondRound, dump));
    over = RoundStill(s, table->x, table->y, 1024, 728, 1500, moving);
    ASSERT_NE(over, nullptr) << "the table did not settle after the second round";
    dump("settled2");
    FreeImage_Unload(over);
    const size_t deals2 = SentByPeer(server, 8, 1);
    ASSERT_EQ(play.Click(312 + 181 + 30, 190 + 252 + 12), 0);
    ASSERT_TRUE(server.WaitFor(false, 1, 11, 2, 10000)) << "the second continue sent no break request";
    ASSERT_TRUE(server.WaitFor(true, 8, 1, static_cast<int>(deals2) + 3, 10000)) << "no third deal";
    ASSERT_EQ(play.Rest(), 0);
    dealt = RoundStill(s, table->x, table->y, 1024, 728, 1500, moving);
    ASSERT_NE(dealt, nullptr) << "the third deal did not settle";
    dump("dealt3");
    EXPECT_EQ(RoundFacePixels(dealt, 230, 230, 560, 300), 0) << "cards of the second round lie between the seats";
    FreeImage_Unload(dealt);
}

}  // namespace
