// The picture control: position and size rules, the hit test by rectangle and by alpha, the
// drag, the effect overlay's own hit code, the caption's place, the number text on the test
// clock, fades and the flash, slot tints, the skill display with its cooldown wipe, and the
// point path of dots with its marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/controls/UI_clsPicture.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

// Checks the picture control by calling it inside fixture frames: Poll sends one mouse state and
// returns the hit code, Draw renders once, and the accessors then show what changed. Timed effects
// move on when drawn, so a test advances the clock first and draws after. Most state carries over
// between calls on one picture, which makes the order of many case tables matter; separate
// pictures are used where a fresh start is needed. PutRes fills the resource table shared through
// UI(), from which number text and path dots are drawn.
class PictureTest : public ControlsFixture {
protected:
    // A 40 x 20 picture at (50, 50) whose left half is transparent.
    void Make(UI_clsPicture& p) {
        FIBITMAP* bitmap = SolidBitmap(40, 20, 0xFF2040C0u);
        // The pixels are cleared before the bitmap is made into a texture, so the alpha test sees
        // columns 0 to 19 as transparent.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) SetBitmapPixel(bitmap, x, y, 0x00000000u);
        p.LoadFromTexture(Texture(bitmap), 40, 20, 0, 0);
        p.SetLeft(50);
        p.SetTop(50);
    }
    int32_t Poll(UI_clsPicture& p, int x, int y, int16_t click, int16_t down, int16_t itype = 0) {
        int32_t code = 0;
        // The mouse state comes from the arguments, not from the frame's own input, so a test can
        // combine any position, click and press.
        Frame([&](const MouseInput&) { code = p.MouseIn(x, y, click, down, 0, itype); });
        return code;
    }
    void Draw(UI_clsPicture& p) {
        Frame([&](const MouseInput&) { p.Render(kFalse); });
    }
    void PutRes(int key, int w, int h, uint32_t argb) {
        auto& table = UI().ResTable;
        // The table grows when needed and is not shrunk, so entries already placed at higher keys
        // stay usable.
        if (table.size() <= static_cast<size_t>(key)) table.resize(static_cast<size_t>(key) + 1);
        table[static_cast<size_t>(key)].Texture = Texture(SolidBitmap(w, h, argb));
        table[static_cast<size_t>(key)].width = w;
        table[static_cast<size_t>(key)].height = h;
    }
    UI_clsPicture picture;
};

TEST_F(PictureTest, PositionAndSizeRules) {
    Make(picture);
    // Positions become whole pixels with halves going to the even neighbour: 10.5 gives 10 but
    // 11.5 gives 12.
    struct Case { float let, want; } positions[] = {{10.5f, 10}, {11.5f, 12}, {-3.5f, -4}, {7.2f, 7}};
    for (const Case& c : positions) {
        picture.SetLeft(c.let);
        EXPECT_EQ(picture.Left(), c.want) << c.let;
    }
    // Sizes have a floor of 1, for fractions below it as well as for negative values.
    picture.Setwidth(0.5f);
    EXPECT_EQ(picture.width(), 1);
    picture.Setheight(-4);
    EXPECT_EQ(picture.height(), 1);
    picture.SetOriginalWidth(33);
    EXPECT_EQ(picture.DrawWidth(), 33);
    // Overlays move with the picture.
    picture.SetLeft(0);
    // The offset is kept relative to the picture: after the moves to 20 and 30 the overlay must
    // stand at 20 + 5 and 30 + 6.
    picture.MoveEffect(5, 6);
    picture.SetLeft(20);
    picture.SetTop(30);
    EXPECT_EQ(picture.EffectAnim().Left(), 25);
    EXPECT_EQ(picture.EffectAnim().Top(), 36);
    // Slot tints.
    picture.SetisDropGoods(kTrue);
    EXPECT_EQ(picture.AlphaColor(), ARGB(255, 220, 220, 220));
    // State 0 returns to opaque white, not to the 220 grey that the slot got from SetisDropGoods.
    struct Tint { int16_t state; uint32_t colour; } tints[] = {
        {3, ARGB(255, 153, 204, 255)}, {4, ARGB(255, 100, 100, 100)}, {1, ARGB(255, 100, 100, 100)},
        {5, ARGB(255, 153, 204, 255)}, {0, 0xFFFFFFFFu}};
    for (const Tint& t : tints) {
        picture.SetSkillState(t.state);
        EXPECT_EQ(picture.AlphaColor(), t.colour) << t.state;
    }
}

TEST_F(PictureTest, HitTestByRectangleAndByAlpha) {
    Make(picture);
    // The codes are 0 for outside, 1 for over, 2 for pressed and 3 for clicked; itype 1 reduces
    // the answer to inside or not. The rectangle includes both far edges, 90 and 70. By alpha, the
    // row read is one above the pointer's: at (90, 60) the index is 9 * 40 + 40 = 400, the start
    // of row 10, which is transparent.
    struct Case {
        const char* what;
        int16_t pick;
        int x, y;
        int16_t click, down, itype;
        int32_t code;
    } cases[] = {
        {"top-left corner", 0, 50, 50, 0, 0, 0, 1},
        {"bottom-right corner", 0, 90, 70, 0, 0, 0, 1},
        {"right of it", 0, 91, 70, 0, 0, 0, 0},
        {"above it", 0, 60, 49, 0, 0, 0, 0},
        {"click", 0, 60, 60, 1, 0, 0, 3},
        {"plain inside test", 0, 60, 60, 1, 1, 1, 1},
        {"transparent pixel", -1, 55, 60, 0, 1, 0, 0},
        {"opaque pixel", -1, 80, 60, 0, 1, 0, 2},
        {"opaque click", -1, 80, 60, 1, 0, 0, 3},
        {"top row reads the row above", -1, 80, 50, 0, 0, 0, 0},
        {"bottom edge reads the last row", -1, 80, 70, 0, 0, 0, 1},
        {"the right edge reads the next row's first pixel", -1, 90, 60, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        picture.SetIsPick(c.pick);
        EXPECT_EQ(Poll(picture, c.x, c.y, c.click, c.down, c.itype), c.code) << c.what;
    }
    // The picking cases above have left the alpha data cached on the picture.
    EXPECT_TRUE(picture.AlphaCached());
    // Hidden: a picking picture is still tested while the UI flag is on; a plain one is not.
    picture.SetVisible(kFalse);
    picture.SetIsPick(kTrue);
    EXPECT_EQ(Poll(picture, 80, 60, 0, 0), 1);
    picture.SetIsPick(kFalse);
    EXPECT_EQ(Poll(picture, 80, 60, 0, 0), 0);
}

TEST_F(PictureTest, DragKeepsTheGrabPoint) {
    Make(picture);
    ASSERT_EQ(picture.canmove(), kTrue);
    // The steps build on one another. The press at (70, 60) fixes a grab offset of (20, 10), so a
    // pointer at (200, 150) puts the corner at (180, 140). Once the button is up, a move to (10,
    // 10) changes nothing.
    struct Step { int x, y; int16_t click, down; float left, top; } steps[] = {
        {70, 60, 0, 1, 50, 50},    // pressed at the centre
        {200, 150, 0, 1, 180, 140},
        {400, 5, 0, 1, 380, -5},   // far outside in one frame
        {400, 5, 1, 0, 380, -5},   // released
        {10, 10, 0, 0, 380, -5},
    };
    for (const Step& s : steps) {
        Poll(picture, s.x, s.y, s.click, s.down);
        EXPECT_EQ(picture.Left(), s.left) << s.x;
        EXPECT_EQ(picture.Top(), s.top) << s.x;
    }
    EXPECT_EQ(picture.PressInside(), kFalse);
    // A dropped-goods slot does not move.
    UI_clsPicture slot;
    Make(slot);
    // The same press and move as a drag, but the slot must stay at 50.
    slot.SetisDropGoods(kTrue);
    Poll(slot, 70, 60, 0, 1);
    Poll(slot, 100, 100, 0, 1);
    EXPECT_EQ(slot.Left(), 50);
}

TEST_F(PictureTest, AClickOnTheEffectOverlayOutsideThePicture) {
    Make(picture);
    // The 180 px sheet holds three 60 x 60 frames. A frame is centred on the picture: 50 + (40 -
    // 60) / 2 = 40 across and 50 + (20 - 60) / 2 = 30 down.
    picture.LoadEffectTextureEx(Texture(SolidBitmap(180, 60, 0xFF00FF00u)), 60, 60, 180, 60, 3, 100, 0, 0, 0);
    EXPECT_EQ(picture.EffectAnim().Left(), 40);
    EXPECT_EQ(picture.EffectAnim().Top(), 30);
    EXPECT_EQ(picture.width(), 40) << "a loaded picture keeps its size";
    // The point (45, 35) lies on the overlay but left of and above the picture. A click there has
    // its own code, 99, while a mere press counts as outside.
    EXPECT_EQ(Poll(picture, 45, 35, 1, 0), 99);
    EXPECT_EQ(Poll(picture, 45, 35, 0, 1), 0);
    picture.SetShowEffect(kFalse);
    EXPECT_EQ(Poll(picture, 45, 35, 1, 0), 0);
    // The second overlay has no hit code of its own.
    picture.LoadEffectTexture1(Texture(SolidBitmap(180, 60, 0xFF00FF00u)), 60, 60, 180, 60, 3, 100, 0, 0, 0);
    EXPECT_EQ(Poll(picture, 45, 35, 1, 0), 0);
    // An effect loader on a picture without texture gives it the sprite's size.
    UI_clsPicture blank;
    // With no texture loaded, the 30 px frame sets the control's size and shows it; centring then
    // leaves the overlay at 0.
    blank.LoadEffectTextureEx(Texture(SolidBitmap(90, 30, 0xFF00FF00u)), 30, 30, 90, 30, 3, 100, 0, 0, 0);
    EXPECT_EQ(blank.Visible(), kTrue);
    EXPECT_EQ(blank.width(), 30);
    EXPECT_EQ(blank.EffectAnim().Left(), 0);
}

TEST_F(PictureTest, CaptionSitsBottomRightOrAtItsOffset) {
    Make(picture);
    picture.Settext(u"AB");
    ASSERT_GT(picture.CaptionWidth(), 0);
    Draw(picture);
    // By default the caption ends at the picture's far corner, 50 + 40 and 50 + 20, so its own
    // size is taken off.
    EXPECT_EQ(picture.CaptionPosition().x, 90.0f - static_cast<float>(picture.CaptionWidth()));
    EXPECT_EQ(picture.CaptionPosition().y, 70.0f - static_cast<float>(picture.CaptionHeight()));
    // One text offset is enough to leave the corner: x becomes 50 + 1, and y falls back to the
    // picture's top because no top offset is set.
    picture.SetTextLeft(1);
    EXPECT_EQ(picture.CaptionPosition().x, 51);
    EXPECT_EQ(picture.CaptionPosition().y, 50);
}

TEST_F(PictureTest, ATipTextIsLaidOutOnceAndReused) {
    UI_clsToolTip tip;
    // The tip supplies the font and width for the layout, so it is set up before the first
    // SetTooltip.
    tip.Create(TextureRef(), 0, 0, nullptr);
    tip.SetFontName(u"宋体");
    tip.SetfontSize(10);
    tip.Setwidth(100);
    Make(picture);
    picture.SetTooltip(u"金币 x3", tip);
    ASSERT_TRUE(picture.tipTexture());
    EXPECT_GT(picture.TooltipWidth(), 0);
    const TextureRef first = picture.tipTexture();
    // The same text must keep both the layout count and the texture object; a changed text below
    // raises the count to 2.
    picture.SetTooltip(u"金币 x3", tip);
    EXPECT_EQ(picture.TipLayouts(), 1);
    EXPECT_EQ(picture.tipTexture().get(), first.get());
    picture.SetTooltip(u"银币", tip);
    EXPECT_EQ(picture.TipLayouts(), 2);
    // Another slot takes the tip over without laying it out.
    UI_clsPicture other;
    other.SetTipTexture(picture);
    EXPECT_EQ(other.tipTexture().get(), picture.tipTexture().get());
    EXPECT_EQ(other.tooltiptext(), u"银币");
    // Not drawn for two minutes: the tip texture goes and the next hover makes it again.
    picture.CheckAutoRelease(kFalse);
    clock->Advance(120000);
    picture.CheckAutoRelease(kFalse);
    EXPECT_FALSE(picture.tipTexture());
    // The text is unchanged, yet it is laid out again because its texture has been released.
    picture.SetTooltip(u"银币", tip);
    EXPECT_EQ(picture.TipLayouts(), 3);
    tip.Delete();
}

TEST_F(PictureTest, NumberTextRevealsAndClears) {
    // The number text draws its characters from these entries; the 10 px width gives the spacing
    // expected below.
    for (int key = 119; key <= 130; ++key) PutRes(key, 10, 12, 0xFF000000u | static_cast<uint32_t>(key));
    Make(picture);
    picture.SetTextLeft(2);
    picture.ShowTextEx(u"+15", 2000);
    // A character is added when more than 100 ms have passed, and the frame that adds it does not
    // draw it yet: at 101 ms the count is 2 but one place is listed. The places are 50 + 2 = 52,
    // then 52 + 10 = 62, then 62 + 10 - 3 = 69.
    struct Step { uint32_t advance; int16_t shownAfter; std::vector<int32_t> xs; } steps[] = {
        {0, 1, {52}},
        {100, 1, {52}},
        {1, 2, {52}},
        {101, 3, {52, 62}},
        {0, 3, {52, 62, 69}},  // "5" overlaps the digit before it by 3 px
        {2000, 3, {52, 62, 69}},
    };
    for (const Step& s : steps) {
        clock->Advance(s.advance);
        Draw(picture);
        EXPECT_EQ(picture.NumberShown(), s.shownAfter);
        EXPECT_EQ(picture.NumberXs(), s.xs);
    }
    EXPECT_EQ(picture.NumberText(), u"+15");
    // The full text still stands at exactly 2000 ms; one more millisecond clears it.
    clock->Advance(1);
    Draw(picture);
    EXPECT_EQ(picture.NumberText(), u"") << "cleared 2000 ms after the last character";
}

TEST_F(PictureTest, FadesAndFlash) {
    Make(picture);
    picture.SetTransparency(0, kTrue);
    EXPECT_EQ(picture.Fading(), kTrue);
    int steps = 0;
    while (picture.CurrentAlpha() != 0 && steps < 100) {
        clock->Advance(2);
        Draw(picture);
        ++steps;
    }
    // Alpha falls by 5 every 2 ms, and 255 / 5 = 51.
    EXPECT_EQ(steps, 51);
    // Reaching the target does not end the fade by itself; one further draw notices it and clears
    // the flag.
    clock->Advance(2);
    Draw(picture);
    EXPECT_EQ(picture.Fading(), kFalse);
    EXPECT_EQ(picture.AlphaColor(), 0x00FFFFFFu);
    // A target between steps of 5 is met, not passed.
    picture.SetTransparency(7, kTrue);
    // From 0 the draws give 5, then 7 instead of 10, and the third ends the fade.
    for (int i = 0; i < 3; ++i) {
        clock->Advance(2);
        Draw(picture);
    }
    EXPECT_EQ(picture.CurrentAlpha(), 7);
    EXPECT_EQ(picture.Fading(), kFalse);
    // Without the fade flag the alpha applies at once, to the font colour as well.
    picture.SetTransparency(128, kFalse);
    EXPECT_EQ(picture.AlphaColor() >> 24, 128u);
    EXPECT_EQ(picture.fontcolor() >> 24, 128u);

    UI_clsPicture flash;
    Make(flash);
    flash.SetAlphaColor(0xFF00FF00u);
    flash.SetIsFlash(kTrue);
    // Starting the flash replaces the green set above with white, and ending it gives white too,
    // not the earlier colour.
    EXPECT_EQ(flash.AlphaColor(), 0xFFFFFFFFu);
    // A flash step takes 25 ms. The first one still shows 255; from the next on the value drops by
    // 10, in green and blue alike.
    struct Step { uint32_t advance; int16_t green; } seq[] = {{24, 255}, {1, 255}, {25, 245}, {25, 235}};
    for (const Step& s : seq) {
        clock->Advance(s.advance);
        Draw(flash);
        EXPECT_EQ(flash.FlashGreen(), s.green);
    }
    EXPECT_EQ(flash.AlphaColor(), ARGB(255, 255, 235, 235));
    // From 235, 23 steps reach 5 and the 24th is held at 0 instead of going to -5. The direction
    // turns there, so the next step gives 10.
    for (int i = 0; i < 24; ++i) {
        clock->Advance(25);
        Draw(flash);
    }
    EXPECT_EQ(flash.FlashGreen(), 0) << "turned at the bottom";
    clock->Advance(25);
    Draw(flash);
    EXPECT_EQ(flash.FlashGreen(), 10);
    flash.SetIsFlash(kFalse);
    EXPECT_EQ(flash.AlphaColor(), 0xFFFFFFFFu);
}

TEST_F(PictureTest, CooldownSectorsFollowTheAngle) {
    picture.LoadFromTexture(Texture(SolidBitmap(40, 40, 0xFFFFFFFFu)), 40, 40, 0, 0);
    picture.SetLeft(100);
    picture.SetTop(200);
    // The sweep runs evenly along the edge, not by tangent: 30 of 45 degrees covers 20 * 30 / 45 =
    // 13.333 px from the top centre at x 120. Sector 0 keeps the part from there to the corner at
    // x 140, with the picture's centre (120, 220) as its third point.
    picture.BuildCooldownSectors(30);
    // This pointer is read again after the second build, so rebuilding must write to the same
    // vertices.
    const TLVertex* s0 = picture.CooldownSector(0).Quad;
    EXPECT_NEAR(s0[0].x, 133.333f, 0.01f);
    EXPECT_FLOAT_EQ(s0[0].y, 200);
    EXPECT_FLOAT_EQ(s0[1].x, 140);
    EXPECT_FLOAT_EQ(s0[1].y, 200);
    EXPECT_FLOAT_EQ(s0[2].x, 120);
    EXPECT_FLOAT_EQ(s0[2].y, 220);
    // At 45 degrees sector 0 is used up and its vertices are zeroed, while sector 1 still runs
    // whole from the corner down to the middle of the right side.
    picture.BuildCooldownSectors(45);
    EXPECT_FLOAT_EQ(s0[0].x, 0);
    EXPECT_FLOAT_EQ(s0[2].y, 0);
    const TLVertex* s1 = picture.CooldownSector(1).Quad;
    EXPECT_FLOAT_EQ(s1[0].x, 140);
    EXPECT_FLOAT_EQ(s1[0].y, 200);
    EXPECT_FLOAT_EQ(s1[1].y, 220);
}

TEST_F(PictureTest, SkillDisplayPhases) {
    // A swept sector is recognised by its zeroed vertices; the picture stands away from the origin
    // so that a real sector cannot look like one.
    auto gone = [](const UI_clsPicture& p, int k) {
        const TLVertex* v = p.CooldownSector(k).Quad;
        return v[0].x == 0 && v[0].y == 0 && v[1].x == 0 && v[2].x == 0;
    };
    // A whole sector of the picture at (100, 200): the centre is one of its vertices.
    auto whole = [](const UI_clsPicture& p, int k) {
        const TLVertex* v = p.CooldownSector(k).Quad;
        int centre = 0;
        // The colour is black at alpha 0x96, and exactly one of the three vertices may be the
        // centre.
        for (int i = 0; i < 3; ++i) centre += v[i].x == 120 && v[i].y == 220 && v[i].diffuse == 0x96000000u;
        return centre == 1;
    };
    // Eight sectors of 45 degrees make the circle, so 2500 of 5000 ms is 180 degrees and four
    // sectors gone. An elapsed time of 2500 gives the same picture at once. State 1 is the cast
    // and 2 the cooldown; after a cast the cooldown follows just for a skill marked as own.
    struct Case {
        const char* what;
        int32_t fire, cooling;
        int16_t own;
        int32_t elapsed;
        uint32_t at;  // ms after UseSkill
        int16_t state;
        int firstGone;  // sectors 0..firstGone-1 are swept away
    } cases[] = {
        {"own cooldown starts", 0, 5000, -1, 0, 0, 2, 0},
        {"own cooldown half way", 0, 5000, -1, 0, 2500, 2, 4},
        {"own cooldown over", 0, 5000, -1, 0, 5000, 0, -1},
        {"started half past", 0, 5000, -1, 2500, 0, 2, 4},
        {"started half past, over", 0, 5000, -1, 2500, 2490, 0, -1},
        {"cast, not own", 1000, 5000, 0, 0, 500, 1, 4},
        {"cast over, no cooling shown", 1000, 5000, 0, 0, 1000, 0, -1},
        {"cast over, own cooling follows", 1000, 5000, -1, 0, 1000, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_clsPicture p;
        p.LoadFromTexture(Texture(SolidBitmap(40, 40, 0xFFFFFFFFu)), 40, 40, 0, 0);
        p.SetLeft(100);
        p.SetTop(200);
        p.UseSkill(c.fire, c.cooling, c.own, c.elapsed);
        // The skill is drawn once at its start, so that the advance below is measured from there.
        Draw(p);
        if (c.at > 0) {
            clock->Advance(c.at);
            Draw(p);
        }
        EXPECT_EQ(p.SkillState(), c.state);
        if (c.firstGone >= 0) {
            for (int k = 0; k < c.firstGone; ++k) EXPECT_TRUE(gone(p, k)) << k;
            // Sector firstGone itself is left unchecked: the sweep starts at 1 degree rather than
            // 0, so the sector it stands in may already be partly cut.
            for (int k = c.firstGone + 1; k < 8; ++k) EXPECT_TRUE(whole(p, k)) << k;
        } else {
            EXPECT_EQ(p.SkillActive(), kFalse);
        }
    }
    // A new skill while one cools: ignored when the running one has more left, else restarted.
    UI_clsPicture p;
    p.LoadFromTexture(Texture(SolidBitmap(40, 40, 0xFFFFFFFFu)), 40, 40, 0, 0);
    p.UseSkill(0, 5000, kTrue, 0);
    Draw(p);
    clock->Advance(1000);
    Draw(p);
    // After 1000 ms the running cooldown has 4000 left. A new one of 3000 is shorter and ignored,
    // while 4500 is longer and restarts the count from zero.
    p.UseSkill(0, 3000, kTrue, 0);
    EXPECT_EQ(p.SK_CoolingTime(), 5000);
    p.UseSkill(0, 4500, kTrue, 0);
    EXPECT_EQ(p.SK_CoolingTime(), 4500);
    EXPECT_EQ(p.SK_ElapseTime(), 0);
    Draw(p);
    EXPECT_NEAR(p.SweepAngle(), 1.0, 1e-6);
    // Ignored outright: no cooling time or a negative elapsed time.
    UI_clsPicture q;
    q.UseSkill(0, 0, kTrue, 0);
    q.UseSkill(0, 100, kTrue, -1);
    EXPECT_EQ(q.SkillActive(), kFalse);
}

TEST_F(PictureTest, PointPathDotsAndMarker) {
    // Entry 71 is the dot and 72 the marker's sheet of three 21 px frames; both must be in place
    // before a path is drawn.
    PutRes(71, 4, 4, 0xFFFF0000u);
    PutRes(72, 63, 24, 0xFF00FF00u);
    Make(picture);
    // Dots leave out both ends of the path and start at point 1. With 24 as the last point the
    // step is 3, so 22 is the last dot because 25 would pass the end; with 45 the step is 5 and
    // the dots stop at 41.
    struct Case { int last; int16_t step; std::vector<int32_t> dots; } cases[] = {
        {4, 1, {1, 2, 3}},
        {24, 3, {1, 4, 7, 10, 13, 16, 19, 22}},
        {45, 5, {1, 6, 11, 16, 21, 26, 31, 36, 41}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> xs, ys;
        for (int i = 0; i <= c.last; ++i) {
            xs.push_back(i * 3);
            ys.push_back(i);
        }
        picture.DrawPointList(xs, ys);
        EXPECT_EQ(picture.PathStep(), c.step) << c.last;
        Draw(picture);
        EXPECT_EQ(picture.PathDots(), c.dots) << c.last;
        // The marker stands at the path's last point, moved up by 16 px. Drawing a new list
        // replaces the previous path, so the cases can share one picture.
        EXPECT_EQ(picture.EffectAnim().Left(), 50 + c.last * 3);
        EXPECT_EQ(picture.EffectAnim().Top(), 50 + c.last - 16);
    }
    EXPECT_EQ(picture.EffectAnim().width(), 21);
    picture.ClearPointPath();
    Draw(picture);
    EXPECT_TRUE(picture.PathDots().empty());
    // The path stays where it was drawn when the picture moves.
    picture.DrawPointList({0, 10, 20}, {0, 0, 0});
    picture.SetLeft(0);
    // The picture's left, 50, was added when the path was set: 10 + 50 = 60, and this must survive
    // the move to 0.
    EXPECT_EQ(picture.PathPoints()[1].x, 60);
}

}  // namespace
}  // namespace toolkit::test
