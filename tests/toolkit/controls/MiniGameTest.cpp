// The arrow-key mini game on the test clock: the goal window, grades, the miss penalty, key and
// slide batches, the state picture's 2000 ms, the rainbow strip's CurIndex, and the refusals
// (missing INI, empty TIME, a trailing ";", arrow values outside 1 to 4). ResTable entries are
// solid pictures of chosen sizes; speed 1 moves an arrow 1 px per 5 ms.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsMiniGame.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

// Runs the mini game against a resource table and an INI file that SetUp builds, so arrow
// positions follow from simple arithmetic on elapsed time. Start loads the two-arrow game, Step
// advances the clock and renders one frame, and key presses are judged against where the last
// frame left the arrows. Game results are strings of NUL-separated fields; Fields joins the
// expected parts in the same form. The table must be filled before a game is created, as the
// goal's place comes from the picture sizes.
std::u16string Fields(std::initializer_list<std::string> parts) {
    std::u16string out;
    bool first = true;
    for (const auto& p : parts) {
        // A flag, not a test for empty output, marks the first field, so an empty first field
        // would still get its separator.
        if (!first) out += u'\0';
        out += platform::text::FromUtf8(p);
        first = false;
    }
    return out;
}

class MiniGameTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        auto& table = UI().ResTable;
        table.resize(71);
        auto put = [&](int k, int w, int h) {
            table[static_cast<size_t>(k)].Texture = Texture(SolidBitmap(w, h, 0xFF000000u | static_cast<uint32_t>(k) * 3));
            table[static_cast<size_t>(k)].width = w;
            table[static_cast<size_t>(k)].height = h;
        };
        // The default size goes in first; the entries below overwrite it and must stay after this
        // loop.
        for (int k = 1; k <= 70; ++k) put(k, 10, 10);
        put(20, 400, 40);   // track
        put(21, 100, 40);   // goal: GoalX = 400 - 150 = 250, window 230..370
        for (int k = 22; k <= 25; ++k) put(k, 20, 20);
        put(33, 630, 90);
        put(49, 400, 700);
        put(50, 30, 70);
        put(51, 20, 20);
        ini = (std::filesystem::temp_directory_path() / ("minigame-" + std::to_string(::getpid()) + ".ini")).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a game reads it. Section numbers are the music numbers given to Play and PlayEx.
        std::ofstream(ini) << "[RES]\r\nPANEL=20\r\nGOAL=21\r\nUP=22\r\nLEFT=23\r\nDOWN=24\r\nRIGHT=25\r\n"
                              "[7]\r\nSPEED=1\r\nTIME=0;1000\r\n[8]\r\nSPEED=1\r\nTIME=\r\n[9]\r\nSPEED=1\r\nTIME=0;1000;\r\n";
    }
    void TearDown() override {
        std::filesystem::remove(ini);
        ControlsFixture::TearDown();
    }
    // A two-arrow game (up, then left) from (0, 100).
    void Start(UI_clsMiniGame& g) {
        g.Create(ini, 0, 100);
        // Entry 0 of the list is a placeholder. The directions from entry 1 on must match the TIME
        // values in number, here 0 and 1000.
        g.PlayEx(7, {0, 1, 2});
    }
    std::u16string Step(UI_clsMiniGame& g, uint32_t ms) {
        clock->Advance(ms);
        std::u16string out;
        Frame([&](const MouseInput&) { out = g.Render(false); });
        return out;
    }
    std::string ini;
};

TEST_F(MiniGameTest, GoalWindowReachesTwentyPixelsEachSide) {
    UI_clsMiniGame g;
    Start(g);
    EXPECT_EQ(g.GoalX(), 250);
    struct Case {
        int32_t x;
        int16_t goal;
        bool judged;
    } cases[] = {{229, 0, false}, {230, 1, false}, {350, 1, false}, {351, 0, true}};
    // One game runs through the cases, so the clock moves by differences: 229 px take 1145 ms, the
    // next pixel 5 ms. By its left edge an arrow counts from 250 - 20 = 230 to 250 + 100 = 350.
    int32_t at = 0;
    for (const auto& c : cases) {
        Step(g, static_cast<uint32_t>(5 * (c.x - at)));
        at = c.x;
        EXPECT_EQ(g.ArrowList()[0].X, c.x);
        EXPECT_EQ(g.GoalArrow(), c.goal) << c.x;
        EXPECT_EQ(g.ArrowList()[0].Judged, c.judged) << c.x;
    }
    EXPECT_EQ(g.ArrowList()[0].Color, 0xFFFF0000u);
    EXPECT_EQ(g.RainbowState(), 7);
}

TEST_F(MiniGameTest, GradesByDistanceFromTheCentredPlace) {
    // Centred: (100 - 20) / 2 = 40 px into the goal.
    struct Case {
        int32_t d;
        int16_t grade;
    } cases[] = {{0, 4}, {15, 4}, {-15, 4}, {16, 5}, {25, 5}, {-25, 5}, {26, 6}, {-26, 6}};
    for (const auto& c : cases) {
        UI_clsMiniGame g;
        Start(g);
        // For d = 16 the arrow stands at 306 after 1530 ms, one pixel beyond the best grade's
        // limit of 15. Both limits, 15 and 25, are inclusive on either side.
        Step(g, static_cast<uint32_t>(5 * (250 + 40 + c.d)));
        ASSERT_EQ(g.GoalArrow(), 1) << c.d;
        g.CheckKey(38);
        EXPECT_EQ(g.RainbowState(), c.grade) << c.d;
        EXPECT_EQ(g.iComboNum(), 1);
        EXPECT_EQ(g.ArrowList()[0].X, 0);  // a hit sends arrow 0 back to x 0
    }
}

TEST_F(MiniGameTest, MissPenaltyAndItsEndAfterFiveMisses) {
    // The values fit a tenth of the combo, halves rounded to even, and at least 1: 25 loses 2
    // (2.5), 35 loses 4 (3.5), and 0 still loses 1.
    struct Case {
        int16_t before, after;
    } cases[] = {{10, 9}, {11, 10}, {15, 13}, {20, 18}, {25, 23}, {35, 31}, {0, -1}};
    for (const auto& c : cases) {
        // A new game for each case, because misses stop costing combo after the fifth.
        UI_clsMiniGame g;
        Start(g);
        g.SetiComboNum(c.before);
        g.CheckKey(37);  // no arrow at the goal
        EXPECT_EQ(g.iComboNum(), c.after) << c.before;
        EXPECT_EQ(g.RainbowState(), 9);
    }
    UI_clsMiniGame g;
    Start(g);
    g.SetiComboNum(30);
    for (int i = 0; i < 5; ++i) g.CheckKey(40);
    const int16_t afterFive = g.iComboNum();
    g.CheckKey(40);
    EXPECT_EQ(g.iComboNum(), afterFive);
    // The five misses take 3, 3, 2, 2 and 2: 30, 27, 24, 22, 20, 18.
    EXPECT_EQ(afterFive, 18);
    EXPECT_EQ(g.CheckKey(999), u"");  // not an arrow key
    EXPECT_EQ(g.iComboNum(), afterFive);
}

TEST_F(MiniGameTest, FifthEventGivesAKeyBatchOrASlideBatch) {
    UI_clsMiniGame g;
    Start(g);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.CheckKey(37), u"");
    clock->Advance(3);
    // The batch ends with the time of the call, so the stamp is taken after the advance and just
    // before the key.
    const std::string now = std::to_string(platform::sys::timeGetTime());
    EXPECT_EQ(g.CheckKey(37), Fields({"-1;7", "1", "0", "0", "0", "0", "0", now}));

    UI_clsMiniGame s;
    Start(s);
    std::vector<std::u16string> results;
    // Nothing is pressed here; arrows passing the goal fill the batch. 2000 frames of 25 ms bound
    // the wait at 50 seconds.
    for (int i = 0; i < 2000 && results.empty(); ++i) {
        const std::u16string r = Step(s, 25);
        if (!r.empty()) results.push_back(r);
    }
    ASSERT_EQ(results.size(), 1u);
    // The clock has not moved since the frame that gave the batch, so reading the time here still
    // matches its stamp.
    const std::string stamp = std::to_string(platform::sys::timeGetTime());
    EXPECT_EQ(results[0], Fields({"7", "1", "0", "0", "0", "0", "0", stamp}));
}

TEST_F(MiniGameTest, StatePictureGoesAfterTwoThousandMilliseconds) {
    UI_clsMiniGame g;
    Start(g);
    g.SetVisible(false);  // the track stands still; the overlay is still drawn
    g.CheckKey(38);
    Step(g, 2000);
    EXPECT_TRUE(g.StateShown());
    EXPECT_EQ(g.RainbowState(), 9);
    // The limit is exclusive: still shown at exactly 2000 ms, gone at 2001.
    Step(g, 1);
    EXPECT_FALSE(g.StateShown());
    EXPECT_EQ(g.RainbowState(), 0);
}

TEST_F(MiniGameTest, RainbowCurIndexRunsRoundTheStrip) {
    UI_clsMiniGame g;
    g.CreateRainbow(0, 100);
    g.LoadRainbow({0, 1, 2, 3});
    auto take = [&]() {
        // Frames of 15 ms run until an arrow reaches the goal, at most 60 seconds of clock time,
        // so a stuck strip fails the check below instead of hanging.
        for (int i = 0; i < 4000 && g.GoalArrow() <= 0; ++i) Step(g, 15);
        EXPECT_GT(g.GoalArrow(), 0);
        return g.CheckRianBow();
    };
    const std::u16string first = take();
    // Three characters cover the first two fields, the index and the hit flag; the rest of the
    // result is not compared.
    EXPECT_EQ(first.substr(0, 3), Fields({"1", "1"}));
    EXPECT_EQ(g.CurIndex(), 2);
    take();
    // A miss now reports CurIndex limited to 1..3: the stored 0 reads as 1.
    EXPECT_EQ(g.CheckRianBow().substr(0, 3), Fields({"1", "0"}));
    EXPECT_EQ(g.iComboNum(), 0);
}

TEST_F(MiniGameTest, RefusalsChangeNothing) {
    // Empties boxes left by earlier code, so that the count below belongs to this Create alone.
    platform::window::headless::TakeMessageBoxes();
    UI_clsMiniGame missing;
    missing.Create("/nonexistent/mini.ini", 0, 0);
    const auto boxes = platform::window::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"配置文件：/nonexistent/mini.ini不存在!");
    EXPECT_EQ(missing.width(), 0);

    UI_clsMiniGame g;
    Start(g);
    // In order: an empty TIME, a trailing ";" despite two directions, a 0 and a 5 as directions,
    // then too few and too many directions for two times. The running game must keep its two
    // arrows after each refusal.
    struct Case {
        int16_t music;
        std::vector<int16_t> arrows;
    } cases[] = {{8, {0, 1}}, {9, {0, 1, 2}}, {7, {0, 0, 1}}, {7, {0, 5}}, {7, {0}}, {7, {0, 1, 2, 3}}};
    for (const auto& c : cases) {
        EXPECT_THROW(g.PlayEx(c.music, c.arrows), platform::sys::VbError) << c.music;
        EXPECT_EQ(g.ArrowList().size(), 2u);
    }
    EXPECT_THROW(g.Play(8), platform::sys::VbError);
    EXPECT_THROW(g.Play(9), platform::sys::VbError);
    g.Play(7);  // random directions, kept for the rebuild
    EXPECT_EQ(g.ArrowList().size(), 2u);
    const int16_t d0 = g.ArrowList()[0].Direction, d1 = g.ArrowList()[1].Direction;
    // 400 frames of 25 ms are 10 seconds, or 2000 px of travel at this speed on a 400 px track.
    for (int i = 0; i < 400; ++i) Step(g, 25);  // past the end of the sequence: rebuilt
    EXPECT_EQ(g.ArrowList()[0].Direction, d0);
    EXPECT_EQ(g.ArrowList()[1].Direction, d1);
}

}  // namespace
}  // namespace toolkit::test
