// tolmar under a display server of its own, started by qx-fakeplatform as the platform client
// starts it: the splash, then the 1024 x 728 table window centred on a 1280 x 1024 screen; Alt+F4
// asks to leave (button 4 of the main bar opens the settings first, Esc closes them and asks
// nothing), Esc closes the question, confirming it sends the leave request and ends the
// program two seconds later, freeing its port; a
// start the platform client did not make shows its refusal box and ends. A scripted game server
// fills the seats, deals and bids: the own call clicked on the call panel reaches it, and the
// landlord's bottom cards and new hand are drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/UdpSocket.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

using qxtest::TolmarSession;

const std::string kLine = "127.0.0.1-1-101-tok3n-42-50000-wendrel-%PORT%-\u91d1\u5e01\u573a-\u65b0\u624b\u573a-player1-11";

// The picture against the committed one (rewritten instead with QX_UPDATE_GOLDEN=1), leaving out
// the game cursor's square at (cursorX, cursorY) of the picture: the engine animates it.
int AgainstGolden(FIBITMAP* shot, const std::string& name, int levels, int cursorX = -100, int cursorY = -100) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = levels;
    t.skip = [cursorX, cursorY](int x, int y, const BYTE*) {
        return x >= cursorX - 4 && x < cursorX + 40 && y >= cursorY - 4 && y < cursorY + 40;
    };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

bool NotBlank(FIBITMAP* shot) { return qxtest::DrawnShot(shot); }

// The same drawn picture twice in a row: the window has settled; with `ready`, holding it.
FIBITMAP* Settled(TolmarSession& s, int x, int y, int w, int h, const std::function<bool(FIBITMAP*)>& ready = {},
                  int boundMs = 20000) {
    FIBITMAP* last = nullptr;
    FIBITMAP* shot = s.WaitShot(x, y, w, h, [&](FIBITMAP* now) {
        const bool same = last && qxtest::DifferingPixels(last, now) == 0 && NotBlank(now) && (!ready || ready(now));
        if (last) FreeImage_Unload(last);
        last = same ? nullptr : FreeImage_Clone(now);
        return same;
    }, boundMs);
    if (last) FreeImage_Unload(last);
    return shot;
}

// The region once it shows the committed picture `name` (as AgainstGolden compares them) and has
// settled: a busy client draws a window in steps, and a step may stand for a shot or two. Null,
// with the test failed and told how far the nearest settled look was from the picture (that
// comparison's pictures kept), when it never does within 30 s.
FIBITMAP* SettledAs(TolmarSession& s, int x, int y, int w, int h, const std::string& name, int levels, int cursorX = -100,
                    int cursorY = -100) {
    qxtest::OwnedShot nearest;
    int nearestDiffering = -1;
    FIBITMAP* got = Settled(s, x, y, w, h, [&](FIBITMAP* now) {
        const int differing = AgainstGolden(now, name, levels, cursorX, cursorY);
        if (differing > 0 && (nearestDiffering < 0 || differing < nearestDiffering)) {
            nearest.reset(FreeImage_Clone(now));
            nearestDiffering = differing;
        }
        return differing == 0;
    }, 30000);
    if (!got) {
        qxtest::OwnedShot last(nearest ? nearest.release() : s.Shot(x, y, w, h));
        ADD_FAILURE() << name << ": " << AgainstGolden(last.get(), name, levels, cursorX, cursorY)
                      << " pixels differ in the nearest settled look";
    }
    return got;
}

// A game server that takes the connection and answers nothing: the table waits for its login.
std::string LineFor(const HallPeer& server) {
    std::string line = kLine;
    line.replace(line.find("-1-"), 3, "-" + std::to_string(server.Port()) + "-");
    return line;
}

TEST(TolmarSession, TableWindowExitQuestionAndEnd) {
    HallPeer server;
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    EXPECT_EQ(table->x, 128);
    EXPECT_EQ(table->y, 148);
    // The pointer rests on the table's free corner and the keyboard follows it.
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(table->x + 600), std::to_string(table->y + 400)}), 0);
    // Drawn, with the game cursor where the pointer rests (the motion has been handled).
    FIBITMAP* drawn = s.WaitShot(table->x, table->y, 1024, 728, [](FIBITMAP* shot) {
        const BYTE* row = FreeImage_GetScanLine(shot, 728 - 1 - 404);
        for (int x = 600; x < 616; ++x)
            if (row[3 * x] > 16 || row[3 * x + 1] > 16 || row[3 * x + 2] > 16) return true;
        return false;
    });
    ASSERT_NE(drawn, nullptr) << "the table was never drawn with the cursor at the pointer";
    FreeImage_Unload(drawn);
    FIBITMAP* plain = SettledAs(s, table->x, table->y, 1024, 728, "table.png", 2, 600, 400);
    ASSERT_NE(plain, nullptr);

    // Button 4 of the main bar opens the settings window; Esc closes it and asks nothing.
    const int sx = table->x + 362, sy = table->y + 240;
    FIBITMAP* noSettings = s.Shot(sx, sy, 300, 170);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(table->x + 790 + 136 + 12), std::to_string(table->y + 470 + 48 + 8), "click", "1"}), 0);
    FIBITMAP* settings = s.WaitShot(sx, sy, 300, 170, [&](FIBITMAP* now) { return qxtest::DifferingPixels(noSettings, now) > 1000; });
    ASSERT_NE(settings, nullptr) << "no settings window";
    FreeImage_Unload(settings);
    settings = SettledAs(s, sx, sy, 300, 170, "settings_window.png", 2);
    ASSERT_NE(settings, nullptr);
    FreeImage_Unload(settings);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(table->x + 600), std::to_string(table->y + 400), "key", "Escape"}), 0);
    FIBITMAP* closed = s.WaitShot(sx, sy, 300, 170, [&](FIBITMAP* now) { return qxtest::DifferingPixels(noSettings, now) == 0; });
    EXPECT_NE(closed, nullptr) << "Esc left the settings open";
    if (closed) FreeImage_Unload(closed);
    FreeImage_Unload(noSettings);

    const int qx = table->x + 352, qy = table->y + 284;
    FIBITMAP* before = s.Shot(qx, qy, 320, 160);
    ASSERT_EQ(s.Xdotool({"key", "alt+F4"}), 0);
    FIBITMAP* question = s.WaitShot(qx, qy, 320, 160, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 1000; });
    ASSERT_NE(question, nullptr) << "no exit question";
    FreeImage_Unload(question);
    question = SettledAs(s, qx, qy, 320, 160, "exit_question.png", 2, 600 - 352, 400 - 284);
    ASSERT_NE(question, nullptr);
    FreeImage_Unload(question);

    ASSERT_EQ(s.Xdotool({"key", "Escape"}), 0);
    FIBITMAP* gone = s.WaitShot(qx, qy, 320, 160, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) == 0; });
    EXPECT_NE(gone, nullptr) << "Esc left the question open";
    if (gone) FreeImage_Unload(gone);

    // The top border's button 1, "×", asks the same question.
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(table->x + 972 + 20), std::to_string(table->y + 6 + 8), "click", "1"}), 0);
    question = s.WaitShot(qx, qy, 320, 160, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 1000; });
    ASSERT_NE(question, nullptr) << "the top border's \"×\" asked nothing";
    FreeImage_Unload(question);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(qx + 90), std::to_string(qy + 126), "click", "1"}), 0);
    const auto answered = std::chrono::steady_clock::now();
    // The leave request reaches the game server; the program ends two seconds or more later.
    bool left = false;
    qxtest::SleepUntil([&] {
        for (const auto& p : server.Received()) left = left || (p.header.cmdBType == 1 && p.header.cmdSType == 2);
        return left;
    }, std::chrono::milliseconds(25));
    EXPECT_TRUE(left) << "no leave request (1,2)";
    int code = -1;
    // A sanitized client ends slowly on a loaded machine (its leak check reads the whole heap):
    // bounded by the platform's own limit.
    ASSERT_TRUE(s.WaitEnd(qxtest::kStartBoundMs, &code)) << "tolmar did not end after the leave was confirmed";
    EXPECT_GE(std::chrono::steady_clock::now() - answered, std::chrono::milliseconds(2000));
    EXPECT_EQ(code, 0);
    EXPECT_NE(s.Record().find("exit"), std::string::npos) << s.Record();
    // Its local-link port is free again.
    for (uint16_t port = 9000; port < 9010; ++port) {
        platform::net::UdpSocket probe;
        EXPECT_EQ(probe.Bind(port), platform::net::sckNoError) << port;
    }
    FreeImage_Unload(before);
    FreeImage_Unload(plain);
}

TEST(TolmarSession, StartedWithoutThePlatformShowsTheRefusalAndEnds) {
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartAlone("127.0.0.1-1-101-tok3n-42-50000-wendrel-9100-c-r-player1-11")) << s.Error();
    const auto box = s.WaitWindow(0, 0);
    ASSERT_TRUE(box) << "no refusal box";
    FIBITMAP* shot = SettledAs(s, box->x, box->y, box->width, box->height, "refusal_box.png", 8);
    ASSERT_NE(shot, nullptr);
    FreeImage_Unload(shot);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(box->x + box->width / 2), std::to_string(box->y + box->height / 2)}), 0);
    ASSERT_EQ(s.Xdotool({"key", "Return"}), 0);
    int code = -1;
    ASSERT_TRUE(s.WaitEnd(qxtest::kStartBoundMs, &code));
    EXPECT_EQ(code, 1);
}

// ---- the scripted round -----------------------------------------------------------------------

struct Box {
    int x, y, w, h;
};

// The picture against the committed one, leaving out the boxes (window coordinates less the
// shot's origin): the game cursor and what the table animates on its own (turn timers, bars).
int AgainstGoldenOmitting(FIBITMAP* shot, const std::string& name, int levels, std::vector<Box> omitted) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = levels;
    t.skip = [omitted = std::move(omitted)](int x, int y, const BYTE*) {
        for (const Box& b : omitted)
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
        return false;
    };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

// Pixels that differ between two shots of one size outside the boxes (window coordinates less
// the shots' origin).
int DifferingOutside(FIBITMAP* a, FIBITMAP* b, const std::vector<Box>& omitted) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            bool left = false;
            for (const Box& o : omitted) left = left || (x >= o.x && x < o.x + o.w && y >= o.y && y < o.y + o.h);
            if (left) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[3 * x + c] - pb[3 * x + c]) > 2) {
                    ++n;
                    break;
                }
        }
    }
    return n;
}

// The region unchanged outside the boxes over consecutive shots spanning at least `stillMs`:
// whatever the table was moving (a deal, cards flying to their places) has come to rest.
// With `ready`, the region holding it all that time.
FIBITMAP* StillFor(TolmarSession& s, int x, int y, int w, int h, int stillMs, const std::vector<Box>& omitted = {},
                   int boundMs = 30000, const std::function<bool(FIBITMAP*)>& ready = {}) {
    FIBITMAP* last = nullptr;
    FIBITMAP* before = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* shot = s.WaitShot(x, y, w, h, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        if (!last || DifferingOutside(last, now, omitted) != 0 || !NotBlank(now) || (ready && !ready(now))) {
            if (before) FreeImage_Unload(before);
            before = last;
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(stillMs);
    }, boundMs);
    if (!shot) {
        // The last two different looks, for a person to see what kept moving.
        const std::string name = "failed_still_" + std::to_string(x) + "_" + std::to_string(y) + "_" + std::to_string(w) +
                                 "x" + std::to_string(h);
        if (before) qxtest::KeepSessionShot(before, name + "_a.png");
        if (last) qxtest::KeepSessionShot(last, name + "_b.png");
    }
    if (before) FreeImage_Unload(before);
    if (last) FreeImage_Unload(last);
    return shot;
}

// The region once it shows the committed picture `name` outside the boxes (as
// AgainstGoldenOmitting compares them) and stays so for `stillMs`: a busy client draws a change in
// steps, each of which may stand still for a while (the landlord's hand before its bottom-card
// task has gone). Null, with the test failed and told how far the nearest still look was from the
// picture (that comparison's pictures kept), when it never does within 30 s.
FIBITMAP* StillAs(TolmarSession& s, int x, int y, int w, int h, int stillMs, const std::string& name, int levels,
                  const std::vector<Box>& omitted) {
    qxtest::OwnedShot nearest;
    int nearestDiffering = -1;
    FIBITMAP* got = StillFor(s, x, y, w, h, stillMs, omitted, 30000, [&](FIBITMAP* now) {
        const int differing = AgainstGoldenOmitting(now, name, levels, omitted);
        if (differing > 0 && (nearestDiffering < 0 || differing < nearestDiffering)) {
            nearest.reset(FreeImage_Clone(now));
            nearestDiffering = differing;
        }
        return differing == 0;
    });
    if (!got) {
        qxtest::OwnedShot last(nearest ? nearest.release() : s.Shot(x, y, w, h));
        ADD_FAILURE() << name << ": " << AgainstGoldenOmitting(last.get(), name, levels, omitted)
                      << " pixels differ in the nearest still look";
    }
    return got;
}

std::string Le32(uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

std::string Bytes(std::initializer_list<int> v) {
    std::string b;
    for (int c : v) b.push_back(static_cast<char>(c));
    return b;
}

// (1,6): user, seat, nickname in 16 bytes, a further number, score (8 bytes), its sign, coins
// (8 bytes), sex.
std::string SeatBody(uint32_t user, int seat, const std::string& nick, uint32_t score, int sex) {
    std::string b = Le32(user) + Bytes({seat}) + nick + std::string(16 - nick.size(), '\0') + Le32(7);
    b += Le32(score) + Le32(0) + Bytes({0}) + Le32(1500) + Le32(0) + Bytes({sex});
    return b;
}

// (8,1): the seat, seventeen cards (suit, value); zeros for the other seats' backs.
std::string DealBody(int seat) {
    std::string b = Bytes({seat, 17});
    const std::vector<std::pair<int, int>> own = {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11},
                                                  {1, 12}, {1, 13}, {1, 14}, {2, 15}, {16, 17}, {4, 9}, {8, 3}, {2, 12}};
    for (const auto& [suit, value] : own) b += seat == 0 ? Bytes({suit, value}) : Bytes({0, 0});
    return b;
}

bool HasCallOf(const HallPeer& server, std::string* body) {
    for (const auto& p : server.Received())
        if (p.header.cmdBType == 8 && p.header.cmdSType == 3) {
            *body = p.body;
            return true;
        }
    return false;
}

// A round on the table from a scripted game server: the seats filled and the round started, the
// deal, the right seat's call of one, the own turn to call; the click on "三分" of the call panel
// reaches the server as (8,3) 3; the server's answer makes this seat the landlord with three
// bottom cards (task kind 3), shown face up over the table, then taken off it, the hand now 20
// cards and the landlord's mark on the own panel.
TEST(TolmarSession, SeatsDealAndTheOwnCallClickedToTheLandlord) {
    HallPeer server;
    // The login answered 7: the place at the table is held, no entry money asked for.
    // The own goods follow: twenty cigarettes (goods 1), so the round's start offers no shop.
    server.On(1, 1, {PeerAction::Send(1, 1, Bytes({7})), PeerAction::Send(3, 1, Bytes({1}) + Le32(1) + Le32(20))});
    server.On(8, 3, {PeerAction::Send(8, 3, Bytes({0, 3})),
                     PeerAction::Send(8, 4, Bytes({0, 1, 3, 4, 3, 4, 5, 8, 14, 16, 18}))});
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    ASSERT_TRUE(server.WaitReceived(1, qxtest::kStartBoundMs)) << "no login";
    const int wx = table->x, wy = table->y;
    // The pointer rests where nothing is drawn; its cursor is left out of the pictures.
    constexpr int kRestX = 700, kRestY = 330;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    const Box cursor{kRestX - 4, kRestY - 4, 44, 44};
    // The seats and the round's start.
    server.Push({PeerAction::Send(1, 11, Le32(15)), PeerAction::Send(1, 6, SeatBody(42, 0, "player1", 1200, 1)),
                 PeerAction::Send(1, 6, SeatBody(43, 1, "east", 300, 0)), PeerAction::Send(1, 6, SeatBody(44, 2, "west", 50, 1)),
                 PeerAction::Send(1, 4, Le32(5) + Le32(2)), PeerAction::Send(1, 7, Bytes({0}))});
    // The seats filled: the left panel shows its player's name.
    FIBITMAP* seated = s.WaitShot(wx + 70, wy + 340, 100, 20, [](FIBITMAP* now) { return NotBlank(now); });
    ASSERT_NE(seated, nullptr) << "the seats were not filled";
    FreeImage_Unload(seated);

    FIBITMAP* panels = StillAs(s, wx, wy, 1024, 728, 1500, "round_seats.png", 2, {cursor});
    ASSERT_NE(panels, nullptr);

    // The deal: seventeen face up, two piles of seventeen.
    server.Push({PeerAction::Send(8, 1, DealBody(1)), PeerAction::Send(8, 1, DealBody(2)), PeerAction::Send(8, 1, DealBody(0))});
    FIBITMAP* dealt = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* now) { return qxtest::DifferingPixels(panels, now) > 2000; });
    ASSERT_NE(dealt, nullptr) << "no deal drawn";
    FreeImage_Unload(dealt);
    dealt = StillAs(s, wx, wy, 1024, 728, 1500, "round_dealt.png", 2, {cursor});
    ASSERT_NE(dealt, nullptr);

    // The right seat's turn, its call of one, then the own turn: the call panel offers two and three.
    server.Push({PeerAction::Send(8, 2, Bytes({1, 0, 0, 15}))});
    FIBITMAP* turnSeen = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* now) { return qxtest::DifferingPixels(dealt, now) > 50; });
    ASSERT_NE(turnSeen, nullptr) << "the right seat's turn was not shown";
    FreeImage_Unload(turnSeen);
    // The turn arrows animate and the timer counts down: left out. The first changed frame may
    // hold only part of the turn, so the comparison waits for the rest to settle.
    const std::vector<Box> turnMoving = {cursor, {986, 336, 24, 28}, {986, 402, 24, 28}, {940, 402, 50, 28}};
    FIBITMAP* rightTurn = StillAs(s, wx, wy, 1024, 728, 1000, "round_right_turn.png", 2, turnMoving);
    ASSERT_NE(rightTurn, nullptr);
    FreeImage_Unload(rightTurn);
    server.Push({PeerAction::Send(8, 3, Bytes({1, 1})), PeerAction::Send(8, 2, Bytes({0, 1, 0, 15}))});
    const int cx = wx + 302, cy = wy + 420;
    FIBITMAP* call = s.WaitShot(cx, cy, 420, 40, [](FIBITMAP* now) { return NotBlank(now); });
    ASSERT_NE(call, nullptr) << "no call panel";
    FreeImage_Unload(call);
    call = StillAs(s, cx, cy, 420, 40, 500, "round_call_panel.png", 2, {});
    ASSERT_NE(call, nullptr);
    FreeImage_Unload(call);

    // "三分" clicked.
    // Below the shop's lower edge (y 449), still on the picture (428 to 456).
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(cx + 288 + 36), std::to_string(cy + 8 + 25), "click", "1"}), 0);
    std::string sent;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HasCallOf(server, &sent) && std::chrono::steady_clock::now() < deadline)
        server.WaitReceived(server.Received().size() + 1, 200);
    ASSERT_TRUE(HasCallOf(server, &sent)) << "the click sent no call";
    EXPECT_EQ(sent, Bytes({3}));
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);

    // The landlord: the hand now twenty cards, the landlord's mark on the own panel. The turn arrows
    // on the panels animate and are left out.
    const std::vector<Box> moving = {cursor, {210, 598, 24, 28}, {986, 336, 24, 28}, {986, 402, 24, 28}, {940, 402, 50, 28}};
    FIBITMAP* hand = s.WaitShot(wx + 14, wy + 560, 800, 160, [&](FIBITMAP* now) {
        FIBITMAP* was = FreeImage_Copy(dealt, 14, 560, 814, 720);
        const bool changed = qxtest::DifferingPixels(was, now) > 2000;
        FreeImage_Unload(was);
        return changed;
    });
    ASSERT_NE(hand, nullptr) << "the landlord's hand was not drawn";
    FreeImage_Unload(hand);
    // The bottom cards face up over the table for a while, then taken off it; below them the
    // round's bottom-card task fades in, stays and fades out.
    FIBITMAP* backs = FreeImage_Copy(dealt, 370, 66, 660, 174);
    FIBITMAP* bottom = s.WaitShot(wx + 370, wy + 66, 290, 108, [&](FIBITMAP* now) { return qxtest::DifferingPixels(backs, now) > 2000; });
    FreeImage_Unload(backs);
    ASSERT_NE(bottom, nullptr) << "the bottom cards were not turned up";
    FreeImage_Unload(bottom);
    // The region reaches the pointer's rest and the right seat's speech bubble (its call, shown
    // for 3 to 4 s above its panel): both left out.
    const std::vector<Box> cursorInBottom = {{cursor.x - 360, cursor.y - 66, cursor.w, cursor.h}, {668 - 360, 210 - 66, 136, 60}};
    bottom = StillAs(s, wx + 360, wy + 66, 350, 320, 300, "round_bottom_cards.png", 2, cursorInBottom);
    ASSERT_NE(bottom, nullptr);
    FreeImage_Unload(bottom);
    // Taken off the table for the small bottom-card window at the top.
    bottom = s.WaitShot(wx + 424, wy + 36, 176, 28, [](FIBITMAP* now) { return NotBlank(now); });
    ASSERT_NE(bottom, nullptr) << "the bottom cards stayed over the table";
    FreeImage_Unload(bottom);
    FIBITMAP* landlord = StillAs(s, wx, wy, 1024, 728, 1500, "round_landlord.png", 2, moving);
    ASSERT_NE(landlord, nullptr);
    FreeImage_Unload(landlord);
    FreeImage_Unload(dealt);
    FreeImage_Unload(panels);
}

// The game server (the server test peer, answering the login with 0): the program connects, logs
// in with its command line's user, token and room, and announces its local-link port to the
// platform client, which records the datagram.
TEST(TolmarSession, LogsInToTheGameServerAndAnnouncesItsPort) {
    HallPeer server;
    server.On(1, 1, {PeerAction::Send(1, 1, std::string(1, '\0'))});
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server))) << s.Error();
    ASSERT_TRUE(server.WaitReceived(1, qxtest::kStartBoundMs)) << "no login";
    const PeerPacket login = server.Received()[0];
    EXPECT_EQ(login.header.cmdBType, 1);
    EXPECT_EQ(login.header.cmdSType, 1);
    ASSERT_EQ(login.body.size(), 41u);
    EXPECT_EQ(login.body.substr(0, 10), std::string("\x2a\0\0\0tok3n\0", 10));
    EXPECT_EQ(login.body.substr(36), std::string("\x65\0\0\0\0", 5));  // room 101, flag 0
    // The announcement: (9,9), 14 bytes, the program's port from 9000 on.
    const bool announced = qxtest::SleepUntil(
        [&] { return s.Record().find(" 000900090FFF000E0000000023") != std::string::npos; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(announced) << s.Record();
}

// The platform client's datagrams reach the running program through its frame: a gold update,
// then the platform's exit (3,1) with 1: the program sends the leave request to the game server,
// tells the platform client the game ended and ends.
TEST(TolmarSession, PlatformsExitDatagramEndsTheGame) {
    HallPeer server;
    server.On(1, 1, {PeerAction::Send(1, 1, std::string(1, '\0'))});
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server), {"--send", "1,1,00000000000F4240", "--send", "3,1,01"})) << s.Error();
    int code = -1;
    ASSERT_TRUE(s.WaitEnd(qxtest::kStartBoundMs, &code)) << "tolmar did not end on the platform's exit: " << s.Record();
    EXPECT_EQ(code, 0);
    bool left = false;
    for (const auto& p : server.Received()) left = left || (p.header.cmdBType == 1 && p.header.cmdSType == 2);
    EXPECT_TRUE(left) << "no leave request";
    EXPECT_NE(s.Record().find(" 000300010FFF000B000001"), std::string::npos) << s.Record();
}

}  // namespace

// The first (8,6) request of the game server's log and its body.
bool HasPlayOf(const HallPeer& server, std::string* body) {
    for (const auto& p : server.Received())
        if (p.header.cmdBType == 8 && p.header.cmdSType == 6) {
            *body = p.body;
            return true;
        }
    return false;
}

// The own hand played with the mouse: this seat is the landlord (twenty cards, highest first;
// each card shows a strip 24 pixels wide from x 287), the free lead offers the play alone (hint
// and pass disabled); clicks raise and lower cards, a right click on the table plays the raised
// ones in hand order, and the server's echo takes them from the hand onto the table.
TEST(TolmarSession, OwnFreeLeadPlayedByClicksAndARightClick) {
    HallPeer server;
    server.On(1, 1, {PeerAction::Send(1, 1, Bytes({7})), PeerAction::Send(3, 1, Bytes({1}) + Le32(1) + Le32(20))});
    // The echo of the straight seven to jack.
    server.On(8, 6, {PeerAction::Send(8, 6, Bytes({0, 5, 5, 49, 0, 7, 5, 1, 11, 1, 10, 1, 9, 1, 8, 1, 7}))});
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    ASSERT_TRUE(server.WaitReceived(1, qxtest::kStartBoundMs)) << "no login";
    const int wx = table->x, wy = table->y;
    constexpr int kRestX = 700, kRestY = 330;
    auto rest = [&] { return s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}); };
    ASSERT_EQ(rest(), 0);
    const Box cursor{kRestX - 4, kRestY - 4, 44, 44};
    // The seats, the deal and this seat the landlord with three bottom cards.
    server.Push({PeerAction::Send(1, 6, SeatBody(42, 0, "player1", 1200, 1)), PeerAction::Send(1, 6, SeatBody(43, 1, "east", 300, 0)),
                 PeerAction::Send(1, 6, SeatBody(44, 2, "west", 50, 1)), PeerAction::Send(8, 1, DealBody(1)),
                 PeerAction::Send(8, 1, DealBody(2)), PeerAction::Send(8, 1, DealBody(0))});
    // The turn arrows and the timers animate: left out.
    const std::vector<Box> moving = {cursor, {210, 598, 24, 28}, {186, 336, 24, 28}, {986, 336, 24, 28}, {940, 402, 50, 28},
                                     {140, 402, 50, 28}, {186, 402, 24, 28}, {986, 402, 24, 28}, {150, 668, 84, 28}};
    FIBITMAP* dealt = StillFor(s, wx, wy, 1024, 728, 1500, moving);
    ASSERT_NE(dealt, nullptr);
    FreeImage_Unload(dealt);
    server.Push({PeerAction::Send(8, 4, Bytes({0, 1, 3, 4, 3, 4, 5, 8, 14, 16, 18}))});
    // The bottom cards over the table, then taken off it.
    FIBITMAP* bottom = s.WaitShot(wx + 370, wy + 66, 290, 108, [](FIBITMAP* now) { return NotBlank(now); });
    ASSERT_NE(bottom, nullptr) << "the bottom cards were not turned up";
    FreeImage_Unload(bottom);
    bottom = s.WaitShot(wx + 424, wy + 36, 176, 28, [](FIBITMAP* now) { return NotBlank(now); });
    ASSERT_NE(bottom, nullptr) << "the bottom cards stayed over the table";
    FreeImage_Unload(bottom);

    // The own free lead: "出牌" enabled, "提示" and "过" disabled.
    server.Push({PeerAction::Send(8, 5, Bytes({0, 1, 20, 15}))});
    FIBITMAP* bar = s.WaitShot(wx + 362, wy + 420, 300, 60, [](FIBITMAP* now) { return NotBlank(now); });
    ASSERT_NE(bar, nullptr) << "no operation bar";
    FreeImage_Unload(bar);
    bar = StillAs(s, wx + 362, wy + 420, 300, 60, 500, "play_free_lead.png", 2, {});
    ASSERT_NE(bar, nullptr);
    FreeImage_Unload(bar);

    // Clicks raise the jack, ten, a nine, the eight and the seven; the big joker is raised and
    // lowered again. The pointer settles over a card before its click.
    auto clickCard = [&](int index) {
        const int x = wx + 287 + 24 * index + 12, y = wy + 620;
        return s.Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.4", "click", "1", "sleep", "0.2"});
    };
    for (int index : {0, 8, 9, 11, 12, 13, 0}) ASSERT_EQ(clickCard(index), 0) << index;
    ASSERT_EQ(rest(), 0);
    FIBITMAP* raised = StillAs(s, wx + 280, wy + 540, 500, 130, 800, "play_raised.png", 2, {});
    ASSERT_NE(raised, nullptr);
    FreeImage_Unload(raised);

    // A right click on the bare table plays them: (8,6) with the straight's type and the cards
    // in hand order.
    ASSERT_EQ(s.Xdotool({"click", "3"}), 0);
    std::string sent;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HasPlayOf(server, &sent) && std::chrono::steady_clock::now() < deadline)
        server.WaitReceived(server.Received().size() + 1, 200);
    ASSERT_TRUE(HasPlayOf(server, &sent)) << "the right click sent no play";
    EXPECT_EQ(sent, Bytes({5, 5, 49, 0, 7, 5, 1, 11, 1, 10, 1, 9, 1, 8, 1, 7}));
    // The echo: the five cards leave the hand for the table, the bar closes.
    FIBITMAP* played = StillAs(s, wx, wy, 1024, 728, 1500, "play_echoed.png", 2, moving);
    ASSERT_NE(played, nullptr);
    FreeImage_Unload(played);
}

// The pixels of the question's amount box (136, 46 of the question, 96 x 20, its white ground
// left out by a pixel) darker than mid grey: what is written in it.
int WrittenInAmountBox(FIBITMAP* question) {
    const int h = static_cast<int>(FreeImage_GetHeight(question));
    int n = 0;
    for (int y = 48; y < 64; ++y) {
        const BYTE* p = FreeImage_GetScanLine(question, h - 1 - y);
        for (int x = 138; x < 230; ++x)
            if (p[3 * x] + p[3 * x + 1] + p[3 * x + 2] < 3 * 128) ++n;
    }
    return n;
}

// A click on the question at (x, y); `raises` for the plus, whose new amount shows in the box.
struct CarryClick {
    int x, y;
    bool raises;
};

// The carried-coins question of a gold room's login (gold 50000, the room's threshold 1000)
// against the game-server peer answering the login with 0: the question comes before any seat or
// deal, its box shows the preset, and the table waits for the answer. Answered by clicks: plus
// once (the box shows the new amount), then OK, sends the ready request with 11000; plus, minus
// (each showing its amount) and OK send it with the threshold again. The deal follows the ready
// request. QX_KEEP_SHOT names a folder that gets the question.
void AnswerCarryQuestion(const std::vector<CarryClick>& clicks, const std::string& readyBody, const char* shotName) {
    GamePeer server;
    ASSERT_TRUE(qxtest::StartGamePeer(server, 7));
    server.SetAcceptCode(0);  // a first login: the table waits for the ready request
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(qxtest::LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    ASSERT_TRUE(server.WaitFor(false, 1, 1, 1, qxtest::kStartBoundMs)) << "no login";
    const int qx = table->x + 352, qy = table->y + 249;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(qx + 160), std::to_string(qy + 140)}), 0);
    FIBITMAP* question = Settled(s, qx, qy, 320, 230);
    ASSERT_NE(question, nullptr) << "no carried-coins question";
    if (const char* keep = std::getenv("QX_KEEP_SHOT"))
        FreeImage_Save(FIF_PNG, question, (std::string(keep) + "/" + shotName).c_str(), 0);
    EXPECT_FALSE(server.WaitFor(true, 1, 6, 1, 0)) << "seated before the question was answered";
    EXPECT_FALSE(server.WaitFor(true, 8, 1, 1, 0)) << "dealt before the question was answered";
    EXPECT_GT(WrittenInAmountBox(question), 20) << "the box shows no amount";
    for (const auto& [x, y, raises] : clicks) {
        FIBITMAP* before = s.Shot(qx, qy, 320, 230);
        ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(qx + x), std::to_string(qy + y), "click", "1"}), 0);
        // The click answered: the window changed (the amount or the window gone).
        FIBITMAP* after = s.WaitShot(qx, qy, 320, 230, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 20; });
        EXPECT_NE(after, nullptr) << "the click at " << x << "," << y << " changed nothing";
        if (after && raises) {
            FIBITMAP* boxBefore = FreeImage_Copy(before, 136, 46, 232, 66);
            FIBITMAP* boxAfter = s.WaitShot(qx + 136, qy + 46, 96, 20, [&](FIBITMAP* now) { return qxtest::DifferingPixels(boxBefore, now) > 10; });
            EXPECT_NE(boxAfter, nullptr) << "the box shows no new amount";
            if (boxAfter) FreeImage_Unload(boxAfter);
            FreeImage_Unload(boxBefore);
        }
        if (after) FreeImage_Unload(after);
        FreeImage_Unload(before);
    }
    ASSERT_TRUE(server.WaitFor(false, 1, 3, 1, qxtest::kAnswerBoundMs)) << "no ready request";
    EXPECT_TRUE(server.WaitFor(true, 8, 1, 3, qxtest::kAnswerBoundMs)) << "no deal after the ready request";
    size_t readyAt = 0, dealAt = 0;
    const auto log = server.Log();
    for (size_t i = 0; i < log.size(); ++i) {
        if (!log[i].sent && log[i].big == 1 && log[i].small == 3 && readyAt == 0) {
            readyAt = i + 1;
            EXPECT_EQ(log[i].body, readyBody);
        }
        if (log[i].sent && log[i].big == 8 && log[i].small == 1 && dealAt == 0) dealAt = i + 1;
    }
    EXPECT_LT(readyAt, dealAt);
    FreeImage_Unload(question);
}

TEST(TolmarSession, CarryQuestionAnsweredWithPlusAndOk) {
    using namespace std::string_literals;
    AnswerCarryQuestion({{260, 52, true}, {160, 200, false}}, "\0\xF8\x2A\0\0\0\0\0\0"s, "carry_question.png");
}

TEST(TolmarSession, CarryQuestionAnsweredWithPlusMinusAndOk) {
    using namespace std::string_literals;
    AnswerCarryQuestion({{260, 52, true}, {116, 52, true}, {160, 200, false}}, "\0\xE8\x03\0\0\0\0\0\0"s,
                        "carry_question_minus.png");
}
