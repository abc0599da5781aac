// The notice panel on the test clock: the marquee's 50-character pieces and its queue with
// priority levels and looping, the fade of mode 1 (also with a lost device) and the push box of
// mode 3.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsLouver.h"

namespace toolkit::test {
namespace {

// Drives the louver panel through OpenLouver and repeated renders, with time passing just where a
// test advances the fixture's clock. The shared panel is created after the base SetUp; tests that
// need other bounds or a fresh state per case build their own. A render acts on the time gone
// since earlier ones, so advancing must come before rendering, and the results are then read from
// the panel's accessors.
class LouverTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        panel.Create(20, 20, 200, 24, kTrue);
    }
    void Render(int16_t lost = kFalse) {
        Frame([&](const MouseInput&) { panel.Render(lost); });
    }
    std::vector<size_t> PieceLengths() const {
        std::vector<size_t> n;
        for (size_t i = 1; i < panel.PieceTexts().size(); ++i) n.push_back(panel.PieceTexts()[i].size());
        return n;
    }
    UI_clsLouver panel;
};

TEST_F(LouverTest, ScrollMessagesAreCutIntoFiftyCharacterPieces) {
    struct Case { size_t length; std::vector<size_t> pieces; } cases[] = {{120, {50, 50, 20}}, {51, {50, 1}}, {1, {1}}};
    for (const auto& c : cases) {
        UI_clsLouver p;
        p.Create(0, 0, 200, 24, kFalse);
        p.SetfontSize(12);
        p.OpenLouver(std::u16string(c.length, u'a'));
        clock->Advance(10);
        p.Render();
        // Entry 0 of the piece list holds no message text; pieces count from 1, so 120 characters
        // give a list of 4.
        ASSERT_EQ(p.PieceTexts().size(), c.pieces.size() + 1);
        for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(p.PieceTexts()[i + 1].size(), c.pieces[i]);
        // End to end from the right edge.
        EXPECT_EQ(p.Pieces()[1].x, 200);
        if (c.pieces.size() > 1) {
            EXPECT_EQ(p.Pieces()[2].x, 200 + p.Pieces()[1].width);
        }
    }
}

TEST_F(LouverTest, PriorityLevelsScrollFirstHighestLevelFirst) {
    panel.Srcoll(10000);  // every step scrolls a message out
    panel.OpenLouver(u"ring");
    // The NUL between level and text is appended as a character, since a literal containing it
    // would end there when converted to a string.
    panel.OpenLouver(std::u16string(u"3") + u'\0' + u"level three");
    panel.OpenLouver(std::u16string(u"2") + u'\0' + u"level two");
    panel.OpenLouver(std::u16string(u"0") + u'\0' + u"level zero");
    panel.OpenLouver(std::u16string(u"12") + u'\0' + u"dropped");
    panel.OpenLouver(std::u16string(u"-1") + u'\0' + u"refused");
    EXPECT_EQ(panel.PriorityCount(), 3);
    std::vector<std::u16string> shown;
    // Four messages need four renders and a fifth hides the panel; 6 is a bound in case it stays
    // open. Visibility is tested again after Render because that call may be the one that closes
    // it.
    for (int i = 0; i < 6 && panel.Visible(); ++i) {
        clock->Advance(10);
        Render();
        if (panel.Visible() && panel.PieceTexts().size() > 1) shown.push_back(panel.PieceTexts()[1]);
    }
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"level three", u"level two", u"level zero", u"ring"}));
    EXPECT_FALSE(panel.Visible());
}

TEST_F(LouverTest, LoopRepeatsTheRingMessageAndPriorityWaits) {
    panel.Srcoll(10000);
    panel.SetIsLoop(kTrue);
    panel.OpenLouver(u"again");
    panel.OpenLouver(std::u16string(u"5") + u'\0' + u"waits");
    for (int i = 0; i < 4; ++i) {
        clock->Advance(10);
        Render();
        ASSERT_TRUE(panel.Visible());
        EXPECT_EQ(panel.PieceTexts()[1], u"again");
    }
    EXPECT_EQ(panel.PriorityCount(), 1);
}

TEST_F(LouverTest, MarqueeStepsEveryTenMillisecondsAndDrawsItsFrame) {
    panel.Srcoll(2);
    panel.OpenLouver(u"notice");
    clock->Advance(10);
    Render();  // loads
    const int32_t start = panel.ScrollPos();
    clock->Advance(9);
    Render();
    // The render at 9 ms must not restart the interval: the next 1 ms completes 10 ms and moves
    // the text by the 2 px set above.
    EXPECT_EQ(panel.ScrollPos(), start);
    clock->Advance(1);
    ClearBackBuffer(0xFFFFFF);
    Render();
    EXPECT_EQ(panel.ScrollPos(), start - 2);
    // Black at alpha 100 leaves 255 - 100 = 155 of the white, which is 0x9B in each channel.
    EXPECT_EQ(Pixel(21, 21), 0x9B9B9Bu);  // black at alpha 100 over white
}

TEST_F(LouverTest, FadeModeRisesStaysAndFades) {
    for (int16_t lost : {kFalse, kTrue}) {
        UI_clsLouver p;
        p.Create(0, 0, 200, 30, kFalse);
        // The arguments are rise, fade and stay in ms: full after 200, held for 300, gone after
        // another 100. A lost device must give the same timing.
        p.Fade(200, 100, 300);
        p.OpenLouver(u"hello");
        clock->Advance(100);
        p.Render(lost);
        EXPECT_EQ(p.Alpha(), 128);  // 127.5 to even
        clock->Advance(100);
        p.Render(lost);
        EXPECT_EQ(p.State(), 2);
        clock->Advance(300);
        p.Render(lost);
        EXPECT_EQ(p.State(), 3);
        clock->Advance(25);
        p.Render(lost);
        EXPECT_EQ(p.Alpha(), 191);  // (1 - 25 / 100) * 255 = 191.25
        clock->Advance(75);
        p.Render(lost);
        EXPECT_FALSE(p.Visible()) << lost;
    }
}

TEST_F(LouverTest, PushBoxSlidesUpAndHidesAtTheTwentySecondFadeStep) {
    panel.Push(500);
    panel.OpenLouver(u"pushed");
    EXPECT_EQ(panel.BackAlpha(), 150);
    int pushes = 0;
    while (panel.State() == 1 && pushes < 100) {
        clock->Advance(30);
        Render();
        ++pushes;
    }
    EXPECT_EQ(panel.PushOffset(), -24);
    EXPECT_EQ(pushes, 6);  // 2 + 3 + 4 + 5 + 6 = 20, then 27 reaches past 24
    clock->Advance(500);
    Render();
    EXPECT_EQ(panel.State(), 3);
    int steps = 0;
    while (panel.Visible() && steps < 100) {
        clock->Advance(100);
        Render();
        ++steps;
    }
    EXPECT_EQ(steps, 22);
    // The box hides with its background still at 45, which is 105 below the starting 150, rather
    // than at 0.
    EXPECT_EQ(panel.BackAlpha(), 45);
}

}  // namespace
}  // namespace toolkit::test
