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
#include "tests/WaitBound.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/gamepeer/GameExtraMessages.h"
#include "tools/gamepeer/GameMessages.h"

namespace {

using namespace qxtest;

TEST(TolmarGamePeer, LogsInToTheGamePeerAndShowsTheFirstDeal) {
    std::atomic<int64_t> now{0};  // the peer's clock: it outlives the peer's thread
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy, [&now] { return now.load(); }));
    // The login was the sessions' account: the peer's own check let it in and dealt.
    ASSERT_TRUE(server.WaitFor(false, 1, 1, 1, qxtest::kStartBoundMs)) << "no login";
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 5000)) << "no deal";
    EXPECT_EQ(server.Log().front().Line().substr(0, 25), "recv 1,1 2A000000746F6B33");
    // The deal runs on the table for a few seconds; the hand then rests at the bottom, as the
    // committed picture shows it (a busy client may stand still a while part way).
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/gamepeer_first_deal.png";
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    t.skip = [](int x, int y, const BYTE*) { return UnderCursor(x, y); };
    auto pictured = [&](FIBITMAP* shot) {
        return toolkit::test::UpdatingGolden() || toolkit::test::CompareWithGolden(shot, path, t) == 0;
    };
    FIBITMAP* last = nullptr;
    auto since = std::chrono::steady_clock::now();
    FIBITMAP* dealt = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* now) {
        const auto at = std::chrono::steady_clock::now();
        FIBITMAP* hand = FreeImage_Copy(now, 100, 600, 900, 700);
        const bool handDrawn = DrawnShot(hand);
        FreeImage_Unload(hand);
        if (!last || ChangedOutsideCursor(last, now) != 0 || !handDrawn || !pictured(now)) {
            if (last) FreeImage_Unload(last);
            last = FreeImage_Clone(now);
            since = at;
            return false;
        }
        return at - since >= std::chrono::milliseconds(1500);
    }, 60000);
    if (last) {
        if (!dealt && std::getenv("QX_KEEP_SHOT")) FreeImage_Save(FIF_PNG, last, std::getenv("QX_KEEP_SHOT"), 0);
        FreeImage_Unload(last);
    }
    if (!dealt) {
        FIBITMAP* look = s.Shot(wx, wy, 1024, 728);
        ADD_FAILURE() << "the deal was not drawn as gamepeer_first_deal.png shows it: "
                      << toolkit::test::CompareWithGolden(look, path, t) << " pixels differ";
        FreeImage_Unload(look);
    }
    ASSERT_NE(dealt, nullptr);
    if (toolkit::test::UpdatingGolden()) {
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, dealt, path.c_str(), 0));
    }
    // The robots call first (seat 1 one point, seat 2 pass): each word shows light in a bubble
    // above its seat, and the seats' names and figures stay as they were (an empty bubble once
    // lay over them).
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
    const Seat seats[] = {{214, 206, 160, 70, 70, 342}, {650, 206, 160, 70, 866, 342}};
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
    FIBITMAP* before = s.Shot(wx + 362, wy + 120, 300, 292);
    ASSERT_EQ(click(987, 505), 0);
    FIBITMAP* bag = SettledShot(s, wx + 362, wy + 120, 300, 292, before);
    FreeImage_Unload(before);
    ASSERT_NE(bag, nullptr) << "no bag";
    ExpectGolden(bag, "goods_bag.png");
    FreeImage_Unload(bag);
    ASSERT_EQ(click(362 + 230 + 19, 120 + 254 + 7), 0);  // its close button
    // The shop: plus, then buy.
    before = s.Shot(wx + 352, wy + 240, 320, 170);
    ASSERT_EQ(click(945, 505), 0);
    FIBITMAP* shop = SettledShot(s, wx + 352, wy + 240, 320, 170, before);
    FreeImage_Unload(before);
    ASSERT_NE(shop, nullptr) << "no shop";
    FreeImage_Unload(shop);
    ASSERT_EQ(click(352 + 232 + 19, 240 + 46 + 7), 0);
    ASSERT_EQ(click(352 + 70 + 19, 240 + 134 + 7), 0);
    ASSERT_TRUE(server.WaitFor(false, 3, 3, 1, 10000)) << "no purchase";
    // The bet of the stake box's one cigarette.
    before = s.Shot(wx + 352, wy + 224, 320, 160);
    ASSERT_EQ(click(903, 505), 0);
    FIBITMAP* affirm = SettledShot(s, wx + 352, wy + 224, 320, 160, before);
    FreeImage_Unload(before);
    ASSERT_NE(affirm, nullptr) << "no bet confirmation";
    FreeImage_Unload(affirm);
    before = s.Shot(wx + 730, wy + 470, 280, 70);
    ASSERT_EQ(click(352 + 70 + 19, 224 + 118 + 7), 0);
    ASSERT_TRUE(server.WaitFor(false, 3, 2, 1, 10000)) << "no bet";
    bool bet = false, bought = false;
    for (const auto& e : server.Log()) {
        if (!e.sent && e.big == 3 && e.small == 2) bet = e.Line() == "recv 3,2 2A000000010000000100";
        if (!e.sent && e.big == 3 && e.small == 3) bought = e.Line() == "recv 3,3 0100000002000000";
    }
    EXPECT_TRUE(bet);
    EXPECT_TRUE(bought);
    FIBITMAP* panel = SettledShot(s, wx + 730, wy + 470, 280, 70, before);
    FreeImage_Unload(before);
    ASSERT_NE(panel, nullptr) << "the bet panel did not change";
    ExpectGolden(panel, "goods_bet_panel.png");
    FreeImage_Unload(panel);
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
    ASSERT_TRUE(click(790 + 110 + 20, 434 + 8 + 8));
    FIBITMAP* phrases = waitWindow(344, 130, 430, 290);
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
    ASSERT_TRUE(click(790 + 162 + 20, 434 + 8 + 8));
    ASSERT_TRUE(server.WaitFor(false, 1, 14, 1, 10000)) << "no ranking request";
    ASSERT_TRUE(server.WaitFor(true, 1, 14, 7, 10000)) << "no ranking blocks";
    FIBITMAP* ranking = waitWindow(312, 28, 400, 392);
    ASSERT_NE(ranking, nullptr) << "tab 4 showed no ranking";
    Keep(ranking, "tab4_ranking.png");
    for (FIBITMAP* b : {phrases, seat, bubble, whole, ranking}) FreeImage_Unload(b);
}

// The ranking certificate slides in at a period's end (place 1 with its emblem, "1/250" and
// "冠军(3)次"), leaves by itself, comes back by its button window's button, stays past the time
// after which it left before and goes by its own close button; the jade
// reward falls onto the table, bursts and leaves after four seconds. Found by their pictures'
// colours (the medal's gold, the jade's greens) where they stand, which nothing else there has:
// the seats' turn markers, which blink in the same gold, lie beside and below them.
TEST(TolmarGamePeer, CertificateComesAndGoesAndTheJadeRewardFalls) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    // The deal's cards fly across the middle of the table, under the certificate's texts: the
    // certificate comes once they have all arrived and the table is still.
    FIBITMAP* dealt = SettledShotWhen(s, wx, wy, 1024, 728, [](FIBITMAP* now) {
        FIBITMAP* hand = FreeImage_Copy(now, 100, 600, 900, 700);
        const bool drawn = DrawnShot(hand);
        FreeImage_Unload(hand);
        return drawn;
    }, 1500);
    ASSERT_NE(dealt, nullptr) << "the deal was not drawn";
    FreeImage_Unload(dealt);

    // The certificate's place on the table, where it comes to rest; the medal's gold face, 180
    // and 74 into it at rest. It leaves by the table's left edge: gone, the medal's rows are
    // bare from there to the place's right.
    constexpr int kCertX = 362, kCertY = 160, kCertW = 300, kCertH = 270;
    constexpr int kRowY = kCertY + 40, kRowW = kCertX + kCertW, kRowH = 70;
    const std::vector<uint32_t> gold = {0xF0C030};
    constexpr int kMedalX = 180, kMedalY = 74;
    const auto onTable = [](const Spot& m) { return std::abs(m.x - kMedalX) <= 6 && std::abs(m.y - kMedalY) <= 6; };
    server.Push({PeerAction::Send(1, 12, GameMessages::Numbers("1;4;1;4;1;4;1;4;1;4;", {1, 250, 1, 1, 3}))});
    FIBITMAP* shown =
        s.WaitShot(wx + kCertX, wy + kCertY, kCertW, kCertH, RestingSpot(gold, 400, nullptr, onTable, 1), 60000);
    ASSERT_NE(shown, nullptr) << "no certificate";
    KeepShot(shown, "certificate_place1.png");
    FreeImage_Unload(shown);
    // Its texts while it stands: "1/250" under the medal, "冠军(3)次" beside "最好成绩:" (the
    // window's left 362, top 160; the texts' rows 112 to 168 into it).
    FIBITMAP* texts = SettledShotWhen(s, wx + kCertX + 20, wy + kCertY + 112, 260, 56, [](FIBITMAP* now) {
        return FindColour(now, {0xF0D890}).count > 20;
    }, 800);
    ASSERT_NE(texts, nullptr) << "the certificate's texts did not stand still";
    ExpectGolden(texts, "certificate_place1_texts.png");
    FreeImage_Unload(texts);
    // More than 3 s later it slides out; its button window stays.
    FIBITMAP* gone = s.WaitShot(wx, wy + kRowY, kRowW, kRowH, NoSpot(gold, 20), 60000);
    ASSERT_NE(gone, nullptr) << "the certificate stayed";
    FreeImage_Unload(gone);
    ClickAt(s, wx + 14 + 34, wy + 556 + 18);
    // Brought back it stays: at rest in three shots, so that its button has arrived too.
    FIBITMAP* back =
        s.WaitShot(wx + kCertX, wy + kCertY, kCertW, kCertH, RestingSpot(gold, 400, nullptr, onTable), 60000);
    ASSERT_NE(back, nullptr) << "the button did not bring it back";
    Keep(back, "certificate_brought_back.png");
    FreeImage_Unload(back);
    // The same texts, standing for longer than the 3 s after which the period's own certificate left.
    texts = SettledShotWhen(s, wx + kCertX + 20, wy + kCertY + 112, 260, 56, [](FIBITMAP* now) {
        return FindColour(now, {0xF0D890}).count > 20;
    }, 3500);
    ASSERT_NE(texts, nullptr) << "the brought-back certificate did not stay";
    ExpectGolden(texts, "certificate_place1_texts.png");
    FreeImage_Unload(texts);
    ClickAt(s, wx + kRestX, wy + kRestY);  // a click on the bare table in between
    // Brought back it stays, until its button 1 ("关闭", its middle 30 left of and 176 below the
    // middle of the medal at rest) is clicked.
    ClickAt(s, wx + kCertX + kMedalX - 30, wy + kCertY + kMedalY + 176);
    gone = s.WaitShot(wx, wy + kRowY, kRowW, kRowH, NoSpot(gold, 20), 60000);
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

    // The jade reward falls onto the middle of the table and shows the count. It goes 4 to 5 s
    // after the message however long the fall took, so the wait looks at the band it rests in (a
    // quick shot) and takes one shot of the stone at its place: its window's at rest is 412, 260
    // of the table, the stone and the count 74 right of and 64 below its top left.
    const std::vector<uint32_t> jade = {0x20A060, 0x60E0A0};
    constexpr int kJadeBandX = 392, kJadeBandY = 220, kJadeBandW = 240, kJadeBandH = 200;
    constexpr int kStoneX = 412 + 74 - kJadeBandX, kStoneY = 260 + 64 - kJadeBandY;
    const auto atRest = [](const Spot& j) { return std::abs(j.x - kStoneX) <= 6 && std::abs(j.y - kStoneY) <= 6; };
    server.Push({PeerAction::Send(2, 9, GameMessages::Numbers("1;2;1;4;", {0, 7}))});
    FIBITMAP* landed = s.WaitShot(wx + kJadeBandX, wy + kJadeBandY, kJadeBandW, kJadeBandH, RestingSpot(jade, 300, nullptr, atRest, 1), 60000);
    ASSERT_NE(landed, nullptr) << "no jade reward";
    KeepShot(landed, "jade_reward.png");
    FreeImage_Unload(landed);
    FIBITMAP* left = s.WaitShot(wx, wy, 1024, 728, NoSpot(jade, 20), 60000);
    ASSERT_NE(left, nullptr) << "the jade reward stayed";
    FreeImage_Unload(left);
}

// Pixels of the colours in the rectangle (x, y, w, h) of a table shot.
int ColourIn(FIBITMAP* shot, int x, int y, int w, int h, const std::vector<uint32_t>& colours) {
    FIBITMAP* part = FreeImage_Copy(shot, x, y, x + w, y + h);
    const int n = FindColour(part, colours).count;
    FreeImage_Unload(part);
    return n;
}

// The result screen as the peer's rewards and notices meet it: the sitting's sliding welcome has
// risen through the table's middle at the first calls, long before the round ends; jade earned in
// the round comes before the settlement, so its fall plays over the bare table and the result
// panel shows once it has gone, with nothing over the panel's figures; a notice's louver rising
// from inside the panel runs under it (seen only beside it). At the ranking period's end on the
// peer's clock the certificate of the own place (first: 冠军) slides in with its prize from the
// gold room's table (金币500, 奖券 a share of the period's unit, 香烟3包) on lines of their own,
// its 关闭 below the last line; the 关闭 closes it.
TEST(TolmarGamePeer, ResultPanelAfterTheJadeOverTheNoticesAndThePeriodsCertificate) {
    std::atomic<int64_t> now{0};  // the peer's clock: it outlives the peer's thread
    GamePeer server;
    GameTableOptions o;
    o.seed = 3;        // a round the own seat ends ahead of both robots
    o.userId = 42;
    o.nickname = "player1";
    o.firstCaller = 0;
    o.dealMs = 5000;
    o.extras = true;   // the ranking period's prize unit, the round's notices
    o.firstPlace = 1;  // the own seat ranks first once the round is settled
    server.SetOptions(o);
    GameRewardsOptions rewards;
    rewards.on = true;
    rewards.drawRounds = 99;
    rewards.jadeRounds = 1;
    server.SetRewards(rewards);
    server.SetAcceptCode(7);
    server.SetAccount(42, "tok3n", 101);
    server.SetClock([&now] { return now.load(); });
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    const int wx = table->x, wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    // The sitting's welcome, a sliding notice, rises through the table's middle as the first
    // calls begin; the round is played once it has gone, as at a person's pace.
    const std::vector<uint32_t> welcome = {0xFF7000};
    now += o.dealMs;
    ASSERT_TRUE(server.WaitFor(true, 1, 16, 1, 10000)) << "no welcome";
    FIBITMAP* rising = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* shot) { return FindColour(shot, welcome).count > 20; }, 10000);
    ASSERT_NE(rising, nullptr) << "the welcome was not seen";
    FreeImage_Unload(rising);
    FIBITMAP* risen = s.WaitShot(wx, wy, 1024, 728, NoSpot(welcome, 20), 30000);
    ASSERT_NE(risen, nullptr) << "the welcome stayed";
    FreeImage_Unload(risen);
    // Every own answer out of time: the table plays the round for the seat to its end.
    for (int i = 0; i < 400 && !server.WaitFor(true, 8, 7, 1, 20); ++i) now += 31000;
    ASSERT_TRUE(server.WaitFor(true, 8, 7, 1, 0)) << "the round did not end";
    size_t jadeAt = 0, settledAt = 0;
    const auto log = server.Log();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].sent && log[i].big == 2 && log[i].small == 9 && jadeAt == 0) jadeAt = i + 1;
        if (log[i].sent && log[i].big == 8 && log[i].small == 7 && settledAt == 0) settledAt = i + 1;
    }
    ASSERT_GT(jadeAt, 0u) << "no jade earned";
    EXPECT_LT(jadeAt, settledAt) << "the jade came after the settlement";

    // The result panel (312, 190), 400 x 290: its captions 底牌 and 春天 (260, 42 into it) in the
    // gold or grey panel's colour, right of the left seat's shown cards, which pass through the
    // grey as they fade in, and of the falling jade's caption; the jade's greens; a notice
    // louver's orange.
    constexpr int kPanelX = 312, kPanelY = 190, kPanelW = 400, kPanelH = 290;
    const std::vector<uint32_t> captions = {0xF0D890, 0xA0A0A0}, jade = {0x20A060, 0x60E0A0}, louver = {0xFF7000};
    auto panelShown = [&](FIBITMAP* shot) {
        return ColourIn(shot, kPanelX + 260, kPanelY + 38, 50, 50, captions) > 20;
    };
    // The jade falls and rests while the panel waits.
    FIBITMAP* fallen = s.WaitShot(wx, wy, 1024, 728, RestingSpot(jade, 300, nullptr, [](const Spot& j) { return j.y > 250; }, 1), 60000);
    ASSERT_NE(fallen, nullptr) << "no jade reward";
    KeepShot(fallen, "result_jade_first.png");
    const bool underJade = panelShown(fallen);
    if (underJade) Keep(fallen, "result_panel_under_jade.png");
    EXPECT_FALSE(underJade) << "the result panel shows under the jade";
    FreeImage_Unload(fallen);
    // Then the panel, with no jade over it.
    FIBITMAP* panel = s.WaitShot(wx, wy, 1024, 728, panelShown, 60000);
    ASSERT_NE(panel, nullptr) << "no result panel after the jade";
    FreeImage_Unload(panel);
    FIBITMAP* clear = s.WaitShot(wx, wy, 1024, 728, NoSpot(jade, 20), 10000);
    ASSERT_NE(clear, nullptr) << "the jade stayed over the result panel";
    KeepShot(clear, "result_after_jade.png");
    FreeImage_Unload(clear);

    // A notice's louver wider than the panel, from inside the panel's rows: seen beside the
    // panel, never over it.
    server.Push({PeerAction::Send(1, 16, GameMessages::Notice(6, 0, 0,
                 "欢迎来到斗地主金币场，祝您游戏愉快！本周末全天双倍积分，排名前十另有奖励！"))});
    int over = 0, beside = 0;
    FIBITMAP* seen = s.WaitShot(wx, wy, 1024, 728, [&](FIBITMAP* shot) {
        if (ColourIn(shot, kPanelX + kPanelW + 2, kPanelY + 10, 140, kPanelH - 20, louver) <= 20) return false;
        over += ColourIn(shot, kPanelX, kPanelY, kPanelW, kPanelH, louver);
        return ++beside >= 3;
    }, 30000);
    ASSERT_NE(seen, nullptr) << "the louver was not seen beside the panel";
    KeepShot(seen, "result_louver_beside.png");
    FreeImage_Unload(seen);
    EXPECT_EQ(over, 0) << "the louver ran over the result panel";

    // The period's end: the certificate of place 1 with its prize.
    const int64_t period = int64_t{GameTable::kRankingPeriodSeconds} * 1000;
    now = (now.load() / period + 1) * period;
    ASSERT_TRUE(server.WaitFor(true, 1, 12, 1, 10000)) << "no certificate at the period's end";
    constexpr int kCertX = 362, kCertY = 160, kRowY = kCertY + 40, kRowW = kCertX + 300, kRowH = 70;
    // The medal's face at rest in the middle of its 60 x 60 picture (150, 40 into the window).
    const auto medalAtRest = [](const Spot& m) { return std::abs(m.x - 30) <= 6 && std::abs(m.y - 34) <= 6; };
    FIBITMAP* medal = s.WaitShot(wx + kCertX + 150, wy + kCertY + 40, 60, 60, RestingSpot({0xF0C030}, 300, nullptr, medalAtRest, 3), 60000);
    if (!medal) {
        FIBITMAP* whole = s.Shot(wx, wy, 1024, 728);
        Keep(whole, "certificate_not_at_rest.png");
        FreeImage_Unload(whole);
    }
    ASSERT_NE(medal, nullptr) << "no certificate";
    FreeImage_Unload(medal);
    // Its lower lines while it stands: best result, the prize on a line of its own, the closing
    // line and the 关闭 under it.
    FIBITMAP* lines = SettledShotWhen(s, wx + kCertX, wy + kCertY + 138, 300, 132, [](FIBITMAP* shot) {
        return FindColour(shot, {0xF0D890}).count > 20;
    }, 800);
    ASSERT_NE(lines, nullptr) << "the certificate's lines did not stand still";
    ExpectGolden(lines, "certificate_prize_lines.png");
    FreeImage_Unload(lines);
    ClickAt(s, wx + kCertX + 150, wy + kCertY + 250);
    // Gone by the left edge: the medal's rows bare from there to its place's right (the seats'
    // turn markers below them blink in the medal's gold).
    FIBITMAP* gone = s.WaitShot(wx, wy + kRowY, kRowW, kRowH, NoSpot({0xF0C030}, 20), 60000);
    if (!gone) {
        FIBITMAP* whole = s.Shot(wx, wy, 1024, 728);
        Keep(whole, "certificate_not_closed.png");
        FreeImage_Unload(whole);
    }
    ASSERT_NE(gone, nullptr) << "its 关闭 did not close it";
    FreeImage_Unload(gone);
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
