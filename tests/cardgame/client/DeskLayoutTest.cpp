// The card desk's layout: the fourteen desk calls in their order, and on the loaded engine
// library the own hand of 17 centred on x 560 with the two face-down piles at (940, 296) and
// (84, 296), compared with a committed picture (QX_UPDATE_GOLDEN=1 rewrites it); the piles as drawn
// and the row a landlord's twenty cards take clear of the sample table's own windows; the side
// seats' bubbles above the cards they play.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_EngineOper.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/Library.h"
#include "tests/TestPaths.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

std::vector<std::string> g_deskCalls;

// The sample table's own windows (those that are not dialogs), as its description places them.
struct SampleWindow {
    std::string name;
    int x, y, w, h;
    bool Overlaps(int left, int top, int right, int bottom) const { return x <= right && left < x + w && y <= bottom && top < y + h; }
};

std::vector<SampleWindow> SampleTableWindows() {
    std::vector<SampleWindow> windows;
    std::ifstream in(std::string(qx::test::SourceDir()) + "/data/ui/tolmar/tolmar.xml");
    const std::regex window(R"re(^  <(\S+) W="(\d+)" H="(\d+)" SN="\w*" FSN="\w*" X="(-?\d+)" Y="(-?\d+)" Vi="\w+" CM="False")re");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, window))
            windows.push_back({m[1], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[2]), std::stoi(m[3])});
    }
    return windows;
}

std::string Point(const float* p) { return "(" + std::to_string(static_cast<int>(p[0])) + "," + std::to_string(static_cast<int>(p[1])) + ")"; }

TEST(DeskLayout, FourteenCallsInOrder) {
    g_deskCalls.clear();
    GameExports::Table t;
    t.Card_SetDeskType = [](int32_t type) { g_deskCalls.push_back("type " + std::to_string(type)); };
    t.Card_CreateDeskSeat = [](int32_t seat) -> intptr_t {
        g_deskCalls.push_back("seat " + std::to_string(seat));
        return 1;
    };
    t.Card_SetDeskSeatPos = [](int32_t seat, const float* p) { g_deskCalls.push_back("pos " + std::to_string(seat) + " " + Point(p)); };
    t.Card_SetDeskSeatHoldCardStyle = [](int32_t seat, int32_t style, int32_t flag) {
        g_deskCalls.push_back("style " + std::to_string(seat) + " " + std::to_string(style) + " " + std::to_string(flag));
    };
    t.Card_SetDeskSeatShowPos = [](int32_t seat, const float* p, int32_t spacing) {
        g_deskCalls.push_back("show " + std::to_string(seat) + " " + Point(p) + " " + std::to_string(spacing));
    };
    t.Card_SetDeskShowPos = [](const float* p) { g_deskCalls.push_back("desk " + Point(p)); };
    GameExports::SetExports(t);
    Mod_EngineOper::SetDeskLayout();
    GameExports::ResetExports();
    const std::vector<std::string> want = {
        "type 1", "seat 0", "seat 1", "seat 2",
        "pos 0 (560,660)", "style 0 1 -1", "show 0 (480,480) 10",
        "pos 1 (940,296)", "style 1 3 0", "show 1 (660,370) 10",
        "pos 2 (84,296)", "style 2 3 0", "show 2 (320,370) 10",
        "desk (512,170)"};
    EXPECT_EQ(g_deskCalls, want);
}

TEST(DeskLayout, WithoutTheEngineTheCallsDoNothing) {
    GameExports::SetExports({});
    Mod_EngineOper::SetDeskLayout();
    GameExports::ResetExports();
}

// The columns and rows of `shot` (24-bit, bottom row first) inside the box that differ from
// `empty` by more than a few levels.
struct Extent {
    int left = 100000, right = -1, top = 100000, bottom = -1;
    int CentreX() const { return (left + right + 1) / 2; }
};

Extent Changed(FIBITMAP* shot, FIBITMAP* empty, int x0, int y0, int x1, int y1) {
    Extent e;
    const int h = static_cast<int>(FreeImage_GetHeight(shot));
    for (int y = y0; y < y1; ++y) {
        const BYTE* a = FreeImage_GetScanLine(shot, h - 1 - y);
        const BYTE* b = FreeImage_GetScanLine(empty, h - 1 - y);
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(a[3 * x + c] - b[3 * x + c]) > 8) {
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                }
    }
    return e;
}

TEST(DeskLayoutOnEngine, HandAndPilesWhereTheTableWantsThem) {
    platform::sys::TestClock clock(70000);
    qxclient::EngineClient client;
    ASSERT_TRUE(client.Started());
    void* library = platform::sys::OpenLibrary("libQuillonEx.so", QX_BIN_DIR);
    auto seatCard = reinterpret_cast<void (*)(int32_t, uint8_t*)>(platform::sys::LibraryFunction(library, "QL_Card_SetDeskSeatCard"));
    ASSERT_NE(seatCard, nullptr);
    auto* device = mod_QuillonEx::EngineDevice();
    auto frame = [&] {
        clock.Advance(25);
        mod_QuillonEx::BeginFrame();
        FIBITMAP* shot = toolkit::test::BackBuffer(device, 1024, 728);
        GameExports::Exports().EndRender();
        return shot;
    };
    Mod_EngineOper::SetDeskLayout();
    FIBITMAP* empty = frame();
    const int hand[17][2] = {{16, 18}, {8, 15}, {4, 15}, {8, 14}, {2, 14}, {4, 13}, {1, 12}, {8, 11}, {2, 11},
                             {4, 10}, {1, 9},   {8, 8},  {2, 7},  {4, 6},  {1, 5},  {8, 4},  {2, 3}};
    std::vector<uint8_t> own{17};
    for (const auto& c : hand) {
        own.push_back(static_cast<uint8_t>(c[0]));
        own.push_back(static_cast<uint8_t>(c[1]));
    }
    seatCard(0, own.data());
    for (int32_t seat : {1, 2}) {
        std::vector<uint8_t> pile(35, 0);
        pile[0] = 17;
        seatCard(seat, pile.data());
    }
    auto deal = reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(platform::sys::LibraryFunction(library, "QL_Card_BeginDealCard"));
    auto status = reinterpret_cast<int32_t (*)()>(platform::sys::LibraryFunction(library, "QL_Card_GetGameStatus"));
    ASSERT_TRUE(deal && status);
    deal(17, 54, 500);  // a short deal: the layout, not the deal, is under test
    for (int i = 0; i < 400 && status() != 4; ++i) FreeImage_Unload(frame());
    ASSERT_EQ(status(), 4);
    for (int i = 0; i < 4; ++i) FreeImage_Unload(frame());
    FIBITMAP* shot = frame();
    ASSERT_NE(shot, nullptr);
    const Extent own17 = Changed(shot, empty, 200, 520, 920, 728);
    EXPECT_NEAR(own17.CentreX(), 560, 2) << own17.left << ".." << own17.right;
    const Extent right = Changed(shot, empty, 800, 150, 1024, 450);
    const Extent left = Changed(shot, empty, 0, 150, 224, 450);
    EXPECT_TRUE(right.left <= 940 && 940 <= right.right && right.top <= 296 && 296 <= right.bottom)
        << right.left << ".." << right.right << " x " << right.top << ".." << right.bottom;
    EXPECT_TRUE(left.left <= 84 && 84 <= left.right && left.top <= 296 && 296 <= left.bottom)
        << left.left << ".." << left.right << " x " << left.top << ".." << left.bottom;
    // A pile is seen whole beside its seat's panel: no window of the sample table lies over it but
    // the frame's border strips, which the piles reach at the picture's edges.
    const std::vector<SampleWindow> windows = SampleTableWindows();
    EXPECT_GT(windows.size(), 10u);
    for (const Extent& pile : {right, left})
        for (const SampleWindow& w : windows)
            EXPECT_TRUE(w.name.rfind("客户端边框", 0) == 0 || !w.Overlaps(pile.left, pile.top, pile.right, pile.bottom))
                << w.name << " at " << w.x << "," << w.y << " " << w.w << "x" << w.h << " over the pile " << pile.left << ".."
                << pile.right << " x " << pile.top << ".." << pile.bottom;
    FreeImage_Unload(empty);
    toolkit::test::ExpectGolden(shot, std::string(QX_TEST_DATA_DIR) + "/desk_layout.png");
}

// A landlord holds twenty cards, 24 pixels apart and 72 wide, centred on the own seat's anchor
// (raised ones 20 pixels higher): none of the sample table's own windows (those that are not
// dialogs) may lie over that row.
TEST(DeskLayout, ALandlordsTwentyCardsClearTheSampleTablesWindows) {
    static float anchor[2];
    anchor[0] = anchor[1] = 0;
    GameExports::Table t;
    t.Card_SetDeskSeatPos = [](int32_t seat, const float* p) {
        if (seat == 0) anchor[0] = p[0], anchor[1] = p[1];
    };
    GameExports::SetExports(t);
    Mod_EngineOper::SetDeskLayout();
    GameExports::ResetExports();
    ASSERT_GT(anchor[0], 0.0f);
    const int half = (19 * 24 + 72) / 2;
    const int left = static_cast<int>(anchor[0]) - half, right = static_cast<int>(anchor[0]) + half;
    const int top = static_cast<int>(anchor[1]) - 100 - 20, bottom = static_cast<int>(anchor[1]) + 4;

    const std::vector<SampleWindow> windows = SampleTableWindows();
    for (const SampleWindow& w : windows)
        EXPECT_FALSE(w.Overlaps(left, top, right - 1, bottom - 1))
            << w.name << " at " << w.x << "," << w.y << " " << w.w << "x" << w.h << " over the hand " << left << ".." << right
            << " x " << top << ".." << bottom;
    EXPECT_GT(windows.size(), 10u);
}

// The side seats' speech bubbles (picture 6 of their panels, as the sample table places it) stand
// above the cards the seat plays, which rise 100 pixels from the seat's show place: a bubble over
// them hides the ranks at their top.
TEST(DeskLayout, TheSideSeatsBubblesClearTheCardsTheyPlay) {
    static float show[3][2];
    GameExports::Table t;
    t.Card_SetDeskSeatShowPos = [](int32_t seat, const float* p, int32_t) {
        if (seat >= 0 && seat < 3) show[seat][0] = p[0], show[seat][1] = p[1];
    };
    GameExports::SetExports(t);
    Mod_EngineOper::SetDeskLayout();
    GameExports::ResetExports();

    std::ifstream in(std::string(qx::test::SourceDir()) + "/data/ui/tolmar/tolmar.xml");
    const std::regex panel(R"re(^  <(右玩家信息|左玩家信息) W="\d+" H="\d+" \S+ \S+ X="(-?\d+)" Y="(-?\d+)")re");
    const std::regex bubble(R"re(^    <Pic6 X="(-?\d+)" Y="(-?\d+)" W="(\d+)" H="(\d+)")re");
    struct Bubble {
        int seat, top, bottom;
    };
    std::vector<Bubble> bubbles;
    int seat = -1, panelY = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, panel)) {
            seat = m[1] == "右玩家信息" ? 1 : 2;
            panelY = std::stoi(m[3]);
        } else if (seat > 0 && std::regex_search(line, m, bubble)) {
            bubbles.push_back({seat, panelY + std::stoi(m[2]), panelY + std::stoi(m[2]) + std::stoi(m[4])});
            seat = -1;
        }
    }
    ASSERT_EQ(bubbles.size(), 2u);
    for (const Bubble& b : bubbles) {
        const int cardsTop = static_cast<int>(show[b.seat][1]) - 100;
        ASSERT_GT(cardsTop, 0) << "seat " << b.seat;
        EXPECT_LE(b.bottom, cardsTop) << "seat " << b.seat << ": bubble " << b.top << ".." << b.bottom;
        EXPECT_GE(b.top, 0) << "seat " << b.seat;
    }
}

}  // namespace
