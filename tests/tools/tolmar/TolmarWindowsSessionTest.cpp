// The table's windows under real input against the game-server peer: the opened table of the
// points room and of the arena (their own UI descriptions), a click into the bet box taking the
// keyboard; the shared tip above a hovered button and right of a hovered picture; the click
// sound each button click plays (the sound layer's record); the jade link's exchange window and
// its pages; the top strip dragging the window, its double click switching the size and its
// button 3 asking to minimise; Esc closing the history and the settings at once; the download
// and task buttons opening the site's pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace tolmarwindows {
namespace {

using qxtest::TolmarSession;
using Clock = std::chrono::steady_clock;

// Where the pointer rests between clicks: the bare table, left out of every shot.
constexpr int kRestX = 700, kRestY = 330;

using Box = qxtest::TableBox;
using Shot = qxtest::OwnedShot;

// Whether the table's point lies in the game cursor's square at the pointer (the engine animates
// the cursor).
bool UnderCursor(int x, int y, int cursorX, int cursorY) {
    return x >= cursorX - 4 && x < cursorX + 40 && y >= cursorY - 4 && y < cursorY + 40;
}

// Pixels differing by more than a few levels between two shots of the region, the game cursor's
// square at (cursorX, cursorY) of the table left out.
int Differing(FIBITMAP* a, FIBITMAP* b, const Box& region, int cursorX = kRestX, int cursorY = kRestY) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            if (UnderCursor(region.x + x, region.y + y, cursorX, cursorY)) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[3 * x + c] - pb[3 * x + c]) > 8) {
                    ++n;
                    break;
                }
        }
    }
    return n;
}

// The shot against the committed picture (rewritten with QX_UPDATE_GOLDEN=1); a copy is kept in
// QX_SHOT_DIR when set.
// `moving` (table coordinates) is left out too: a part that changes by itself, such as a caret.
int AgainstGolden(FIBITMAP* shot, const std::string& name, const Box& region, int cursorX = kRestX, int cursorY = kRestY,
                  Box moving = {0, 0, 0, 0}) {
    if (const char* dir = std::getenv("QX_SHOT_DIR")) FreeImage_Save(FIF_PNG, shot, (std::string(dir) + "/" + name).c_str(), 0);
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    t.skip = [region, cursorX, cursorY, moving](int x, int y, const BYTE*) {
        const int tx = region.x + x, ty = region.y + y;
        if (tx >= moving.x && tx < moving.x + moving.w && ty >= moving.y && ty < moving.y + moving.h) return true;
        return UnderCursor(tx, ty, cursorX, cursorY);
    };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

// The table of one room opened against the peer; coordinates are the table window's.
struct Table {
    GamePeer server;
    TolmarSession s;
    int wx = 0, wy = 0;
    int px = kRestX, py = kRestY;  // the pointer on the table
    std::string sounds;  // the sound layer's record of played files

    ~Table() {
        if (!sounds.empty()) std::remove(sounds.c_str());
    }

    // The room (type, server id, id in the room list, its category's and its own name); a silent
    // peer leaves the login unanswered, so that the table stays as it opened.
    void Start(int roomType, uint32_t roomId, int relationId, const std::string& category, const std::string& room, bool silent,
               std::function<int64_t()> clock = {}) {
        server.SetSilent(silent);
        ASSERT_TRUE(qxtest::StartGamePeerInRoom(server, 7, roomType, roomId, std::move(clock)));
        ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
        sounds = std::filesystem::temp_directory_path().string() + "/tolmar-windows-" + std::to_string(getpid()) + ".sounds";
        std::remove(sounds.c_str());
        setenv("QX_SOUND_RECORD", sounds.c_str(), 1);
        const bool started = s.StartWithPlatform(qxtest::LineForRoom(server.Port(), roomId, relationId, category, room));
        unsetenv("QX_SOUND_RECORD");
        ASSERT_TRUE(started) << s.Error();
        const auto table = s.WaitWindow(1024, 728);
        ASSERT_TRUE(table) << "no table window";
        wx = table->x;
        wy = table->y;
        ASSERT_EQ(Rest(), 0);
    }
    int Rest() { return Hover(kRestX, kRestY); }
    // The pointer onto (x, y), left there for some frames, then hovered only or pressed.
    int Hover(int x, int y) {
        px = x;
        py = y;
        return s.Xdotool({"mousemove", std::to_string(wx + x), std::to_string(wy + y), "sleep", "0.3"});
    }
    int Click(int x, int y) {
        if (const int r = Hover(x, y)) return r;
        if (const int r = s.Xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1", "sleep", "0.1"})) return r;
        return Rest();
    }
    // The region once it stayed the same for `quietMs` (null after 20 s).
    FIBITMAP* Still(const Box& b, int quietMs, const std::function<bool(FIBITMAP*)>& ready = {}) {
        Shot last;
        auto since = Clock::now();
        return s.WaitShot(wx + b.x, wy + b.y, b.w, b.h, [&](FIBITMAP* now) {
            if ((ready && !ready(now)) || !last || Differing(last.get(), now, b, px, py) != 0) {
                last.reset(FreeImage_Clone(now));
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= std::chrono::milliseconds(quietMs);
        });
    }
    // The region settled after it differs from `before` in more than `least` pixels.
    FIBITMAP* StillAfter(const Box& b, FIBITMAP* before, int least = 50) {
        return Still(b, 400, [this, before, least, b](FIBITMAP* now) { return Differing(before, now, b, px, py) > least; });
    }
    FIBITMAP* Now(const Box& b) { return s.Shot(wx + b.x, wy + b.y, b.w, b.h); }
    // The region once it shows the golden picture `name` (as AgainstGolden compares them) and stays
    // so: a busy client may draw a change in steps, each still for a while. Null, with the test
    // failed and told how far the last look was from the picture (that look kept), when it never does.
    FIBITMAP* StillAs(const Box& b, const std::string& name, int cursorX, int cursorY, Box moving = {0, 0, 0, 0}) {
        FIBITMAP* got =
            Still(b, 400, [&](FIBITMAP* now) { return AgainstGolden(now, name, b, cursorX, cursorY, moving) == 0; });
        if (!got) {
            Shot last(Now(b));
            qxtest::KeepSessionShot(last.get(), "failed_" + name);
            ADD_FAILURE() << name << ": " << AgainstGolden(last.get(), name, b, cursorX, cursorY, moving) << " pixels differ";
        }
        return got;
    }
    std::vector<std::string> Played() const {
        std::ifstream in(sounds);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

const Box kWhole{0, 0, 1024, 728};

// The opened table of the points room and of the arena, each from its own description
// (tolmar1.xml, tolmar2.xml): borders, the game information with "0/3" "0/3" "0/1", the seat
// panels, the chat and ranking area with its tabs, the main bar with the bet box "1" and
// "投注金额:".
TEST(TolmarWindows, OpenedTablesOfThePointsRoomAndTheArena) {
    struct Room {
        int type;
        uint32_t id;
        int relation;
        const char* category;
        const char* name;
        const char* golden;
    };
    for (const Room& room : {Room{2, 201, 21, "积分场", "积分一区", "table_points_room.png"},
                             Room{3, 301, 31, "竞技场", "周末竞技", "table_arena.png"}}) {
        SCOPED_TRACE(room.golden);
        Table t;
        ASSERT_NO_FATAL_FAILURE(t.Start(room.type, room.id, room.relation, room.category, room.name, true));
        // The table opens once the program has logged in (left unanswered).
        ASSERT_TRUE(t.server.WaitFor(false, 1, 1, 1, 30000)) << "no login";
        Shot opened(t.StillAs(kWhole, room.golden, kRestX, kRestY));
        EXPECT_TRUE(opened) << "the table did not settle as pictured";
    }
}

// (8,2): the own seat calls first, nothing called yet.
const std::string kOwnCall = std::string("\0\0\0\x0f", 4);

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The gold room against the peer: a click into the bet box takes the keyboard (Backspace and a
// digit within the twenty cigarettes and the room's bound of 5 show in the box); the shared tip
// above the hovered × of the settings window and above the jade link, each off its window's
// edges and the title; the link's click plays the click sound and opens the exchange
// window, which pages forth and back and closes by its ×; on the own call, the tip right of a
// hovered call picture.
TEST(TolmarWindows, BetBoxTipsClickSoundAndTheExchangeWindow) {
    Table t;
    ASSERT_NO_FATAL_FAILURE(t.Start(1, 101, 11, "金币场", "新手场", false));
    ASSERT_TRUE(t.server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    ASSERT_TRUE(t.server.WaitFor(true, 3, 1, 1, 30000)) << "no goods list";

    const Box bar{790, 470, 220, 70};
    Shot before(t.Still(bar, 400));
    ASSERT_TRUE(before);
    ASSERT_EQ(t.Hover(880, 484), 0);
    ASSERT_EQ(t.s.Xdotool({"mousedown", "1", "sleep", "0.15", "mouseup", "1", "sleep", "0.2", "key", "--delay", "120", "End",
                           "BackSpace", "3"}),
              0);
    ASSERT_EQ(t.Rest(), 0);
    // The box's caret blinks right of the typed digit.
    Shot typed(t.StillAs(bar, "bet_box_typed.png", kRestX, kRestY, {bar.x + 62, bar.y + 4, 50, 20}));
    ASSERT_TRUE(typed) << "the typed digit did not show in the bet box";

    // Tips of buttons near a window's edge, each hovered in turn: the tip above the button, right
    // of its left edge, and `kept` as it was before. The settings window's × (598, 266 of the
    // table, the window opened from the main bar and closed by that ×) shows "关闭" inside the
    // window, clear of its top edge and its right edge; the jade link's "兑换" (626, 56) shows
    // "翡翠兑换" below the title strip. The ranking area's top (x 780 on) fills when the peer's
    // lists arrive: left out. The boxes end above the bottom cards, which land from the deal
    // while the case goes on.
    struct TipCase {
        const char* golden;
        int openX, openY;  // a click that opens the button's window first (0: none)
        int x, y;          // the button, hovered
        Box region, moving;
        std::vector<Box> kept;
    };
    for (const TipCase& c :
         {TipCase{"tip_close_in_window.png", 790 + 136 + 12, 470 + 48 + 8, 618, 273, {342, 197, 340, 223}, {0, 0, 0, 0},
                  {{342, 197, 340, 43}, {650, 240, 32, 170}}},
          TipCase{"tip_above_button.png", 0, 0, 645, 63, {560, 0, 300, 71}, {780, 0, 80, 80}, {{0, 0, 1024, 32}}}}) {
        SCOPED_TRACE(c.golden);
        Shot closed(t.Still(c.region, 300));
        ASSERT_TRUE(closed);
        if (c.openX) {
            ASSERT_EQ(t.Click(c.openX, c.openY), 0);
            Shot open(t.StillAfter(c.region, closed.get()));
            ASSERT_TRUE(open) << "the button's window did not open";
        }
        std::vector<Shot> before;
        for (const Box& k : c.kept) before.emplace_back(t.Now(k));
        ASSERT_EQ(t.Hover(c.x, c.y), 0);
        Shot tip(t.StillAs(c.region, c.golden, t.px, t.py, c.moving));
        ASSERT_TRUE(tip) << "no tip";
        for (size_t k = 0; k < c.kept.size(); ++k) {
            Shot now(t.Now(c.kept[k]));
            EXPECT_EQ(Differing(before[k].get(), now.get(), c.kept[k], t.px, t.py), 0) << "the tip lies over kept box " << k;
        }
        if (c.openX) {
            ASSERT_EQ(t.Click(c.x, c.y), 0);
            Shot shut(t.Still(c.region, 300, [&](FIBITMAP* now) { return Differing(now, closed.get(), c.region) < 200; }));
            ASSERT_TRUE(shut) << "its × left the window open";
        }
    }

    // Its click: the click sound, the exchange window on page 1.
    const Box exchange{232, 28, 560, 392};
    Shot noWindow(t.Still(exchange, 500));
    ASSERT_TRUE(noWindow);
    const size_t playedBefore = t.Played().size();
    ASSERT_EQ(t.Click(645, 63), 0);
    Shot page1(t.StillAs(exchange, "exchange_window.png", kRestX, kRestY));
    ASSERT_TRUE(page1) << "no exchange window";
    const std::vector<std::string> played = t.Played();
    ASSERT_GT(played.size(), playedBefore);
    EXPECT_TRUE(StartsWith(played[playedBefore], "v00004101")) << played[playedBefore];
    // 下页, 上页, then its ×.
    ASSERT_EQ(t.Click(232 + 320 + 19, 28 + 364 + 7), 0);
    Shot page2(t.StillAs(exchange, "exchange_page2.png", kRestX, kRestY));
    ASSERT_TRUE(page2) << "下页 showed no second page";
    ASSERT_EQ(t.Click(232 + 200 + 19, 28 + 364 + 7), 0);
    Shot back(t.StillAfter(exchange, page2.get()));
    ASSERT_TRUE(back) << "上页 did not page back";
    EXPECT_EQ(Differing(back.get(), page1.get(), exchange), 0);
    ASSERT_EQ(t.Click(232 + 500 + 19, 28 + 8 + 7), 0);
    Shot closed(t.StillAfter(exchange, page1.get(), 1000));
    ASSERT_TRUE(closed) << "its × left it open";
    // The bottom cards and the ranking area's lists, which come in meanwhile, lie in the window's
    // upper part: the part below them is as it was.
    const Box lower{exchange.x, 200, exchange.w, exchange.y + exchange.h - 200};
    Shot closedLower(FreeImage_Copy(closed.get(), 0, lower.y - exchange.y, lower.w, exchange.h));
    Shot noWindowLower(FreeImage_Copy(noWindow.get(), 0, lower.y - exchange.y, lower.w, exchange.h));
    EXPECT_LT(Differing(closedLower.get(), noWindowLower.get(), lower), 200);

    // The own call: the call panel's "一分" (330, 428 of the table, 72 x 28) hovered shows "一分"
    // right of it. The panel down to its count-down bar, which runs on by itself.
    const Box call{300, 330, 420, 134};
    Shot noCall(t.Now(call));
    t.server.Push({PeerAction::Send(8, 2, kOwnCall)});
    Shot panel(t.StillAfter(call, noCall.get(), 1000));
    ASSERT_TRUE(panel) << "no call panel";
    ASSERT_EQ(t.Hover(366, 442), 0);
    Shot pictureTip(t.StillAs(call, "tip_right_of_picture.png", t.px, t.py));
    ASSERT_TRUE(pictureTip) << "no tip beside the call picture";
}

// The main bar's "下载" opens the site's client download page in the desktop's browser: an opener
// of the test's (the QX_WEB_OPENER the program inherits) records the address, which names a page
// the sample installation's site holds. The jade link's "说明", clicked first, opens nothing: the
// download page is the only address recorded.
TEST(TolmarWindows, DownloadOpensTheSitesPageAndTheJadeLinksSecondButtonNothing) {
    const std::string opened = std::filesystem::temp_directory_path().string() + "/tolmar-pages-" + std::to_string(getpid());
    const std::string opener = opened + ".sh";
    std::remove(opened.c_str());
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("QX_WEB_OPENER", opener.c_str(), 1);
    Table t;
    t.Start(1, 101, 11, "金币场", "新手场", false);
    unsetenv("QX_WEB_OPENER");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.server.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
    std::vector<std::string> lines;
    // Each address once the click has been taken in: bounded by real time, the program's own pace.
    auto waitLines = [&](size_t n) {
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (lines.size() < n && Clock::now() < until) {
            lines.clear();
            std::ifstream in(opened);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines.size() >= n;
    };
    ASSERT_EQ(t.Click(620 + 80 + 19, 52 + 4 + 8), 0);  // 说明
    ASSERT_EQ(t.Click(790 + 178 + 19, 470 + 48 + 7), 0);  // 下载
    ASSERT_TRUE(waitLines(1)) << "下载 opened nothing";
    std::remove(opened.c_str());
    std::remove(opener.c_str());
    ASSERT_EQ(lines.size(), 1u);
    const std::string end = "/site/download/game/qmr.html";
    SCOPED_TRACE(lines[0]);
    ASSERT_TRUE(StartsWith(lines[0], "file://") && lines[0].size() > end.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - end.size()), end);
    EXPECT_TRUE(std::filesystem::exists(lines[0].substr(7)));
}

// A window opened over the table lies in front of the matching notice "正在为您配桌": in the
// points room the ready request goes unanswered, so the notice stays; the settings window opened
// over it from the main bar shows whole (the notice only dimmed through its translucent fill).
TEST(TolmarWindows, TheSettingsWindowLiesInFrontOfTheMatchingNotice) {
    Table t;
    GameTableOptions o;
    o.seed = 7;
    o.roomType = 2;
    o.userId = 42;
    o.nickname = "player1";
    t.server.SetOptions(o);
    t.server.SetAcceptCode(0);  // the table waits for the ready request
    t.server.SetAccount(42, "tok3n", 201);
    t.server.SetClock([] { return int64_t{0}; });
    t.server.On(1, 3, {});
    ASSERT_TRUE(t.server.Start());
    ASSERT_TRUE(t.s.StartDisplay(1280, 1024)) << t.s.Error();
    ASSERT_TRUE(t.s.StartWithPlatform(qxtest::LineForRoom(t.server.Port(), 201, 21, "积分场", "积分一区"))) << t.s.Error();
    const auto table = t.s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    t.wx = table->x;
    t.wy = table->y;
    ASSERT_EQ(t.Rest(), 0);
    ASSERT_TRUE(t.server.WaitFor(false, 1, 3, 1, 30000)) << "no ready request";
    // The notice drawn: most of its place is no longer the table's black.
    const Box notice{392, 330, 240, 60};
    auto lit = [](FIBITMAP* shot) {
        int n = 0;
        for (unsigned y = 0; y < FreeImage_GetHeight(shot); ++y) {
            const BYTE* row = FreeImage_GetScanLine(shot, y);
            for (unsigned x = 0; x < FreeImage_GetWidth(shot); ++x) n += row[3 * x] + row[3 * x + 1] + row[3 * x + 2] > 60;
        }
        return n;
    };
    Shot shown(t.s.WaitShot(t.wx + notice.x, t.wy + notice.y, notice.w, notice.h,
                            [&](FIBITMAP* now) { return lit(now) > notice.w * notice.h / 2; }));
    ASSERT_TRUE(shown) << "no matching notice";
    ASSERT_EQ(t.Click(790 + 136 + 12, 470 + 48 + 8), 0);  // 设置
    // The notice's turning mark (its animation 1) shows dimmed through the settings window, which
    // therefore never stands still: the window is waited for until it matches its picture.
    const Box place{362, 240, 300, 170}, turning{410, 350, 20, 20};
    Shot settings(t.s.WaitShot(t.wx + place.x, t.wy + place.y, place.w, place.h, [&](FIBITMAP* now) {
        return AgainstGolden(now, "settings_over_notice.png", place, kRestX, kRestY, turning) == 0;
    }));
    if (!settings) {
        Shot last(t.Now(place));
        qxtest::KeepSessionShot(last.get(), "failed_settings_over_notice.png");
        ADD_FAILURE() << "the matching notice lies over the settings window: "
                      << AgainstGolden(last.get(), "settings_over_notice.png", place, kRestX, kRestY, turning) << " pixels differ";
    }
}

// The frame under real input: Esc closes the history and the settings at once; the top strip
// dragged moves the window with the pointer; a double click on it switches to the screen's
// width at the table's shape and back; its button 3 asks the window manager to minimise.
TEST(TolmarWindows, EscTopStripDragDoubleClickAndMinimise) {
    Table t;
    ASSERT_NO_FATAL_FAILURE(t.Start(1, 101, 11, "金币场", "新手场", true));
    const Box panels{312, 190, 400, 340};
    Shot bare(t.Still(panels, 300));
    ASSERT_TRUE(bare);
    ASSERT_EQ(t.Click(790 + 58 + 19, 434 + 8 + 7), 0);  // "历史"
    Shot history(t.StillAfter(panels, bare.get(), 1000));
    ASSERT_TRUE(history) << "no history";
    ASSERT_EQ(t.Click(790 + 136 + 12, 470 + 48 + 8), 0);  // "设置"
    Shot both(t.StillAfter(panels, history.get(), 1000));
    ASSERT_TRUE(both) << "no settings";
    ASSERT_EQ(t.s.Xdotool({"key", "Escape"}), 0);
    Shot closed(t.Still(panels, 300, [&](FIBITMAP* now) { return Differing(now, bare.get(), panels) == 0; }));
    EXPECT_TRUE(closed) << "one Esc left the history or the settings open";

    // The top strip (below its title and the top edge's 5 px) dragged by (100, 60).
    const int x0 = t.wx + 300, y0 = t.wy + 26;
    ASSERT_EQ(t.s.Xdotool({"mousemove", std::to_string(x0), std::to_string(y0), "sleep", "0.3", "mousedown", "1", "sleep", "0.2",
                           "mousemove", std::to_string(x0 + 50), std::to_string(y0 + 30), "sleep", "0.2", "mousemove",
                           std::to_string(x0 + 100), std::to_string(y0 + 60), "sleep", "0.3", "mouseup", "1"}),
              0);
    std::optional<qxtest::ShownWindow> moved;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    do moved = t.s.WaitWindow(1024, 728, 1000);
    while ((!moved || moved->x != t.wx + 100) && Clock::now() < deadline);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->x, t.wx + 100);
    EXPECT_EQ(moved->y, t.wy + 60);
    t.wx = moved->x;
    t.wy = moved->y;

    // A double click on the strip: the screen's width at 1024 : 728, then back.
    ASSERT_EQ(t.s.Xdotool({"mousemove", std::to_string(t.wx + 300), std::to_string(t.wy + 26), "sleep", "0.3", "click", "--repeat",
                           "2", "--delay", "120", "1"}),
              0);
    const auto wide = t.s.WaitWindow(1280, 910, 10000);
    ASSERT_TRUE(wide) << "the double click did not switch the size";
    ASSERT_EQ(t.s.Xdotool({"mousemove", std::to_string(wide->x + 375), std::to_string(wide->y + 32), "sleep", "0.3", "click",
                           "--repeat", "2", "--delay", "120", "1"}),
              0);
    const auto back = t.s.WaitWindow(1024, 728, 10000);
    ASSERT_TRUE(back) << "the second double click did not switch back";

    // Button 3 of the strip ("－", 884, 6): the minimise request.
    t.wx = back->x;
    t.wy = back->y;
    t.s.WatchWindowManagerRequests();
    ASSERT_EQ(t.Click(884 + 19, 6 + 7), 0);
    EXPECT_TRUE(t.s.WaitMinimiseRequest(10000)) << "button 3 asked for no minimising";
}

}  // namespace
}  // namespace tolmarwindows
