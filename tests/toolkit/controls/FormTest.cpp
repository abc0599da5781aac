// The window panel: fades on the clock, drags that go on outside the rectangle, alpha-tested
// presses and CheckRect, the position offset bits, the skin look with its paintings and the
// automatic release and rebuild.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/system/ErrorTrap.h"
#include "platform/window/Headless.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/core/UI_ControlProtocol.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit::test {
namespace {

static_assert(UI_ControlProtocol<UI_clsForm>);

class FormTest : public ControlsFixture {
protected:
    int16_t Poll(UI_clsForm& f, int16_t itype = 0) {
        int16_t code = 0;
        Frame([&](const MouseInput& m) {
            f.Render();
            code = f.MouseIn(m.x, m.y, m.click, m.down, m.dclick, itype);
            lastRect = f.CheckRect(m.x, m.y, m.click, m.down);
        });
        return code;
    }
    // A frame-file panel (no files) at (40, 40), 100 x 80.
    void MakePlain(UI_clsForm& f) {
        f.Create({}, 0);
        f.SetLeft(40);
        f.SetTop(40);
        f.Setwidth(100);
        f.Setheight(80);
    }
    UI_clsForm form;
    int16_t lastRect = 0;  // the host's CheckRect of the same pass
};

TEST_F(FormTest, FadesStepFiveUnitsOnTheClock) {
    MakePlain(form);
    form.SetTransparency(0, kTrue);
    int steps = 0;
    while (form.CurrentAlpha() != 0 && steps < 100) {
        clock->Advance(2);
        form.Render();
        ++steps;
    }
    EXPECT_EQ(steps, 51);
    form.SetTransparency(255, kFalse);
    form.SetTransparency(128, kTrue);
    for (int i = 0; i < 40; ++i) {
        clock->Advance(2);
        form.Render();
    }
    EXPECT_EQ(form.CurrentAlpha(), 128);
    form.Render();  // no time passed: no step
    form.SetTransparency(128, kTrue);
    EXPECT_EQ(form.CurrentAlpha(), 128);
    // Hiding in the middle of a fade lands on the target.
    form.SetTransparency(0, kTrue);
    clock->Advance(2);
    form.Render();
    form.SetVisible(kFalse);
    EXPECT_EQ(form.CurrentAlpha(), 0);
    EXPECT_FALSE(form.Fading());
}

TEST_F(FormTest, PressOnThePanelDragsItUntilRelease) {
    MakePlain(form);
    mouse->Move(50, 50);
    EXPECT_EQ(Poll(form), kHitHover);
    mouse->Down();
    EXPECT_EQ(Poll(form), kHitDown);
    mouse->Move(300, 220);  // outside the old rectangle
    Poll(form);
    EXPECT_EQ(form.Left(), 290);
    EXPECT_EQ(form.Top(), 210);
    mouse->Move(310, 230);
    Poll(form);
    EXPECT_EQ(form.Left(), 300);
    mouse->Up();
    EXPECT_EQ(Poll(form), kHitClick);
    mouse->Move(100, 100);
    EXPECT_EQ(Poll(form), kHitOutside);
    EXPECT_EQ(form.Left(), 300);
    // canmove off: the same codes, nothing moves.
    form.Setcanmove(kFalse);
    mouse->Move(305, 225);
    mouse->Down();
    EXPECT_EQ(Poll(form), kHitDown);
    mouse->Move(200, 200);
    Poll(form);
    EXPECT_EQ(form.Left(), 300);
    mouse->Up();
    Poll(form);
    // The far edges are inside; a double click is 4 without a click; itype 1 only tests.
    mouse->Move(400, 300);
    EXPECT_EQ(Poll(form), kHitHover);
    mouse->DoubleClick();
    EXPECT_EQ(Poll(form), kHitDoubleClick);
    EXPECT_EQ(Poll(form, 1), kHitHover);
    mouse->Up();
}

TEST_F(FormTest, PressesOnTransparentPixelsDoNotCount) {
    // A 60 x 40 picture at (10, 10) whose top-left 20 x 20 corner is transparent.
    FIBITMAP* b = SolidBitmap(60, 40, 0xFF406080u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) SetBitmapPixel(b, x, y, 0);
    form.Create({}, 0);
    form.LoadPicFormTexture(Texture(b), 60, 40, 0, 0);
    form.SetLeft(10);
    form.SetTop(10);
    mouse->Move(15, 15);
    EXPECT_EQ(Poll(form), kHitHover);
    EXPECT_EQ(lastRect, kHitOutside);  // never pressed
    mouse->Down();
    EXPECT_EQ(Poll(form), kHitHover);
    EXPECT_EQ(lastRect, kHitOutside);
    mouse->Move(100, 100);
    Poll(form);
    EXPECT_EQ(form.Left(), 10);  // no drag
    mouse->Up();
    Poll(form);
    mouse->Move(50, 40);
    mouse->Down();
    EXPECT_EQ(Poll(form), kHitDown);
    EXPECT_EQ(lastRect, kHitDown);
    mouse->Move(60, 45);
    Poll(form);
    EXPECT_EQ(form.Left(), 20);
    mouse->Up();
    Poll(form);
}

TEST_F(FormTest, OffsetBitsPlaceThePanel) {
    struct Case { int32_t alignment, left, top, wantLeft, wantTop; } cases[] = {
        {0, 100, 100, 110, 110}, {3, 100, 100, 100, 100}, {12, 100, 100, 105, 105}, {0, -20, 50, -20, 60}};
    for (const auto& c : cases) {
        UI_clsForm f;
        f.Create({}, 0);
        f.SetAlignment(c.alignment);
        UI().UIOffsetX = UI().UIOffsetY = 10;
        f.SetLeft(c.left);
        f.SetTop(c.top);
        UI().UIOffsetX = UI().UIOffsetY = 0;
        EXPECT_EQ(f.Left(), c.wantLeft) << c.alignment;
        EXPECT_EQ(f.Top(), c.wantTop) << c.alignment;
    }
    form.Create({}, 0);
    form.Setwidth(0);
    EXPECT_EQ(form.width(), 1);
    EXPECT_EQ(form.IsAlphaBlend(), kFalse);
    form.SetIsAlphaBlend(kTrue);  // stored only
    EXPECT_EQ(form.IsAlphaBlend(), kTrue);
}

TEST_F(FormTest, SkinPanelComposesPaintsAndRebuildsAfterRelease) {
    form.CreateFromSkin(u"ctl", u"Frame", 64, 48);
    ASSERT_NE(form.PendingBitmap(), nullptr);
    EXPECT_EQ(form.Picture(), "UseSkin");
    form.RenderToForm(u"ctl", u"Panel", 16, 16, 24, 16, kFalse);
    form.RenderToForm(u"ctl", u"Panel", 16, 16, 24, 16, kFalse);
    EXPECT_EQ(form.PaintList().size(), 2u);
    form.SetLeft(20);
    form.SetTop(20);
    Frame([&](const MouseInput&) { form.Render(); });
    EXPECT_EQ(form.PendingBitmap(), nullptr);
    EXPECT_EQ(form.width(), 64);
    // Composition blends each piece at 255/256 (channels a little darker, truncated).
    EXPECT_TRUE(Near(Pixel(21, 21), CellColour(0, 0))) << std::hex << Pixel(21, 21);  // the frame's corner
    EXPECT_TRUE(Near(Pixel(37, 37), CellColour(0, 5))) << std::hex << Pixel(37, 37);  // the painted panel
    EXPECT_TRUE(Near(Pixel(20 + 63, 20 + 47), CellColour(2, 2))) << std::hex << Pixel(83, 67);
    form.CreateFromSkin(u"ctl", u"Frame", 64, 48);  // unchanged: nothing recomposed
    EXPECT_EQ(form.PendingBitmap(), nullptr);
    // Hidden for two minutes: the texture goes; shown again: bitmap and paintings come back.
    form.SetVisible(kFalse);
    form.CheckAutoRelease();
    clock->Advance(119999);
    form.CheckAutoRelease();
    EXPECT_FALSE(form.Released());
    clock->Advance(1);
    form.CheckAutoRelease();
    EXPECT_TRUE(form.Released());
    EXPECT_FALSE(form.FormPicture().Texture);
    form.SetVisible(kTrue);
    form.CheckAutoRelease();
    ASSERT_NE(form.PendingBitmap(), nullptr);
    ClearBackBuffer(0);
    Frame([&](const MouseInput&) { form.Render(); });
    EXPECT_TRUE(Near(Pixel(37, 37), CellColour(0, 5)));
}

TEST_F(FormTest, BlendedPaintingKeepsOpaquePiecesAndTilesTheArea) {
    // Panel's 8 x 8 pieces, slot k in cell (k mod 3, 5 + k div 3), painted 28 x 28 at (16, 8):
    // each piece blended once, its tile copied along its edge or over the middle.
    form.CreateFromSkin(u"ctl", u"Frame", 64, 48);
    ASSERT_NE(form.PendingBitmap(), nullptr);
    form.RenderToForm(u"ctl", u"Panel", 16, 8, 28, 28, kTrue);
    struct Case { int x, y, slot; } cases[] = {
        {20, 10, 0}, {30, 10, 1}, {43, 15, 2}, {20, 22, 3}, {28, 20, 4},
        {40, 24, 5}, {16, 35, 6}, {30, 33, 7}, {43, 35, 8}, {33, 27, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(BitmapPixel(form.PendingBitmap(), c.x, c.y), CellColour(c.slot % 3, 5 + c.slot / 3))
            << c.x << "," << c.y;
}

TEST_F(FormTest, BlendedBarPaintingKeepsOpaquePiecesAndTilesItsRow) {
    // Strip's three 8 x 8 pieces (cells 3-5 of row 5) painted 28 wide at (16, 8): the left piece,
    // the middle tile along the row (its last copy flush with the right piece), the right piece;
    // one row of pieces high, the frame below it untouched.
    form.CreateFromSkin(u"ctl", u"Frame", 64, 48);
    ASSERT_NE(form.PendingBitmap(), nullptr);
    const uint32_t frame = BitmapPixel(form.PendingBitmap(), 30, 20);
    form.RenderToForm(u"ctl", u"Strip", 16, 8, 28, 28, kTrue);
    struct Case { int x, y; uint32_t colour; } cases[] = {
        {16, 8, CellColour(3, 5)},  {23, 15, CellColour(3, 5)}, {24, 8, CellColour(4, 5)},
        {33, 12, CellColour(4, 5)}, {35, 15, CellColour(4, 5)}, {36, 8, CellColour(5, 5)},
        {43, 15, CellColour(5, 5)}, {44, 10, frame}, {30, 16, frame}, {30, 30, frame}};
    for (const Case& c : cases)
        EXPECT_EQ(BitmapPixel(form.PendingBitmap(), c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(FormTest, TextRunsFollowThePanel) {
    MakePlain(form);
    std::u16string run = u"Hi";
    for (const char16_t* f : {u"宋体", u"12", u"-1", u"0", u"10", u"10", u"90", u"30"}) {
        run.push_back(u'\0');
        run += f;
    }
    const uint64_t before = TextRenderCount();
    form.PrintText({run});
    EXPECT_EQ(TextRenderCount(), before + 1);
    ASSERT_NE(form.TextFont(), nullptr);
    EXPECT_EQ(form.TextFont()->Textures()[1].x, 50);
    mouse->Move(50, 50);
    mouse->Down();
    Poll(form);
    mouse->Move(60, 55);
    Poll(form);
    mouse->Up();
    Poll(form);
    EXPECT_EQ(form.TextFont()->Textures()[1].x, 60);
    EXPECT_EQ(TextRenderCount(), before + 1);  // moved, not rendered again
    form.UpdateText(u"x", 5, 0);               // out of range: nothing
    form.UpdateText(u"Yo", 0, 0);
    EXPECT_EQ(TextRenderCount(), before + 2);
}

TEST_F(FormTest, NineFrameFilesDrawAsQuadsAndAMissingFileFails) {
    // Nine 8 x 8 files, piece i in the colour 0xFF100000 * (i + 1) | 0x40.
    std::array<std::string, 9> files;
    for (int i = 0; i < 9; ++i) {
        files[static_cast<size_t>(i)] = ::testing::TempDir() + "/frame" + std::to_string(i) + ".png";
        FIBITMAP* b = SolidBitmap(8, 8, 0xFF000040u | static_cast<uint32_t>(0x10 * (i + 1)) << 16);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, b, files[static_cast<size_t>(i)].c_str(), 0));
        FreeImage_Unload(b);
    }
    form.Create(files, 0);
    EXPECT_EQ(form.Picture(), "");
    ClearBackBuffer(0);
    Frame([&](const MouseInput&) { form.Render(); });
    // At (0, 0), 48 x 48: corners, edges repeated along, the middle under them all.
    EXPECT_EQ(Pixel(2, 2), 0x100040u);
    EXPECT_EQ(Pixel(24, 2), 0x200040u);
    EXPECT_EQ(Pixel(45, 2), 0x300040u);
    EXPECT_EQ(Pixel(2, 24), 0x400040u);
    EXPECT_EQ(Pixel(45, 45), 0x800040u);
    EXPECT_EQ(Pixel(24, 24), 0x900040u);
    files[4] = ::testing::TempDir() + "/no-such-frame.png";
    platform::window::headless::TakeMessageBoxes();
    UI_clsForm missing;
    EXPECT_THROW(missing.Create(files, 0), platform::sys::VbError);
    const auto boxes = platform::window::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"\u56fe\u7247\u6587\u4ef6\u672a\u627e\u5230"), std::u16string::npos);
}

}  // namespace
}  // namespace toolkit::test
