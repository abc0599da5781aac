// The button through scripted mouse sequences: state bits and skin pieces, caption colours,
// hover brightening, the click shift, presses that begin outside, double clicks, alpha-tested
// picks (and the pick cache following a new picture), and a pass with the UI render flag off.
#include <gtest/gtest.h>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_ControlProtocol.h"

namespace toolkit::test {
namespace {

static_assert(UI_PolledControl<UI_clsButton>);

class ButtonTest : public ControlsFixture {
protected:
    int16_t Poll(UI_clsButton& b) {
        int16_t code = 0;
        Frame([&](const MouseInput& m) {
            b.Render();
            code = b.MouseIn(m.x, m.y, m.click, m.down, m.dclick);
        });
        return code;
    }
    // A 40 x 20 plain button at (50, 50) whose left half is transparent.
    void MakePlain(UI_clsButton& b) {
        FIBITMAP* bitmap = SolidBitmap(40, 20, 0xFF2040C0u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) SetBitmapPixel(bitmap, x, y, 0x00000000u);
        b.CreateEx(Texture(bitmap), 40, 20, u"宋体", 12, 0xFFFFFFFFu, 0, 0, 0);
        b.SetLeft(50);
        b.SetTop(50);
    }
    UI_clsButton button;
};

TEST_F(ButtonTest, SkinButtonStatesPickPiecesAndCaptionColours) {
    button.CreateFromSkin(u"ctl", u"Btn");
    button.SetVisible(kTrue);
    button.SetLeft(20);
    button.SetTop(20);
    button.Setcaption(u"OK");
    EXPECT_EQ(button.width(), 16);
    EXPECT_EQ(button.ClickEffect(), kFalse);
    mouse->Move(0, 0);
    EXPECT_EQ(Poll(button), kHitOutside);
    EXPECT_EQ(button.SkinSlot(), 0);
    EXPECT_EQ(Pixel(21, 21), CellColour(4, 0) & 0xFFFFFF);
    mouse->Move(25, 24);
    EXPECT_EQ(Poll(button), kHitHover);
    EXPECT_EQ(button.State(), 4);
    EXPECT_EQ(button.CaptionLabel()->color(), ARGB(255, 255, 255, 210));
    mouse->Down();
    EXPECT_EQ(Poll(button), kHitDown);
    EXPECT_EQ(button.State(), 2);
    EXPECT_EQ(button.Left(), 20);  // skin buttons never shift
    mouse->Up();
    EXPECT_EQ(Poll(button), kHitClick);
    // Checked: hovered 12, the pressed piece and the down colour; held it stays 12 and answers 2.
    button.SetState(8);
    EXPECT_EQ(Poll(button), kHitHover);
    EXPECT_EQ(button.State(), 12);
    EXPECT_EQ(button.SkinSlot(), 2);
    EXPECT_EQ(button.CaptionLabel()->color(), ARGB(255, 255, 230, 150));
    mouse->Down();
    EXPECT_EQ(Poll(button), kHitDown);
    EXPECT_EQ(button.State(), 12);
    EXPECT_EQ(Pixel(21, 21), CellColour(8, 0) & 0xFFFFFF);
    mouse->Up();
    Poll(button);
    // Disabled: state 1 after every poll, the disabled piece, code 1 at most.
    button.SetState(0);
    button.SetEnabled(kFalse);
    for (auto step : {0, 1, 2}) {
        if (step == 1) mouse->Down();
        if (step == 2) mouse->Up();
        EXPECT_EQ(Poll(button), kHitHover) << step;
        EXPECT_EQ(button.State(), 1);
    }
    mouse->DoubleClick();
    EXPECT_EQ(Poll(button), kHitHover);
    mouse->Up();
    EXPECT_EQ(button.SkinSlot(), 1);
    EXPECT_EQ(button.CaptionLabel()->color(), ARGB(255, 160, 160, 160));
}

TEST_F(ButtonTest, PlainButtonBrightensShiftsAndKnowsWherePressesBegan) {
    MakePlain(button);
    mouse->Move(10, 10);
    Poll(button);
    EXPECT_EQ(button.DrawColour(), ARGB(255, 220, 220, 220));
    mouse->Move(80, 60);
    EXPECT_EQ(Poll(button), kHitHover);
    EXPECT_EQ(button.DrawColour(), ARGB(255, 255, 255, 255));
    Poll(button);  // drawn hovered from the next pass
    EXPECT_EQ(Pixel(80, 60), 0x2040C0u);
    mouse->Down();
    EXPECT_EQ(Poll(button), kHitDown);
    EXPECT_EQ(button.Left(), 51);
    EXPECT_EQ(button.Top(), 51);
    mouse->Up();
    EXPECT_EQ(Poll(button), kHitClick);
    EXPECT_EQ(button.Left(), 50);
    // A press that begins outside and slides in is a hover, not a press.
    mouse->Move(10, 10);
    mouse->Down();
    Poll(button);
    mouse->Move(80, 60);
    EXPECT_EQ(Poll(button), kHitHover);
    EXPECT_EQ(button.Left(), 50);
    mouse->Up();
    Poll(button);
    // Double click with its click: 4. The edges are inside.
    mouse->DoubleClick();
    mouse->Up();
    EXPECT_EQ(Poll(button), kHitDoubleClick);
    mouse->Move(90, 70);
    EXPECT_EQ(Poll(button), kHitHover);
    // With the render flag off: 0 and the state untouched.
    init.SetUIRenderFlag(kFalse);
    const int32_t state = button.State();
    mouse->Move(10, 10);
    EXPECT_EQ(Poll(button), kHitOutside);
    EXPECT_EQ(button.State(), state);
    init.SetUIRenderFlag(kTrue);
}

TEST_F(ButtonTest, PicksTestThePictureAlphaAndKeepTheirCacheUntilDelete) {
    MakePlain(button);
    button.SetIsPick(kTrue);
    mouse->Move(55, 60);  // the transparent half
    mouse->Down();
    mouse->Up();
    EXPECT_EQ(Poll(button), kHitOutside);
    EXPECT_EQ(button.FocusColor(), ARGB(255, 220, 220, 220));
    mouse->Move(80, 60);
    mouse->Down();
    mouse->Up();
    EXPECT_EQ(Poll(button), kHitClick);
    // A new opaque picture: the cache taken at the first test stays, the transparent half with it.
    button.LoadPicFromTexture(Texture(SolidBitmap(40, 20, 0xFF00FF00u)), 40, 20, 0, 0);
    EXPECT_TRUE(button.AlphaCached());
    mouse->Move(55, 60);
    mouse->Down();
    mouse->Up();
    EXPECT_EQ(Poll(button), kHitOutside);
    button.Delete();
    EXPECT_FALSE(button.AlphaCached());
}

TEST_F(ButtonTest, APickBelowTheCachedRowsLooksAtTheFirstRow) {
    // The transparent left half has an opaque first row; the button is taller than its picture.
    FIBITMAP* bitmap = SolidBitmap(40, 20, 0xFF2040C0u);
    for (int y = 1; y < 20; ++y)
        for (int x = 0; x < 20; ++x) SetBitmapPixel(bitmap, x, y, 0x00000000u);
    button.CreateEx(Texture(bitmap), 40, 20, u"宋体", 12, 0xFFFFFFFFu, 0, 0, 0);
    button.SetLeft(50);
    button.SetTop(50);
    button.Setheight(40);
    button.SetIsPick(kTrue);
    struct Case { int y; int16_t code; };
    for (const Case c : {Case{60, kHitOutside}, Case{51, kHitClick}, Case{50, kHitClick}, Case{85, kHitClick}}) {
        mouse->Move(55, c.y);
        mouse->Down();
        mouse->Up();
        EXPECT_EQ(Poll(button), c.code) << c.y;
    }
}

TEST_F(ButtonTest, CaptionAndSizeSetters) {
    MakePlain(button);
    button.Setcaption(u"Go");
    button.Setcaption(u"");
    EXPECT_EQ(button.caption(), u"Go");
    button.Setwidth(0.5f);
    EXPECT_EQ(button.width(), 1);
    button.SetTransparency(300);
    mouse->Move(60, 60);
    Poll(button);
    EXPECT_EQ(button.FocusColor() >> 24, 44u);
    EXPECT_EQ(button.IsAlphaBlend(), kFalse);
    button.SetIsAlphaBlend(kTrue);  // stored only
    EXPECT_EQ(button.IsAlphaBlend(), kTrue);
}

TEST_F(ButtonTest, HoverPictureReplacesThePlainOneWhileHovered) {
    button.CreateEx(Texture(SolidBitmap(40, 20, 0xFF0000FFu)), 40, 20, u"宋体", 12, 0xFFFFFFFFu, 0, 0, 0);
    button.LoadMoveTextureEx(Texture(SolidBitmap(40, 20, 0xFF00FF00u)), 40, 20, 0, 0);
    button.SetLeft(10);
    button.SetTop(10);
    mouse->Move(200, 200);
    Poll(button);
    Poll(button);
    EXPECT_EQ(Pixel(20, 20), 0x0000DCu);  // the plain picture, dimmed to 220 outside
    mouse->Move(20, 20);
    Poll(button);
    Poll(button);
    EXPECT_EQ(Pixel(20, 20), 0x00DC00u);  // the hover picture, not brightened
}

}  // namespace
}  // namespace toolkit::test
