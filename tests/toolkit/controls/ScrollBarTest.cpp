// The scroll bar: its properties, end-button repeat timing in frames, thumb drags (also outside
// the bar), slot clicks, the wheel through the toolkit's window procedure, piece states from the
// skin, and a bar without travel. Skin pieces: up and down 12 x 12, thumb 12 x 20, slot 12 x 12.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/Headless.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsScrollBar.h"

namespace toolkit::test {
namespace {

using SB = UI_clsScrollBar;

class ScrollBarTest : public ControlsFixture {
protected:
    // A vertical bar at (100, 20), 132 high: start 32, end 120, travel 88.
    void Make(UI_clsScrollBar& bar, int16_t max = 100, int16_t value = 0) {
        bar.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 0);
        bar.SetLeft(100);
        bar.SetTop(20);
        bar.Setheight(132);
        bar.SetMax(max);
        bar.SetValue(value);
    }
    // Frames of the bar's input step with the pointer at (x, y).
    void Step(UI_clsScrollBar& bar) {
        Frame([&](const MouseInput& m) {
            bar.Render();
            bar.MouseIn(static_cast<int32_t>(m.x), static_cast<int32_t>(m.y), m.click, m.down);
        });
    }
    UI_clsScrollBar bar;
};

TEST_F(ScrollBarTest, PropertiesFollowTheirRules) {
    Make(bar);
    EXPECT_FLOAT_EQ(bar.ThumbTravel(), 88);
    bar.Setheight(40);
    EXPECT_EQ(bar.height(), 60);
    bar.Setwidth(200);  // a vertical bar ignores width
    EXPECT_EQ(bar.width(), 12);
    UI_clsScrollBar across;
    across.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 1);
    const int32_t h = across.height();
    across.Setheight(300);
    EXPECT_EQ(across.height(), h);
    struct Case { int16_t let, want; } wheel[] = {{500, 1}, {-5, 1}, {0, 0}, {7, 7}};
    for (auto c : wheel) {
        bar.SetWheelValue(c.let);
        EXPECT_EQ(bar.WheelValue(), c.want) << c.let;
    }
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 1);
    bar.SetMax(-4);
    EXPECT_EQ(bar.Max(), 1);
    bar.SetMax(50);
    bar.SetValue(80);
    EXPECT_EQ(bar.Value(), 50);
    bar.SetMax(20);
    EXPECT_EQ(bar.Value(), 20);
    bar.SetValue(-3);
    EXPECT_EQ(bar.Value(), -3);
    mouse->Move(0, 0);
    Step(bar);
    EXPECT_EQ(bar.Value(), 0);
    bar.SetTransparency(300);
    EXPECT_EQ(bar.Transparency(), 44);
}

TEST_F(ScrollBarTest, HeldDownButtonRepeatsInFrames) {
    Make(bar);
    mouse->Move(105, 145);  // on the down button (y 140..152)
    mouse->Down();
    std::vector<int> values;
    for (int frame = 1; frame <= 15; ++frame) {
        Step(bar);
        values.push_back(bar.Value());
    }
    EXPECT_EQ(values, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(bar.PieceStateOf(SB::kDown), SB::kPressed);
    EXPECT_EQ(bar.Piece(SB::kDown).Texture.get(),
              FindSkinElement(u"ctl", SkinSection::Buttons, u"Down")->textures[2].get());
    // Releasing starts the count again: the next press moves at once.
    mouse->Up();
    Step(bar);
    mouse->Down();
    Step(bar);
    EXPECT_EQ(bar.Value(), 5);
    // The up button steps back the same way and never below 0.
    UI_clsScrollBar other;
    Make(other, 100, 0);
    mouse->Move(105, 25);
    Step(other);
    EXPECT_EQ(other.Value(), 0);
    EXPECT_FLOAT_EQ(other.ThumbPos(), 32);
}

TEST_F(ScrollBarTest, EndButtonsLightUpOverTheBar) {
    Make(bar);
    mouse->Move(10, 10);
    Step(bar);
    EXPECT_EQ(bar.PieceStateOf(SB::kUp), SB::kDimmed);
    mouse->Move(105, 80);  // on the bar, off both buttons
    Step(bar);
    EXPECT_EQ(bar.PieceStateOf(SB::kUp), SB::kNormal);
    mouse->Move(105, 25);
    Step(bar);
    EXPECT_EQ(bar.PieceStateOf(SB::kUp), SB::kHover);
    EXPECT_EQ(bar.Piece(SB::kUp).Texture.get(), FindSkinElement(u"ctl", SkinSection::Buttons, u"Up")->textures[3].get());
}

TEST_F(ScrollBarTest, ThumbDragsAlsoOutsideTheBar) {
    Make(bar, 100, 50);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 76);
    mouse->Move(105, 80);  // on the thumb (76..96), 4 below its top
    mouse->Down();
    Step(bar);
    EXPECT_TRUE(bar.Dragging());
    mouse->Move(300, 100);  // far right of the bar: the drag goes on
    Step(bar);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 96);
    EXPECT_EQ(bar.Value(), 73);  // (96 - 32) * 100 / 88 = 72.7
    mouse->Move(300, 500);
    Step(bar);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 120);
    EXPECT_EQ(bar.Value(), 100);
    mouse->Move(105, 110);  // back inside the slot range: the thumb follows again
    Step(bar);
    mouse->Move(105, 0);
    Step(bar);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 32);
    EXPECT_EQ(bar.Value(), 0);
    mouse->Up();
    Step(bar);
    EXPECT_FALSE(bar.Dragging());
    mouse->Move(105, 200);
    Step(bar);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 32);
}

TEST_F(ScrollBarTest, SlotClickJumpsTheThumbUnderThePointer) {
    Make(bar, 100, 0);
    mouse->Move(105, 101);  // below the thumb (32..52)
    mouse->Down();
    Step(bar);
    EXPECT_EQ(bar.PieceStateOf(SB::kSlot), SB::kNormal);  // no picture for pressed: unchanged
    mouse->Up();
    Step(bar);
    EXPECT_FLOAT_EQ(bar.ThumbPos(), 91);  // 101 - 20 / 2
    EXPECT_EQ(bar.Value(), 67);          // (91 - 32) * 100 / 88 = 67.04
}

TEST_F(ScrollBarTest, OneWheelMessageMovesOneBar) {
    UI_clsScrollBar second;
    Make(bar, 10, 5);
    Make(second, 10, 5);
    bar.SetMouseWheel(kTrue);
    second.SetMouseWheel(kTrue);
    mouse->Move(5, 5);  // nowhere near either bar
    mouse->Wheel(-120, 5, 5);
    // Both bars step in the same pass: the first takes the message.
    Frame([&](const MouseInput& m) {
        bar.MouseIn(static_cast<int32_t>(m.x), static_cast<int32_t>(m.y), m.click, m.down);
        second.MouseIn(static_cast<int32_t>(m.x), static_cast<int32_t>(m.y), m.click, m.down);
    });
    EXPECT_EQ(bar.Value(), 6);
    EXPECT_EQ(second.Value(), 5);
    mouse->Wheel(120, 5, 5);
    Step(bar);
    EXPECT_EQ(bar.Value(), 5);
    mouse->Wheel(120, 5, 0);  // at client y 0: taken by no bar
    Step(bar);
    EXPECT_EQ(bar.Value(), 5);
}

TEST_F(ScrollBarTest, BarWithoutTravelKeepsItsValue) {
    // A thumb taller than the bar's room: travel 60 - 12 - 12 - 80 < 0.
    FIBITMAP* up = SolidBitmap(12, 12, 0xFF808080u);
    FIBITMAP* down = SolidBitmap(12, 12, 0xFF808080u);
    FIBITMAP* thumb = SolidBitmap(12, 80, 0xFFA0A0A0u);
    FIBITMAP* slot = SolidBitmap(12, 12, 0xFF404040u);
    bar.CreateEx(up, down, thumb, slot, 0);
    for (FIBITMAP* b : {up, down, thumb, slot}) FreeImage_Unload(b);
    bar.Setheight(60);
    ASSERT_LT(bar.ThumbTravel(), 0);
    bar.SetValue(4);
    mouse->Move(5, 30);
    mouse->Down();
    Step(bar);
    mouse->Up();
    Step(bar);
    EXPECT_EQ(bar.Value(), 4);
}

TEST_F(ScrollBarTest, AMissingPieceFileIsShownAndLeavesThatPieceBare) {
    std::string files[4];
    for (int i = 0; i < 4; ++i) {
        files[i] = ::testing::TempDir() + "/bar" + std::to_string(i) + ".png";
        FIBITMAP* b = SolidBitmap(12, i == SB::kThumb ? 20 : 12, 0xFF808080u);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, b, files[i].c_str(), 0));
        FreeImage_Unload(b);
    }
    files[SB::kThumb] = ::testing::TempDir() + "/no-such-thumb.png";
    platform::window::headless::TakeMessageBoxes();
    EXPECT_NO_THROW(bar.Create(files[0], files[1], files[2], files[3], 0, kTrue));
    EXPECT_EQ(platform::window::headless::TakeMessageBoxes().size(), 1u);
    EXPECT_FALSE(bar.Piece(SB::kThumb).Texture);
    EXPECT_EQ(bar.Piece(SB::kThumb).height, 0);
    for (int piece : {SB::kUp, SB::kDown, SB::kSlot}) EXPECT_TRUE(bar.Piece(piece).Texture) << piece;
    EXPECT_EQ(bar.height(), 24);
    // Stored only.
    EXPECT_EQ(bar.IsAlphaBlend(), kTrue);
    bar.SetAlphaColor(0x80FFFFFFu);
    EXPECT_EQ(bar.AlphaColor(), 0x80FFFFFFu);
}

}  // namespace
}  // namespace toolkit::test
