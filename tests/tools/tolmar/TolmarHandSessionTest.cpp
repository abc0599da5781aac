// The own hand played as a user plays it: tolmar under a display server of its own, real X input
// through xdotool and a scripted game server (the hall peer) driving the round. The cases go from
// the deal through the loot offer and the landlord to the plays: the loot buttons, a drag over the
// hand, the hints of a must-beat turn, the pause after a rocket; then the trusteeship overlay, the
// hover lift, the last-round window, the hand sort and the left border's drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallPeer.h"

namespace tolmarhand {

using qxtest::TolmarSession;
using Clock = std::chrono::steady_clock;

struct Box {
    int x, y, w, h;
};

std::string Bytes(std::initializer_list<int> v) {
    std::string b;
    for (int c : v) b.push_back(static_cast<char>(c));
    return b;
}

std::string Le32(uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

// (1,6) for a seat: user, seat, nickname in 16 bytes, a further number, score, its sign, coins, sex.
std::string Seat(uint32_t user, int seat, const std::string& nick, int sex) {
    std::string b = Le32(user) + Bytes({seat}) + nick + std::string(16 - nick.size(), '\0') + Le32(7);
    return b + Le32(100) + Le32(0) + Bytes({0}) + Le32(1500) + Le32(0) + Bytes({sex});
}

// (8,1) for a seat: seventeen cards (colour, value) for this seat, backs for the others. The own
// cards hold 3-4-5-6-7-7 side by side and no joker; the bottom cards add 2♠, A♠ and J♥.
std::string Deal(int seat) {
    const std::vector<std::pair<int, int>> own = {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {4, 7}, {1, 8}, {1, 9}, {1, 10},
                                                  {1, 11}, {1, 12}, {1, 13}, {1, 14}, {2, 15}, {1, 15}, {2, 12}, {8, 9}};
    std::string b = Bytes({seat, 17});
    for (const auto& [colour, value] : own) b += seat == 0 ? Bytes({colour, value}) : Bytes({0, 0});
    return b;
}

// (8,4): this seat the landlord with the three bottom cards.
const std::string kLandlord = Bytes({0, 1, 3, 4, 3, 8, 15, 8, 14, 4, 11});

int AgainstGolden(FIBITMAP* shot, const std::string& name, std::vector<Box> omitted) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    t.skip = [omitted = std::move(omitted)](int x, int y, const BYTE*) {
        for (const Box& b : omitted)
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
        return false;
    };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

// Light pixels (the text on the dark panels, a card face).
int BrightPixels(FIBITMAP* shot) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(shot, y);
        for (int x = 0; x < w; ++x) n += p[3 * x + FI_RGBA_RED] > 150 && p[3 * x + FI_RGBA_GREEN] > 150;
    }
    return n;
}

// The play notice's orange text (the dark table, the cards and the panels' golden borders hold
// none of it).
int NoticePixels(FIBITMAP* shot) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(shot, y);
        for (int x = 0; x < w; ++x) {
            const int red = p[3 * x + FI_RGBA_RED], green = p[3 * x + FI_RGBA_GREEN], blue = p[3 * x + FI_RGBA_BLUE];
            n += red > 150 && red - green > 90 && blue < 60;
        }
    }
    return n;
}

bool AnyLit(FIBITMAP* shot) { return qxtest::DrawnShot(shot); }

// Pixels differing between two shots of one size outside the boxes (shot coordinates).
int Differing(FIBITMAP* a, FIBITMAP* b, const std::vector<Box>& omitted = {}) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    if (w != static_cast<int>(FreeImage_GetWidth(b)) || h != static_cast<int>(FreeImage_GetHeight(b))) return -1;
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

// A picture owned by the test: unloaded when it goes.
class Shot {
public:
    Shot(FIBITMAP* p = nullptr) : p_(p) {}
    ~Shot() { Reset(); }
    Shot(Shot&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Shot& operator=(Shot&& o) noexcept {
        Reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    void Reset(FIBITMAP* p = nullptr) {
        if (p_) FreeImage_Unload(p_);
        p_ = p;
    }
    FIBITMAP* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    FIBITMAP* p_;
};

// The played round of one case: the display, the program, the scripted server and the window.
class Round {
public:
    HallPeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    static constexpr int kRestX = 700, kRestY = 330;
    const Box cursor{kRestX - 4, kRestY - 4, 44, 44};
    // What the table animates on its own: the turn arrows, the timers.
    const std::vector<Box> moving = {cursor,           {210, 598, 24, 28}, {186, 336, 24, 28}, {986, 336, 24, 28},
                                     {940, 402, 50, 28}, {140, 402, 50, 28}, {186, 402, 24, 28}, {986, 402, 24, 28},
                                     {150, 668, 84, 28}};

    // Started, seated and dealt; the table at rest.
    void Start() {
        server.On(1, 1, {PeerAction::Send(1, 1, Bytes({7})), PeerAction::Send(3, 1, Bytes({1}) + Le32(1) + Le32(20))});
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
        std::string line = "127.0.0.1-" + std::to_string(server.Port()) +
                           "-101-tok3n-42-50000-wendrel-%PORT%-\u91d1\u5e01\u573a-\u65b0\u624b\u573a-player1-11";
        ASSERT_TRUE(s.StartWithPlatform(line)) << s.Error();
        const auto table = s.WaitWindow(1024, 728);
        ASSERT_TRUE(table) << "no table window";
        ASSERT_TRUE(server.WaitReceived(1, 30000)) << "no login";
        wx = table->x;
        wy = table->y;
        ASSERT_EQ(Rest(), 0);
        server.Push({PeerAction::Send(1, 6, Seat(42, 0, "player1", 1)), PeerAction::Send(1, 6, Seat(43, 1, "east", 0)),
                     PeerAction::Send(1, 6, Seat(44, 2, "west", 1)), PeerAction::Send(8, 1, Deal(1)),
                     PeerAction::Send(8, 1, Deal(2)), PeerAction::Send(8, 1, Deal(0))});
        Shot dealt(Still(0, 0, 1024, 728, 1500, moving));
        ASSERT_TRUE(dealt);
    }
    // The landlord's bottom cards over the table, then taken off it for the small window.
    void Landlord() {
        server.Push({PeerAction::Send(8, 4, kLandlord)});
        Shot bottom(s.WaitShot(wx + 424, wy + 36, 176, 28, [](FIBITMAP* now) { return AnyLit(now); }));
        ASSERT_TRUE(bottom) << "the bottom cards never reached their small window";
        Shot still(Still(0, 0, 1024, 728, 1000, moving));
        ASSERT_TRUE(still);
    }
    int Rest() { return s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}); }
    // A left click at a window point, the pointer settled there first.
    int ClickAt(int x, int y, const char* button = "1") {
        return s.Xdotool({"mousemove", std::to_string(wx + x), std::to_string(wy + y), "sleep", "0.3", "click", button, "sleep", "0.2"});
    }
    // The region (window coordinates) unchanged outside the boxes for `stillMs` (and, with `ready`,
    // holding it).
    FIBITMAP* Still(int x, int y, int w, int h, int stillMs, const std::vector<Box>& omitted = {}, int boundMs = 30000,
                    const std::function<bool(FIBITMAP*)>& ready = {}) {
        FIBITMAP* last = nullptr;
        auto since = Clock::now();
        FIBITMAP* shot = s.WaitShot(wx + x, wy + y, w, h, [&](FIBITMAP* now) {
            const auto at = Clock::now();
            if (!last || Differing(last, now, omitted) != 0 || !AnyLit(now) || (ready && !ready(now))) {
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
    // The region once it shows the golden picture `name` outside the boxes and stays so: a busy
    // client may draw a change in steps, each still for a while. Null, with the test failed and
    // told how far the last look was from the picture (that look kept), when it never does.
    FIBITMAP* StillAs(int x, int y, int w, int h, int stillMs, const std::string& name, const std::vector<Box>& omitted = {},
                      int boundMs = 30000) {
        FIBITMAP* got = Still(x, y, w, h, stillMs, omitted, boundMs, [&](FIBITMAP* now) { return AgainstGolden(now, name, omitted) == 0; });
        if (!got) {
            FIBITMAP* last = s.Shot(wx + x, wy + y, w, h);
            qxtest::KeepSessionShot(last, "failed_" + name);
            ADD_FAILURE() << name << ": " << AgainstGolden(last, name, omitted) << " pixels differ";
            FreeImage_Unload(last);
        }
        return got;
    }
    // The region once it differs from `before` in more than `pixels` pixels.
    FIBITMAP* Changed(int x, int y, int w, int h, FIBITMAP* before, int pixels) {
        return s.WaitShot(wx + x, wy + y, w, h, [&](FIBITMAP* now) { return Differing(before, now) > pixels; });
    }
    // The bodies of the requests (b, s) received so far.
    std::vector<std::string> Requests(int b, int st) const {
        std::vector<std::string> out;
        for (const auto& p : server.Received())
            if (p.header.cmdBType == b && p.header.cmdSType == st) out.push_back(p.body);
        return out;
    }
    // Waits (bounded) until `count` requests (b, s) arrived.
    bool WaitRequests(int b, int st, size_t count) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Requests(b, st).size() < count && Clock::now() < deadline) server.WaitReceived(server.Received().size() + 1, 200);
        return Requests(b, st).size() >= count;
    }
};

// Hand cards show a strip 24 pixels wide from x 285 (twenty cards); y 618 is on every card.
int CardX(int index) { return 285 + 24 * index + 12; }
constexpr int kCardY = 618;
// The hand's region and the operation bar's.
constexpr Box kHand{278, 528, 545, 140};

// Each of the `count` cards of a shot of the hand region by its left border: '^' raised (the
// border reaches row 20 of the shot), '-' lifted by the hover (row 29), '.' down (its top is at
// row 33). A raised card's face covers its right neighbours' strips, but its left border is its
// own. (Read this way, a failure names the cards that are up or down.)
std::string HandTops(FIBITMAP* hand, int count) {
    const int h = static_cast<int>(FreeImage_GetHeight(hand));
    const int first = 525 - 24 * (count / 2) - kHand.x;
    auto border = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int red = FreeImage_GetScanLine(hand, h - 1 - y)[3 * (x + dx) + FI_RGBA_RED];
            if (red >= 25 && red <= 90) return true;
        }
        return false;
    };
    std::string tops;
    for (int i = 0; i < count; ++i) {
        const int x = first + 24 * i;
        tops += border(x, 20) ? '^' : border(x, 29) ? '-' : '.';
    }
    return tops;
}
constexpr Box kBar{362, 420, 300, 60};
// The operation bar's buttons: play, hint, pass.
constexpr int kBarY = 452, kPlayX = 410, kHintX = 520, kPassX = 630;

// The loot offer, its answer and a seat's loot; the landlord's free lead; a drag over the low
// cards greys them while it lasts and raises the straight on release; the hints of a must-beat
// turn; after a rocket the next turn waits its pause and the hint, having none, passes.
TEST(TolmarHand, LootDragHintsAndTheRocketPause) {
    Round r;
    ASSERT_NO_FATAL_FAILURE(r.Start());
    // (8,11): the own seat offered the loot for 15 s: "抢地主" and "不抢", the hint button hidden,
    // the own timer.
    r.server.Push({PeerAction::Send(8, 11, Bytes({0, 0, 15}))});
    Shot bar(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, kBar.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(bar) << "no loot offer";
    // Left out: the turn arrow and the timer's seconds beside its caption.
    const std::vector<Box> offerMoving = {r.cursor, {210, 598, 24, 28}, {167, 666, 68, 30}};
    Shot offer(r.StillAs(0, 0, 1024, 728, 800, "hand_loot_offer.png", offerMoving));
    ASSERT_TRUE(offer);
    // "抢地主" clicked: (8,9) 1.
    ASSERT_EQ(r.ClickAt(kPlayX, kBarY), 0);
    ASSERT_TRUE(r.WaitRequests(8, 9, 1)) << "the loot click sent nothing";
    EXPECT_EQ(r.Requests(8, 9)[0], Bytes({1}));
    ASSERT_EQ(r.Rest(), 0);
    // (8,9) the right seat looted: the information bar's multiple (label 9, beside "倍数") doubles.
    const Box info{14, 36, 300, 62};
    Shot infoBefore(r.Still(info.x, info.y, info.w, info.h, 300));
    ASSERT_TRUE(infoBefore);
    r.server.Push({PeerAction::Send(8, 9, Bytes({1, 1}))});
    Shot doubled(r.Changed(info.x, info.y, info.w, info.h, infoBefore.get(), 20));
    ASSERT_TRUE(doubled) << "the multiple did not change";
    doubled.Reset(r.StillAs(info.x, info.y, info.w, info.h, 300, "info_multiple_looted.png", {}));
    ASSERT_TRUE(doubled);

    ASSERT_NO_FATAL_FAILURE(r.Landlord());
    // The free lead: the play alone enabled (the picture of the first session case).
    r.server.Push({PeerAction::Send(8, 5, Bytes({0, 1, 20, 15}))});
    bar.Reset(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, kBar.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(bar);
    bar.Reset(r.StillAs(kBar.x, kBar.y, kBar.w, kBar.h, 500, "play_free_lead.png", {}));
    ASSERT_TRUE(bar);

    // A drag from the second seven to the three: the six cards greyed while the button is held.
    Shot flat(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 500));
    ASSERT_TRUE(flat);
    ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx + CardX(14)), std::to_string(r.wy + kCardY), "sleep", "0.3",
                           "mousedown", "1", "mousemove", std::to_string(r.wx + CardX(16)), std::to_string(r.wy + kCardY + 10),
                           "mousemove", std::to_string(r.wx + CardX(19) + 20), std::to_string(r.wy + kCardY + 20)}),
              0);
    const Box handCursor{CardX(19) + 20 - kHand.x - 4, kCardY + 20 - kHand.y - 4, 44, 44};
    Shot grey(r.Changed(kHand.x, kHand.y, kHand.w, kHand.h, flat.get(), 2000));
    ASSERT_TRUE(grey) << "the dragged cards were not greyed";
    grey.Reset(r.StillAs(kHand.x, kHand.y, kHand.w, kHand.h, 500, "hand_drag_grey.png", {handCursor}));
    ASSERT_TRUE(grey);
    ASSERT_EQ(r.s.Xdotool({"mouseup", "1"}), 0);
    ASSERT_EQ(r.Rest(), 0);
    Shot raised(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 800));
    ASSERT_TRUE(raised);
    EXPECT_EQ(HandTops(raised.get(), 20), "..............^.^^^^");  // 7♥ 6 5 4 3; 7♦ stays

    // Played by the play button; the server echoes what it received.
    ASSERT_EQ(r.ClickAt(kPlayX, kBarY), 0);
    ASSERT_TRUE(r.WaitRequests(8, 6, 1)) << "the play button sent nothing";
    const std::string straight = r.Requests(8, 6)[0];
    ASSERT_EQ(straight.size(), 16u);
    EXPECT_EQ(straight.substr(0, 6), Bytes({5, 5, 49, 0, 3, 5}));  // a straight's key is its lowest card
    ASSERT_EQ(r.Rest(), 0);
    // The right seat beats it with 4 to 8, the left seat passes; the own must-beat turn.
    r.server.Push({PeerAction::Send(8, 6, Bytes({0}) + straight), PeerAction::Send(8, 5, Bytes({1, 2, 20, 15})),
                   PeerAction::Send(8, 6, Bytes({1, 5, 5, 49, 0, 4, 5, 2, 8, 2, 7, 2, 6, 2, 5, 2, 4})),
                   PeerAction::Send(8, 5, Bytes({2, 2, 20, 15})), PeerAction::Send(8, 6, Bytes({2, 0, 0, 0, 0, 0, 0})),
                   PeerAction::Send(8, 5, Bytes({0, 2, 20, 15}))});
    Shot mustBeat(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, kBar.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(mustBeat) << "no must-beat turn";
    mustBeat.Reset(r.StillAs(kBar.x, kBar.y, kBar.w, kBar.h, 500, "hand_must_beat_bar.png", {}));
    ASSERT_TRUE(mustBeat);
    // The hints: each click raises the next beating straight, and they come round again.
    // The fifteen cards left: 2 2 2 A A K Q Q J J 10 9 9 8 7.
    std::vector<std::string> hints;
    for (int click = 0; click < 8; ++click) {
        ASSERT_EQ(r.ClickAt(kHintX, kBarY), 0);
        ASSERT_EQ(r.Rest(), 0);
        Shot hint(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 600));
        ASSERT_TRUE(hint);
        const std::string tops = HandTops(hint.get(), 15);
        if (!hints.empty() && tops == hints.front()) break;
        hints.push_back(tops);
    }
    // 7-J, 8-Q, 9-K, 10-A: four hints of five cards each, then the first again.
    ASSERT_EQ(hints.size(), 4u);
    EXPECT_EQ(hints[0], "........^.^^.^^");
    for (size_t i = 0; i < hints.size(); ++i) {
        EXPECT_EQ(std::count(hints[i].begin(), hints[i].end(), '^'), 5) << hints[i];
        for (size_t j = 0; j < i; ++j) EXPECT_NE(hints[i], hints[j]);
    }
    // The pass button: (8,6) with six zeros.
    ASSERT_EQ(r.ClickAt(kPassX, kBarY), 0);
    ASSERT_TRUE(r.WaitRequests(8, 6, 2)) << "the pass button sent nothing";
    EXPECT_EQ(r.Requests(8, 6)[1], std::string(6, '\0'));
    ASSERT_EQ(r.Rest(), 0);

    // The right seat leads the rocket; the own turn that follows waits out the rocket's pause.
    r.server.Push({PeerAction::Send(8, 6, Bytes({0, 0, 0, 0, 0, 0, 0})), PeerAction::Send(8, 5, Bytes({1, 1, 20, 15}))});
    Shot quiet(r.Still(0, 0, 1024, 728, 800, r.moving));
    ASSERT_TRUE(quiet);
    const auto rocketAt = Clock::now();
    r.server.Push({PeerAction::Send(8, 6, Bytes({1, 2, 1, 224, 0, 17, 2, 16, 18, 16, 17})),
                   PeerAction::Send(8, 5, Bytes({0, 2, 20, 15}))});
    Shot afterRocket(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, kBar.h,
                                  [&](FIBITMAP* now) { return Differing(mustBeat.get(), now) < 20; }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - rocketAt).count();
    ASSERT_TRUE(afterRocket) << "the own turn after the rocket never came";
    EXPECT_GE(waited, 2800);
    // Nothing beats the rocket: the hint tells so and passes.
    ASSERT_EQ(r.ClickAt(kHintX, kBarY), 0);
    ASSERT_TRUE(r.WaitRequests(8, 6, 3)) << "the hint without a beating play did not pass";
    EXPECT_EQ(r.Requests(8, 6)[2], std::string(6, '\0'));
    ASSERT_EQ(r.Rest(), 0);
    // The notice "没有大过上家的牌" on the play notice panel (it fades in and out: its text is
    // looked for, not its picture).
    Shot notice(r.s.WaitShot(r.wx + 362, r.wy + 384, 300, 32, [](FIBITMAP* now) { return NoticePixels(now) > 40; }));
    EXPECT_TRUE(notice) << "no notice";
}

// A refused play is told above the play buttons and nothing is sent: the play with nothing raised
// ("请选择牌"), then with 3 and 4 raised, no valid hand ("出牌不符合规则"). Each notice fades in,
// stays long enough to be read and fades out; the place holds nothing (no empty bar) before,
// between and after them.
TEST(TolmarHand, RefusedPlaysAreToldAboveThePlayButtons) {
    Round r;
    ASSERT_NO_FATAL_FAILURE(r.Start());
    ASSERT_NO_FATAL_FAILURE(r.Landlord());
    r.server.Push({PeerAction::Send(8, 5, Bytes({0, 1, 20, 15}))});
    Shot bar(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, kBar.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(bar) << "no own turn";
    constexpr Box kTip{362, 384, 300, 32};
    auto bare = [&] {
        Shot quiet(r.s.WaitShot(r.wx + kTip.x, r.wy + kTip.y, kTip.w, kTip.h, [](FIBITMAP* now) { return !AnyLit(now); }, 10000));
        return static_cast<bool>(quiet);
    };
    EXPECT_TRUE(bare()) << "something stands above the play buttons before any notice";
    struct Refusal {
        std::vector<int> raise;  // hand indexes clicked first
        const char* golden;
    };
    for (const Refusal& c : {Refusal{{}, "play_tip_choose.png"}, Refusal{{19, 18}, "play_tip_invalid.png"}}) {
        SCOPED_TRACE(c.golden);
        for (int card : c.raise) ASSERT_EQ(r.ClickAt(CardX(card), kCardY), 0);
        if (!c.raise.empty()) {
            // The clicked cards up before the play is clicked: a busy client takes a click in a
            // while after it came.
            ASSERT_EQ(r.Rest(), 0);
            Shot up(r.s.WaitShot(r.wx + kHand.x, r.wy + kHand.y, kHand.w, kHand.h,
                                 [](FIBITMAP* now) { return HandTops(now, 20) == "..................^^"; }, 30000));
            ASSERT_TRUE(up) << "the clicked cards were not raised";
        }
        ASSERT_EQ(r.ClickAt(kPlayX, kBarY), 0);
        ASSERT_EQ(r.Rest(), 0);
        // Shown and held: the text unchanged over 400 ms.
        Shot shown(r.s.WaitShot(r.wx + kTip.x, r.wy + kTip.y, kTip.w, kTip.h, [](FIBITMAP* now) { return NoticePixels(now) > 40; }));
        if (!shown) qxtest::KeepSessionShot(Shot(r.s.Shot(r.wx, r.wy, 1024, 728)).get(), std::string("failed_no_notice_") + c.golden);
        ASSERT_TRUE(shown) << "no notice (the table's last look kept in the shots folder)";
        Shot held(r.StillAs(kTip.x, kTip.y, kTip.w, kTip.h, 400, c.golden, {}, 3000));
        ASSERT_TRUE(held) << "the notice did not stay to be read";
        EXPECT_GT(NoticePixels(held.get()), 40) << "the notice went before it could be read";
        EXPECT_TRUE(bare()) << "the notice's place kept something after it went";
        EXPECT_TRUE(r.Requests(8, 6).empty()) << "a refused play was sent";
    }
    // The raised pair stays up for another try.
    Shot hand(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 500));
    ASSERT_TRUE(hand);
    EXPECT_EQ(HandTops(hand.get(), 20), "..................^^");
}

// The landlord's hand outside the own turn: the hover lift follows the pointer from card to card,
// stays on the card under a resting pointer's small motions, and drops when it leaves the hand. In the own turn the trusteeship message hides the play and
// shows the looping overlay, whose click asks the server to end it; meanwhile the card under the
// pointer is highlighted until the pointer leaves the window. A circuit played round makes
// the last round, opened and closed by its button; the sort button regroups the hand and back.
TEST(TolmarHand, HoverTrusteeshipLastRoundAndSort) {
    Round r;
    ASSERT_NO_FATAL_FAILURE(r.Start());
    ASSERT_NO_FATAL_FAILURE(r.Landlord());
    // The right seat's turn: the hover lift.
    r.server.Push({PeerAction::Send(8, 5, Bytes({1, 1, 20, 15}))});
    Shot flat(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 800));
    ASSERT_TRUE(flat);
    for (int card : {3, 4}) {
        SCOPED_TRACE(card);
        ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx + CardX(card)), std::to_string(r.wy + kCardY)}), 0);
        const Box handCursor{CardX(card) - kHand.x - 4, kCardY - kHand.y - 4, 44, 44};
        Shot lifted(r.s.WaitShot(r.wx + kHand.x, r.wy + kHand.y, kHand.w, kHand.h,
                                 [&](FIBITMAP* now) { return Differing(flat.get(), now, {handCursor}) > 100; }));
        ASSERT_TRUE(lifted) << "no hover lift";
        lifted.Reset(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 500, {handCursor}));
        std::string tops(20, '.');
        tops[static_cast<size_t>(card)] = '-';
        EXPECT_EQ(HandTops(lifted.get(), 20), tops);
        // Small motions of the resting pointer over the lifted card keep the lift on it.
        for (int nudge : {2, -2}) {
            ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx + CardX(card) + nudge), std::to_string(r.wy + kCardY + nudge)}), 0);
            Shot nudged(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 500, {handCursor}));
            ASSERT_TRUE(nudged);
            EXPECT_EQ(HandTops(nudged.get(), 20), tops) << "moved by " << nudge;
        }
    }
    ASSERT_EQ(r.Rest(), 0);
    Shot dropped(r.s.WaitShot(r.wx + kHand.x, r.wy + kHand.y, kHand.w, kHand.h,
                              [&](FIBITMAP* now) { return HandTops(now, 20) == std::string(20, '.'); }));
    EXPECT_TRUE(dropped) << "the hover lift stayed after the pointer left the hand";

    // The own free lead, then the trusteeship: the bar hidden, the overlay's animation looping.
    r.server.Push({PeerAction::Send(8, 5, Bytes({0, 1, 20, 15}))});
    Shot bar(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, kBar.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(bar);
    r.server.Push({PeerAction::Send(1, 10, Bytes({0, 1}))});
    Shot hidden(r.s.WaitShot(r.wx + kBar.x, r.wy + kBar.y, kBar.w, 40, [](FIBITMAP* now) { return !AnyLit(now); }));
    EXPECT_TRUE(hidden) << "the play bar stayed";
    const Box overlay{412, 470, 200, 44}, spinner{12, 14, 16, 16};
    Shot frame(r.s.WaitShot(r.wx + overlay.x, r.wy + overlay.y, overlay.w, overlay.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(frame) << "no trusteeship overlay";
    Shot shown(r.StillAs(overlay.x, overlay.y, overlay.w, overlay.h, 800, "hand_trusteeship.png", {spinner}));
    ASSERT_TRUE(shown);
    // Looping: its picture changes again and again.
    Shot first(r.s.Shot(r.wx + overlay.x + spinner.x, r.wy + overlay.y + spinner.y, spinner.w, spinner.h));
    for (int turn = 0; turn < 2; ++turn) {
        Shot next(r.s.WaitShot(r.wx + overlay.x + spinner.x, r.wy + overlay.y + spinner.y, spinner.w, spinner.h,
                               [&](FIBITMAP* now) { return Differing(first.get(), now) > 0; }, 5000));
        ASSERT_TRUE(next) << "the trusteeship animation stood still";
        first = std::move(next);
    }
    // In trusteeship the card under the pointer shows the hover highlight; once the pointer has
    // left the window, the hand is drawn plain again.
    Shot plain(r.Still(kHand.x, kHand.y, kHand.w, kHand.h, 500));
    ASSERT_TRUE(plain);
    ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx + CardX(5)), std::to_string(r.wy + kCardY)}), 0);
    const Box pointer{CardX(5) - kHand.x - 4, kCardY - kHand.y - 4, 44, 44};
    Shot tinted(r.s.WaitShot(r.wx + kHand.x, r.wy + kHand.y, kHand.w, kHand.h,
                             [&](FIBITMAP* now) { return Differing(plain.get(), now, {pointer}) > 20; }));
    ASSERT_TRUE(tinted) << "no hover highlight in trusteeship";
    const int outsideX = r.wx + 1024 + 20 < 1280 ? r.wx + 1024 + 20 : r.wx - 20;
    ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(outsideX), std::to_string(r.wy + 300)}), 0);
    Shot untinted(r.s.WaitShot(r.wx + kHand.x, r.wy + kHand.y, kHand.w, kHand.h,
                               [&](FIBITMAP* now) { return Differing(plain.get(), now) == 0; }));
    EXPECT_TRUE(untinted) << "the card kept the hover highlight after the pointer left the window";
    ASSERT_EQ(r.ClickAt(overlay.x + spinner.x + 8, overlay.y + spinner.y + 8), 0);
    ASSERT_TRUE(r.WaitRequests(1, 10, 1)) << "the overlay's click sent nothing";
    EXPECT_EQ(r.Requests(1, 10)[0], Bytes({0}));
    ASSERT_EQ(r.Rest(), 0);
    // The server ends it: the overlay goes, the play bar is back.
    r.server.Push({PeerAction::Send(1, 10, Bytes({0, 0}))});
    // (Below the play bar, which comes back over the overlay's top.)
    Shot back(r.s.WaitShot(r.wx + overlay.x, r.wy + 481, overlay.w, overlay.y + overlay.h - 481, [](FIBITMAP* now) { return !AnyLit(now); }));
    EXPECT_TRUE(back) << "the overlay stayed";
    bar.Reset(r.StillAs(kBar.x, kBar.y, kBar.w, kBar.h, 500, "play_free_lead.png", {}));
    ASSERT_TRUE(bar);

    // A circuit: the own pair of sevens, the right seat's straight 8 to Q, the left seat passes, the
    // lead comes back.
    r.server.Push({PeerAction::Send(8, 6, Bytes({0, 2, 1, 34, 0, 7, 2, 1, 7, 4, 7})), PeerAction::Send(8, 5, Bytes({1, 2, 20, 15})),
                   PeerAction::Send(8, 6, Bytes({1, 5, 5, 49, 0, 8, 5, 1, 8, 2, 9, 4, 10, 8, 11, 1, 12})),
                   PeerAction::Send(8, 5, Bytes({2, 2, 20, 15})),
                   PeerAction::Send(8, 6, Bytes({2, 0, 0, 0, 0, 0, 0})), PeerAction::Send(8, 5, Bytes({0, 1, 20, 15}))});
    Shot table(r.Still(0, 0, 1024, 728, 1000, r.moving));
    ASSERT_TRUE(table);
    // "上轮" twice: opened with the circuit's cards, then closed.
    constexpr int kBarRowY = 546 + 8 + 8, kLastRoundX = 826 + 48 + 20, kSortX = 826 + 94 + 20;
    ASSERT_EQ(r.ClickAt(kLastRoundX, kBarRowY), 0);
    ASSERT_EQ(r.Rest(), 0);
    const Box lastRound{282, 140, 460, 430};
    Shot opened(r.Changed(lastRound.x, lastRound.y, lastRound.w, lastRound.h,
                          Shot(FreeImage_Copy(table.get(), lastRound.x, lastRound.y, lastRound.x + lastRound.w,
                                              lastRound.y + lastRound.h)).get(),
                          2000));
    ASSERT_TRUE(opened) << "no last-round window";
    const Box cursorInLastRound{r.cursor.x - lastRound.x, r.cursor.y - lastRound.y, r.cursor.w, r.cursor.h};
    opened.Reset(r.StillAs(lastRound.x, lastRound.y, lastRound.w, lastRound.h, 500, "last_round_opened.png", {cursorInLastRound}));
    ASSERT_TRUE(opened);
    // The right seat's five cards in their column (x 392, y 147 to 269 in the window): the faces'
    // white; the own pair in the bottom row, each face whole inside the window.
    EXPECT_GT(BrightPixels(Shot(FreeImage_Copy(opened.get(), 392, 147, 424, 269)).get()), 2000) << "no card of the right seat";
    ASSERT_EQ(r.ClickAt(kLastRoundX, kBarRowY), 0);
    ASSERT_EQ(r.Rest(), 0);
    Shot closed(r.s.WaitShot(r.wx + lastRound.x, r.wy + lastRound.y, lastRound.w, lastRound.h,
                             [&](FIBITMAP* now) { return Differing(opened.get(), now) > 20000; }));
    EXPECT_TRUE(closed) << "the last-round window stayed open";

    // "理牌": by group, then by value again.
    const Box hand19{kHand.x, kHand.y, kHand.w, kHand.h};
    Shot byValue(r.Still(hand19.x, hand19.y, hand19.w, hand19.h, 500));
    ASSERT_TRUE(byValue);
    ASSERT_EQ(r.ClickAt(kSortX, kBarRowY), 0);
    ASSERT_EQ(r.Rest(), 0);
    Shot grouped(r.Changed(hand19.x, hand19.y, hand19.w, hand19.h, byValue.get(), 1000));
    ASSERT_TRUE(grouped) << "the sort changed nothing";
    grouped.Reset(r.StillAs(hand19.x, hand19.y, hand19.w, hand19.h, 800, "hand_sorted_by_group.png", {}));
    ASSERT_TRUE(grouped);
    ASSERT_EQ(r.ClickAt(kSortX, kBarRowY), 0);
    ASSERT_EQ(r.Rest(), 0);
    Shot again(r.Changed(hand19.x, hand19.y, hand19.w, hand19.h, grouped.get(), 1000));
    ASSERT_TRUE(again);
    again.Reset(r.StillAs(hand19.x, hand19.y, hand19.w, hand19.h, 800, "hand_sorted_by_value.png", {}));
    ASSERT_TRUE(again);
    EXPECT_EQ(Differing(again.get(), byValue.get()), 0) << "by value again is not the hand as it was";

    // The left border dragged 30 pixels out widens the window; dragged back to exactly 1024 wide,
    // the window keeps its new left edge (and its right edge comes in).
    const int y = r.wy + 400;
    ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx + 3), std::to_string(y), "sleep", "0.3", "mousedown", "1", "sleep",
                           "0.3", "mousemove", std::to_string(r.wx - 10), std::to_string(y), "sleep", "0.1", "mousemove",
                           std::to_string(r.wx - 30), std::to_string(y)}),
              0);
    const auto wide = r.s.WaitWindow(1054, 728, 10000);
    ASSERT_TRUE(wide) << "the left border's drag did not widen the window";
    EXPECT_EQ(wide->x, r.wx - 30);
    // The pointer back where the old left edge was: 1024 exactly.
    ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx), std::to_string(y), "sleep", "0.3", "mouseup", "1"}), 0);
    std::optional<qxtest::ShownWindow> narrow;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    do narrow = r.s.WaitWindow(1024, 728, 1000);
    while ((!narrow || narrow->x != r.wx - 30) && Clock::now() < deadline);
    ASSERT_TRUE(narrow) << "the window did not come back to 1024 wide";
    EXPECT_EQ(narrow->x, r.wx - 30);
    EXPECT_EQ(narrow->y, r.wy);
}

// A double click counts once, with either button: on "1分" of the call panel the left button's
// sends the call (8,3) 1 once, the right button's once more, and the pass clicked after them is
// the third request (the server answers none, so the panel stays).
TEST(TolmarHand, ADoubleClickOnTheCallPanelSendsOneCall) {
    Round r;
    ASSERT_NO_FATAL_FAILURE(r.Start());
    // (8,2): the own seat calls first, nothing called yet: "1分", "2分", "3分" and "不叫".
    r.server.Push({PeerAction::Send(8, 2, Bytes({0, 0, 0, 15}))});
    constexpr int kCallX = 302, kCallY = 420;
    const Box one{kCallX + 28, kCallY + 8, 72, 28};
    Shot shown(r.s.WaitShot(r.wx + one.x, r.wy + one.y, one.w, one.h, [](FIBITMAP* now) { return AnyLit(now); }));
    ASSERT_TRUE(shown) << "no call panel";
    shown.Reset(r.Still(kCallX, kCallY, 420, 40, 500));
    ASSERT_TRUE(shown);
    // Below the shop's lower edge (y 449), still on the picture; the two double clicks further
    // apart than the double-click time.
    for (const char* button : {"1", "3"})
        ASSERT_EQ(r.s.Xdotool({"mousemove", std::to_string(r.wx + one.x + 36), std::to_string(r.wy + one.y + 25), "sleep", "0.3",
                               "click", "--repeat", "2", "--delay", "120", button, "sleep", "0.6"}),
                  0)
            << button;
    ASSERT_EQ(r.ClickAt(kCallX + 386, kCallY + 22), 0);
    // Once the pass arrived, every input before it has been handled.
    auto passed = [&] {
        const auto calls = r.Requests(8, 3);
        return std::find(calls.begin(), calls.end(), Bytes({0})) != calls.end();
    };
    for (size_t n = 1; n <= 4 && !passed() && r.WaitRequests(8, 3, n); ++n) {
    }
    ASSERT_TRUE(passed()) << "the pass was not sent";
    const std::vector<std::string> expected = {Bytes({1}), Bytes({1}), Bytes({0})};
    EXPECT_EQ(r.Requests(8, 3), expected);
}

}  // namespace tolmarhand
