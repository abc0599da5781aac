// The goods, the bets and the rewards at the table as a user meets them: tolmar against the
// game-server peer under its own display, driven with real clicks and keys. A goods made from
// one material by a right click in the bag, the server's answer in the message log; the
// cigarette shop's minus, typing, the gold cap and the cap of 999; a bet of five with its
// confirmation, the own and the robots' cigarettes lit, 1000 in the bet panel and the stake kept
// in the account's userinfo.ini; the pool rolled to the new figure, which the platform client
// gets as the 18-byte (1,2); the own win revealed in the bet panel. The bag and the shop opened
// from the main bar in front of each other and of the play buttons, and closed by their 关闭. The
// gold room's schedule over its hot area, the task labels and the indicator's box of the last
// three notices; the round's jade task after the bottom cards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/tools/tolmar/TolmarTableShots.h"
#include "tools/gamepeer/GameMessages.h"

namespace {

using namespace qxtest;

// The request of that pair the peer received last, as its log line ("" when none came).
std::string LastReceived(const GamePeer& server, int big, int small, bool sent = false) {
    std::string line;
    for (const auto& e : server.Log())
        if (e.sent == sent && e.big == big && e.small == small) line = e.Line();
    return line;
}

// The message of that pair the peer sent last.
std::string LastSent(const GamePeer& server, int big, int small) { return LastReceived(server, big, small, true); }

// The value of `key` in the userinfo.ini at `file` ("" when it has none).
std::string UserinfoValue(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string value;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(key + "=", 0) == 0) value = line.substr(key.size() + 1);
    }
    return value;
}

// The table's places (relative to the table window) that the goods cases click and look at.
constexpr int kBagX = 362, kBagY = 120;     // the bag "道具包", 300 x 292
constexpr int kShopX = 352, kShopY = 240;   // the shop "购烟", 320 x 170
constexpr int kPanelX = 790, kPanelY = 470; // the game functions window "游戏功能", its buttons
constexpr int kBetX = 730, kBetW = 280;     // the whole window, 280 x 70: the bet count beside the amount
constexpr int kPoolX = 164, kPoolY = 66;    // the pool's twelve digit slots and change effect, 150 x 26
constexpr int kLogX = 16, kLogY = 436;      // the message log under the left seat, 196 x 96

TEST(TolmarGoods, SynthesisShopBetOfFiveThePoolAndTheWin) {
    // The account's remembered login in the platform client's userinfo.ini, its stake 1.
    OwnInstall install;
    const std::filesystem::path userinfo = install.User() / "userinfo.ini";
    std::ofstream(userinfo) << "[user]\r\nnum=1\r\nusername1=player1\r\nchip1=1\r\n";
    GamePeer server;
    TolmarSession s;
    s.SetProgram(install.Program());
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 4, 1, 1, 30000)) << "no pool";
    auto click = [&](int x, int y, int button = 1) { ClickAt(s, wx + x, wy + y, button); };
    // A click on the spot clicked last, once the double-click time has passed (a second press
    // within it is the window's double click, which no button takes).
    auto clickAgain = [&](int x, int y) {
        ASSERT_EQ(s.Xdotool({"sleep", "0.6"}), 0);
        ASSERT_NO_FATAL_FAILURE(click(x, y));
    };
    auto rest = [&] { return s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}); };

    // The bag with twelve rose petals beside the cigarettes: a right click on the petals asks for
    // a rose (recipe 1, one of it).
    server.Push({PeerAction::Send(3, 1, GameMessages::Numbers("1;1;1;4;1;4;1;4;1;4;", {2, 1, 20, 4, 12}))});
    FIBITMAP* before = s.Shot(wx + kBagX, wy + kBagY, 300, 292);
    ASSERT_NO_FATAL_FAILURE(click(987, 505));
    FIBITMAP* bag = SettledShot(s, wx + kBagX, wy + kBagY, 300, 292, before);
    FreeImage_Unload(before);
    ASSERT_NE(bag, nullptr) << "no bag";
    Keep(bag, "goods_bag_petals.png");
    FreeImage_Unload(bag);
    FIBITMAP* logBefore = s.Shot(wx + kLogX, wy + kLogY, 196, 96);
    ASSERT_NO_FATAL_FAILURE(click(kBagX + 90 + 28, kBagY + 36 + 28, 3));
    ASSERT_TRUE(server.WaitFor(false, 3, 5, 1, 10000)) << "no synthesis asked for";
    EXPECT_EQ(LastReceived(server, 3, 5), "recv 3,5 0100000001000000");
    // The server's answer (made, result 0): "合成成功！" in the message log.
    ASSERT_TRUE(server.WaitFor(true, 3, 5, 1, 10000)) << "no synthesis answered";
    FIBITMAP* made = SettledShot(s, wx + kLogX, wy + kLogY, 196, 96, logBefore);
    FreeImage_Unload(logBefore);
    ASSERT_NE(made, nullptr) << "the answer left the message log as it was";
    ExpectGolden(made, "goods_synthesis_made.png");
    FreeImage_Unload(made);
    ASSERT_NO_FATAL_FAILURE(click(kBagX + 230 + 19, kBagY + 254 + 7));  // the bag's close button

    // The shop: plus three times (4), minus once (3), buy.
    ASSERT_NO_FATAL_FAILURE(click(945, 505));
    ASSERT_NO_FATAL_FAILURE(click(kShopX + 232 + 19, kShopY + 46 + 7));
    ASSERT_NO_FATAL_FAILURE(clickAgain(kShopX + 232 + 19, kShopY + 46 + 7));
    ASSERT_NO_FATAL_FAILURE(clickAgain(kShopX + 232 + 19, kShopY + 46 + 7));
    ASSERT_NO_FATAL_FAILURE(click(kShopX + 120 + 19, kShopY + 46 + 7));
    ASSERT_NO_FATAL_FAILURE(click(kShopX + 70 + 19, kShopY + 134 + 7));
    ASSERT_TRUE(server.WaitFor(false, 3, 3, 1, 10000)) << "no purchase";
    EXPECT_EQ(LastReceived(server, 3, 3), "recv 3,3 0100000003000000");
    // Typed: the box emptied, then 9999: the gold (50000 at 100 each) caps the quantity at 500,
    // after which a fourth digit is refused; plus keeps it at what the gold buys.
    auto typed = [&](const std::string& digits) {
        ASSERT_NO_FATAL_FAILURE(click(945, 505));
        ASSERT_NO_FATAL_FAILURE(click(kShopX + 164 + 30, kShopY + 44 + 10));
        ASSERT_EQ(s.Xdotool({"key", "--delay", "120", "BackSpace", "BackSpace", "BackSpace"}), 0);
        ASSERT_EQ(s.Xdotool({"type", "--delay", "120", digits}), 0);
        ASSERT_NO_FATAL_FAILURE(click(kShopX + 232 + 19, kShopY + 46 + 7));
        FIBITMAP* shop = s.Shot(wx + kShopX, wy + kShopY, 320, 170);
        Keep(shop, "goods_shop_typed_" + digits + ".png");
        FreeImage_Unload(shop);
        ASSERT_NO_FATAL_FAILURE(click(kShopX + 70 + 19, kShopY + 134 + 7));
    };
    ASSERT_NO_FATAL_FAILURE(typed("9999"));
    ASSERT_TRUE(server.WaitFor(false, 3, 3, 2, 10000)) << "no second purchase";
    EXPECT_EQ(LastReceived(server, 3, 3), "recv 3,3 01000000F4010000");
    // At 10 gold each the gold buys them all: 999, the fourth digit refused and plus held.
    server.Push({PeerAction::Send(3, 4, GameMessages::Numbers("1;1;1;4;1;8;", {1, 1, 10}))});
    ASSERT_TRUE(server.WaitFor(true, 3, 4, 2, 10000));
    ASSERT_NO_FATAL_FAILURE(typed("9999"));
    ASSERT_TRUE(server.WaitFor(false, 3, 3, 3, 10000)) << "no third purchase";
    EXPECT_EQ(LastReceived(server, 3, 3), "recv 3,3 01000000E7030000");

    // A bet of five: the stake box's plus four times, the bet button, its confirmation.
    FIBITMAP* panelBefore = s.Shot(wx + kBetX, wy + kPanelY, kBetW, 70);
    FIBITMAP* seatsBefore = s.Shot(wx, wy + 334, 1024, 100);
    FIBITMAP* ownBefore = s.Shot(wx + 206, wy + 644, 28, 28);
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(clickAgain(kPanelX + 52 + 19, kPanelY + 28 + 7));
    ASSERT_NO_FATAL_FAILURE(click(kPanelX + 94 + 19, kPanelY + 28 + 7));
    FIBITMAP* affirm = SettledShotWhen(s, wx + 352, wy + 224, 320, 160, [](FIBITMAP* now) { return LitAt(now, 4, 80); }, 300);
    ASSERT_NE(affirm, nullptr) << "no bet confirmation";
    FreeImage_Unload(affirm);
    ASSERT_NO_FATAL_FAILURE(click(352 + 70 + 19, 224 + 118 + 7));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(server.WaitFor(false, 3, 2, 1, 10000)) << "no bet";
    EXPECT_EQ(LastReceived(server, 3, 2), "recv 3,2 2A000000010000000500");
    // The confirmed stake kept for the account: "chip1" beside its login "username1".
    std::string chip;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         (chip = UserinfoValue(userinfo, "chip1")) != "5" && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(chip, "5");
    EXPECT_EQ(UserinfoValue(userinfo, "username1"), "player1");
    // The own answer and both robots' bets: three (3,2), then the pool grown by 1400.
    ASSERT_TRUE(server.WaitFor(true, 3, 2, 3, 10000));
    ASSERT_TRUE(server.WaitFor(true, 4, 1, 2, 10000));
    // The new pool figure: its digits hidden for 3 to 4 s behind the change effect, whose orange
    // sparkles stand where the digits were.
    auto pixelsWhere = [](FIBITMAP* shot, auto&& colour) {  // where the twelve slots lie
        int n = 0;
        for (int y = 7; y < 19; ++y)
            for (int x = 38; x < 146; ++x) {
                const uint32_t p = PixelAt(shot, x, y);
                n += colour((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
            }
        return n;
    };
    auto digitsDrawn = [&](FIBITMAP* shot) {  // the digits' pale yellow
        return pixelsWhere(shot, [](uint32_t r, uint32_t g, uint32_t b) { return r > 200 && g > 190 && b > 120; }) > 30;
    };
    auto sparkling = [&](FIBITMAP* shot) {
        return pixelsWhere(shot, [](uint32_t r, uint32_t g, uint32_t b) { return r > 200 && g > 120 && g < 190 && b < 90; }) > 10;
    };
    FIBITMAP* changing = s.WaitShot(wx + kPoolX, wy + kPoolY, 150, 26,
                                    [&](FIBITMAP* shot) { return !digitsDrawn(shot) && sparkling(shot); }, 10000);
    ASSERT_NE(changing, nullptr) << "no change effect over the pool's digit places";
    Keep(changing, "pool_changing.png");
    FreeImage_Unload(changing);
    FIBITMAP* panel = SettledShot(s, wx + kBetX, wy + kPanelY, kBetW, 70, panelBefore);
    ASSERT_NE(panel, nullptr) << "the bet panel did not change";
    ExpectGolden(panel, "goods_bet_five.png");
    FreeImage_Unload(panel);
    FIBITMAP* own = s.WaitShot(wx + 206, wy + 644, 28, 28, [&](FIBITMAP* now) { return Changed(ownBefore, now); }, 10000);
    EXPECT_NE(own, nullptr) << "the own cigarette was not lit";
    if (own) FreeImage_Unload(own);
    // Both robots' seat windows changed (their cigarettes lit): the left seat's and the right's.
    FIBITMAP* seats = s.WaitShot(wx, wy + 334, 1024, 100, [&](FIBITMAP* now) {
        return ChangedIn(seatsBefore, now, 14, 0, 200, 100) > 20 && ChangedIn(seatsBefore, now, 810, 0, 200, 100) > 20;
    }, 10000);
    ASSERT_NE(seats, nullptr) << "the robots' cigarettes were not lit";
    Keep(seats, "goods_robots_lit.png");
    FreeImage_Unload(seats);
    for (FIBITMAP* b : {panelBefore, seatsBefore, ownBefore}) FreeImage_Unload(b);

    // The own win of 1200 (while the pool still changes): "投注结果:" and the digits revealed one
    // by one, then 1200 from the left.
    FIBITMAP* betShown = s.Shot(wx + kBetX, wy + kPanelY, kBetW, 70);
    server.Push({PeerAction::Send(4, 2, GameMessages::Numbers("1;1;1;4;1;8;", {0, 1, 1200}))});
    FIBITMAP* midRoll = s.WaitShot(wx + kBetX, wy + kPanelY, kBetW, 70, [&](FIBITMAP* now) { return Changed(betShown, now); }, 10000);
    ASSERT_NE(midRoll, nullptr) << "the win was not shown";
    Keep(midRoll, "goods_win_rolling.png");
    FreeImage_Unload(midRoll);
    // The pool's digits roll and settle on 51400; the platform client got both figures, 50000
    // at the login and 51400, as (1,2).
    FIBITMAP* rolling = s.WaitShot(wx + kPoolX, wy + kPoolY, 150, 26, digitsDrawn, 10000);
    ASSERT_NE(rolling, nullptr) << "the pool's digits did not come back";
    Keep(rolling, "pool_rolling.png");
    FreeImage_Unload(rolling);
    FIBITMAP* settled = SettledShotWhen(s, wx + kPoolX, wy + kPoolY, 150, 26, digitsDrawn, 1500);
    ASSERT_NE(settled, nullptr) << "the pool did not settle";
    ExpectGolden(settled, "pool_51400.png");
    FreeImage_Unload(settled);
    const std::string record = s.Record();
    EXPECT_NE(record.find("000100020FFF00120000000000000000C350"), std::string::npos) << record;
    EXPECT_NE(record.find("000100020FFF00120000000000000000C8C8"), std::string::npos) << record;

    FIBITMAP* win = SettledShotWhen(s, wx + kBetX, wy + kPanelY, kBetW, 70, [](FIBITMAP*) { return true; }, 2500);
    ASSERT_NE(win, nullptr) << "the win did not settle";
    ExpectGolden(win, "goods_win_1200.png");
    FreeImage_Unload(win);
    FreeImage_Unload(betShown);
}

// Messages of that pair in one direction that the peer has logged.
int Logged(const GamePeer& server, bool sent, int big, int small) {
    int n = 0;
    for (const auto& e : server.Log()) n += e.sent == sent && e.big == big && e.small == small;
    return n;
}

// A window opened from the main bar comes to the front and closes with its 关闭. The shop, then
// the bag, which lies over the shop: a right click on the bag's petals asks for the rose, the
// bag's 关闭, over the shop, closes the bag and leaves the shop, and the shop's 关闭 closes the
// shop. In the round: once "不加倍" has been pressed, the play buttons follow; the bag opened
// then leaves them free ("出牌" stays drawn while it is open), and its 关闭 closes it.
TEST(TolmarGoods, WindowsTheMainBarOpensComeToTheFrontAndClose) {
    std::atomic<int64_t> now{0};  // the peer's clock: it outlives the peer's thread
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy, [&now] { return now.load(); }));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    auto click = [&](int x, int y, int button = 1) { ClickAt(s, wx + x, wy + y, button); };
    auto rest = [&] { return s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}); };
    // Where each window shows in its own colour: the bag's title "道具包", the shop's total "100金".
    const TableBox bagTitle{kBagX + 20, kBagY + 10, 80, 18}, shopTotal{kShopX + 120, kShopY + 76, 120, 18};
    constexpr uint32_t kTitle = 0xF0D890, kFigure = 0xFFE0A0;
    auto shows = [&](const TableBox& b, uint32_t colour) {
        FIBITMAP* shot =
            s.WaitShot(wx + b.x, wy + b.y, b.w, b.h, [&](FIBITMAP* now) { return FindColour(now, {colour}).count > 20; }, 10000);
        if (shot) FreeImage_Unload(shot);
        return shot != nullptr;
    };
    auto gone = [&](const TableBox& b, uint32_t colour) {
        FIBITMAP* shot = s.WaitShot(wx + b.x, wy + b.y, b.w, b.h, NoSpot({colour}, 5), 10000);
        if (shot) FreeImage_Unload(shot);
        return shot != nullptr;
    };
    const TableBox bagClose{kBagX + 230 + 19, kBagY + 254 + 7}, shopClose{kShopX + 210 + 19, kShopY + 134 + 7};

    // Twelve rose petals beside the cigarettes; the shop, then the bag.
    const int goods = Logged(server, true, 3, 1);
    server.Push({PeerAction::Send(3, 1, GameMessages::Numbers("1;1;1;4;1;4;1;4;1;4;", {2, 1, 20, 4, 12}))});
    ASSERT_TRUE(server.WaitFor(true, 3, 1, goods + 1, 10000));
    ASSERT_NO_FATAL_FAILURE(click(945, 505));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(shows(shopTotal, kFigure)) << "no shop";
    ASSERT_NO_FATAL_FAILURE(click(987, 505));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(shows(bagTitle, kTitle)) << "no bag";
    ASSERT_NO_FATAL_FAILURE(click(kBagX + 90 + 28, kBagY + 36 + 48, 3));
    ASSERT_TRUE(server.WaitFor(false, 3, 5, 1, 10000)) << "the petals over the shop took no right click: the bag is not in front";
    ASSERT_NO_FATAL_FAILURE(click(bagClose.x, bagClose.y));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(gone(bagTitle, kTitle)) << "the bag's 关闭 left it open";
    ASSERT_TRUE(shows(shopTotal, kFigure)) << "the shop went with the bag";
    ASSERT_NO_FATAL_FAILURE(click(shopClose.x, shopClose.y));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(gone(shopTotal, kFigure)) << "the shop's 关闭 left it open";

    // The own "三分" makes the own seat the landlord; after the robots it is asked whether it
    // doubles: "不加倍" on the play buttons' panel.
    now = 5000;
    ASSERT_TRUE(server.WaitFor(true, 8, 2, 1, 10000)) << "no call asked for";
    constexpr int kThreeX = 302 + 288 + 36, kThreeY = 420 + 8 + 14;
    bool called = false;
    for (int i = 0; i < 10 && !called; ++i) {
        ASSERT_NO_FATAL_FAILURE(click(kThreeX, kThreeY));
        called = server.WaitFor(false, 8, 3, 1, 1000);
    }
    ASSERT_TRUE(called) << "no call sent";
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(server.WaitFor(true, 8, 12, 3, 10000)) << "the own seat was not asked to double";
    constexpr int kPanelLeft = 362, kPanelTop = 420;  // the play buttons' panel "游戏操作", 300 x 60
    bool answered = false;
    for (int i = 0; i < 10 && !answered; ++i) {
        ASSERT_NO_FATAL_FAILURE(click(kPanelLeft + 240 + 19, kPanelTop + 22 + 7));
        answered = server.WaitFor(false, 8, 10, 1, 1000);
    }
    ASSERT_TRUE(answered) << "no answer to the double";
    ASSERT_EQ(rest(), 0);
    // The own lead: "出牌" shown (with "提示" and "过").
    ASSERT_TRUE(server.WaitFor(true, 8, 5, 1, 10000)) << "no lead";
    const TableBox play{kPanelLeft + 20, kPanelTop + 22, 38, 14};
    auto playLit = [&](FIBITMAP* shot) { return FindColour(shot, {0xFFFFFF}).count > 10; };
    FIBITMAP* buttons = s.WaitShot(wx + play.x, wy + play.y, play.w, play.h, playLit, 10000);
    ASSERT_NE(buttons, nullptr) << "no play buttons";
    FreeImage_Unload(buttons);
    // The bag opened during the turn: its title shown, "出牌" still drawn beside it.
    ASSERT_NO_FATAL_FAILURE(click(987, 505));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(shows(bagTitle, kTitle)) << "no bag";
    FIBITMAP* free = s.Shot(wx + play.x, wy + play.y, play.w, play.h);
    EXPECT_TRUE(playLit(free)) << "the bag lies over the play buttons";
    FreeImage_Unload(free);
    ASSERT_NO_FATAL_FAILURE(click(bagClose.x, bagClose.y));
    ASSERT_EQ(rest(), 0);
    ASSERT_TRUE(gone(bagTitle, kTitle)) << "the bag's 关闭 left it open";
    FIBITMAP* back = s.WaitShot(wx + play.x, wy + play.y, play.w, play.h, playLit, 10000);
    EXPECT_NE(back, nullptr) << "the play buttons did not come back";
    if (back) FreeImage_Unload(back);
}

// The gold room's schedule "场次" (left of the chat and ranking area) shows while the pointer is
// over its hot area, the label "场次奖励" of that area, once a list came: the open window (state
// 1, yellow) first, the others green below; off the hot area it hides. The task labels follow
// (2,2); a completed step lights the indicator, whose click shows the box with the last three
// notices.
TEST(TolmarRewards, ScheduleOverItsHotAreaTaskLabelsAndTheNotices) {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    ASSERT_NO_FATAL_FAILURE(StartTable(server, s, &wx, &wy));
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    // Three windows of the day: 10:00 done (2), 14:00 to come (0), 12:00 open (1).
    std::string pairs = "1;1;";
    std::vector<int64_t> numbers = {3};
    for (const auto& [state, start] : std::vector<std::pair<int, int64_t>>{{2, 36000}, {0, 50400}, {1, 43200}}) {
        pairs += "1;1;1;4;1;4;1;1;1;4;1;2;1;1;";
        numbers.insert(numbers.end(), {state, start, start + 3600, 1, 1, 3, 0});
    }
    server.Push({PeerAction::Send(1, 21, GameMessages::Numbers(pairs, numbers))});
    ASSERT_TRUE(server.WaitFor(true, 1, 21, 1, 10000));
    constexpr uint32_t kYellow = 0xFFFF00, kGreen = 0x00FF00;
    // Over the hot area: yellow rows above green ones, in the band left of the chat area. The
    // pointer moves about inside the area, as a hand does, until the list has come and shows
    // (the window follows the pointer's moves only).
    Spot yellow, green;
    int step = 0;
    FIBITMAP* shown = s.WaitShot(wx + 300, wy, 420, 200, [&](FIBITMAP* shot) {
        yellow = FindColour(shot, {kYellow});
        green = FindColour(shot, {kGreen});
        if (yellow.count > 10 && green.count > 20) return true;
        s.Xdotool({"mousemove", std::to_string(wx + 750 + 144 + 10 + step++ % 10), std::to_string(wy + 83 + 12)});
        return false;
    }, 10000);
    if (!shown) {
        FIBITMAP* whole = s.Shot(wx, wy, 1024, 728);
        Keep(whole, "schedule_not_shown.png");
        FreeImage_Unload(whole);
    }
    ASSERT_NE(shown, nullptr) << "no schedule over the hot area";
    Keep(shown, "schedule_shown.png");
    FreeImage_Unload(shown);
    EXPECT_LT(yellow.y, green.y) << "the open window is not listed first";
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    FIBITMAP* hidden = s.WaitShot(wx + 300, wy, 420, 200, NoSpot({kYellow, kGreen}, 5), 10000);
    ASSERT_NE(hidden, nullptr) << "the schedule stayed off its hot area";
    FreeImage_Unload(hidden);

    // Tasks 1 to 3, task 1 at step 4: "4/6", "0/3", "0/1" in the game information panel.
    FIBITMAP* labelsBefore = s.Shot(wx + 14, wy + 36 + 56, 320, 26);
    server.Push({PeerAction::Send(2, 1, GameMessages::Numbers("1;1;1;4;1;4;1;4;", {3, 1, 2, 3})),
                 PeerAction::Send(2, 2, GameMessages::Numbers("1;4;1;4;1;1;", {1, 4, 0}))});
    FIBITMAP* labels = SettledShot(s, wx + 14, wy + 36 + 56, 320, 26, labelsBefore);
    ASSERT_NE(labels, nullptr) << "the task labels did not change";
    ExpectGolden(labels, "tasks_4of6.png");
    FreeImage_Unload(labels);
    FreeImage_Unload(labelsBefore);
    // Three completed steps: the indicator lit beside the own seat; its click shows the box.
    FIBITMAP* seatBefore = s.Shot(wx + 14 + 150, wy + 596 + 92, 16, 16);
    server.Push({PeerAction::Send(2, 2, GameMessages::Numbers("1;4;1;4;1;1;", {1, 3, 1})),
                 PeerAction::Send(2, 2, GameMessages::Numbers("1;4;1;4;1;1;", {2, 1, 3})),
                 PeerAction::Send(2, 2, GameMessages::Numbers("1;4;1;4;1;1;", {2, 2, 3}))});
    FIBITMAP* lit = s.WaitShot(wx + 14 + 150, wy + 596 + 92, 16, 16, [&](FIBITMAP* now) { return qxtest::DifferingPixels(seatBefore, now) > 10; }, 10000);
    ASSERT_NE(lit, nullptr) << "no task indicator";
    FreeImage_Unload(lit);
    FreeImage_Unload(seatBefore);
    FIBITMAP* boxBefore = s.Shot(wx + 352, wy + 284, 320, 160);
    ASSERT_NO_FATAL_FAILURE(ClickAt(s, wx + 14 + 150 + 8, wy + 596 + 92 + 8));
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    FIBITMAP* box = SettledShot(s, wx + 352, wy + 284, 320, 160, boxBefore);
    ASSERT_NE(box, nullptr) << "the indicator's click showed no box";
    ExpectGolden(box, "tasks_notices.png");
    FreeImage_Unload(box);
    FreeImage_Unload(boxBefore);
}

// The peer's rewards follow the landlord with the round's jade task (2,8): task 12 at rank 1.
// The own "三分" makes the own seat the landlord; once the bottom cards have left the table the
// task window shows under them, its title "一阶翡翠任务" and the task's words in rank 1's colour.
TEST(TolmarRewards, JadeTaskInItsRankColourAfterTheBottomCards) {
    std::atomic<int64_t> now{0};  // the peer's clock: it outlives the peer's thread
    GamePeer server;
    TolmarSession s;
    ASSERT_TRUE(StartGamePeer(server, 7, [&now] { return now.load(); }));
    GameRewardsOptions rewards;
    rewards.on = true;
    server.SetRewards(rewards);
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineForGameServer(server.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    const int wx = table->x, wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    ASSERT_TRUE(server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    // The deal's time passed: the own seat is asked first; "三分" on its call panel.
    constexpr int kThreeX = 302 + 288, kThreeY = 420 + 8;
    FIBITMAP* before = s.Shot(wx + kThreeX, wy + kThreeY, 72, 28);
    now = 5000;
    ASSERT_TRUE(server.WaitFor(true, 8, 2, 1, 10000)) << "no call asked for";
    FIBITMAP* panel = SettledShot(s, wx + kThreeX, wy + kThreeY, 72, 28, before);
    FreeImage_Unload(before);
    ASSERT_NE(panel, nullptr) << "no call panel";
    FreeImage_Unload(panel);
    ASSERT_NO_FATAL_FAILURE(ClickAt(s, wx + kThreeX + 36, wy + kThreeY + 14));
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(wx + kRestX), std::to_string(wy + kRestY)}), 0);
    ASSERT_TRUE(server.WaitFor(false, 8, 3, 1, 10000)) << "the click sent no call";
    ASSERT_TRUE(server.WaitFor(true, 8, 4, 1, 10000)) << "no landlord";
    ASSERT_TRUE(server.WaitFor(true, 2, 8, 1, 10000)) << "no jade task";
    EXPECT_EQ(LastSent(server, 2, 8), "sent 2,8 0C0001000200");
    // The task window (440, 100), 300 x 66: its title's colour and the task's white words.
    constexpr int kTaskX = 440, kTaskY = 100;
    FIBITMAP* task = SettledShotWhen(s, wx + kTaskX, wy + kTaskY, 250, 66, [](FIBITMAP* shot) {
        return FindColour(shot, {0xF0D890}).count > 20;
    }, 800);
    ASSERT_NE(task, nullptr) << "no jade task after the bottom cards";
    int white = 0;
    for (int y = 28; y < 46; ++y)
        for (int x = 14; x < 286; ++x) white += PixelAt(task, x, y) == 0xFFFFFF;
    EXPECT_GT(white, 20) << "the task's words are not in rank 1's colour";
    ExpectGolden(task, "jade_task_rank1.png");
    FreeImage_Unload(task);
}

}  // namespace
