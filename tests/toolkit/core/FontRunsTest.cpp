// Cached text runs: only runs that changed are rendered again, moved runs keep their texture.
#include <gtest/gtest.h>

#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit::test {
namespace {

// Feeds UI_clsFont lists of text keys and checks which runs cost a new render, which keep their
// texture and which are dropped. Key builds the key of one run; a test hands a list of them to
// DrawText, then looks at Runs, Textures and the renders that the fake glyphs recorded. Entry 0 of
// both lists belongs to no key, so the first key of a list is entry 1. DrawText compares a list
// with the one before it, so the order of the calls within a test matters.
std::u16string Key(std::u16string text, uint32_t colour = 0xFFFFFFFFu, IntRect r = {10, 20, 110, 40}, int16_t style = 0,
                   int16_t size = 10) {
    return MakeTextKey(text, u"宋体", size, colour, style, r);
}

using FontRunsTest = ToolkitFixture;

TEST_F(FontRunsTest, UnchangedRunsAreNotRenderedAgainMovedRunsKeepTheirTexture) {
    UI_clsFont font;
    font.DrawText({Key(u"one"), Key(u"two")}, kTrue, kFalse, kFalse);
    EXPECT_EQ(Glyphs().renders.size(), 2u);
    font.DrawText({Key(u"one"), Key(u"two")}, kTrue, kFalse, kFalse);
    EXPECT_EQ(Glyphs().renders.size(), 2u);
    platform::gfx::ITexture* before = font.Textures()[1].texture.get();
    // Only the rectangle differs, so entry 1 takes the new left and top, 50 and 60, and the render
    // count stays 2.
    font.DrawText({Key(u"one", 0xFFFFFFFFu, {50, 60, 150, 80}), Key(u"two")}, kTrue, kFalse, kFalse);
    EXPECT_EQ(Glyphs().renders.size(), 2u);
    EXPECT_EQ(font.Textures()[1].texture.get(), before);
    EXPECT_EQ(font.Textures()[1].x, 50);
    EXPECT_EQ(font.Textures()[1].y, 60);
    // The colour is part of the picture itself, so this change costs one render, while "two" still
    // costs none.
    font.DrawText({Key(u"one", 0xFFFF0000u, {50, 60, 150, 80}), Key(u"two")}, kTrue, kFalse, kFalse);
    ASSERT_EQ(Glyphs().renders.size(), 3u);
    EXPECT_EQ(Glyphs().renders.back().colour, 0xFFFF0000u);
    EXPECT_EQ(Glyphs().renders.back().rimColour, 1u);
}

TEST_F(FontRunsTest, AShorterListReleasesTheRunsPastItsEnd) {
    UI_clsFont font;
    font.DrawText({Key(u"a"), Key(u"b"), Key(u"c")}, kTrue, kFalse, kFalse);
    ASSERT_EQ(font.Textures().size(), 4u);
    font.DrawText({Key(u"a")}, kTrue, kFalse, kFalse);
    EXPECT_EQ(font.Textures().size(), 2u);
    EXPECT_EQ(font.Runs().size(), 2u);
    EXPECT_TRUE(font.Textures()[1].texture);
}

TEST_F(FontRunsTest, AKeyWithEightFieldsClearsEverything) {
    UI_clsFont font;
    font.DrawText({Key(u"a"), Key(u"b")}, kTrue, kFalse, kFalse);
    std::u16string bad = Key(u"c");
    // The fields are parted by NUL characters, so cutting at the last one drops the ninth field.
    // The valid key before it is lost too: only entry 0 remains.
    bad = bad.substr(0, bad.rfind(u'\0'));
    font.DrawText({Key(u"a"), bad}, kTrue, kFalse, kFalse);
    EXPECT_EQ(font.Textures().size(), 1u);
    EXPECT_EQ(font.Runs().size(), 1u);
}

TEST_F(FontRunsTest, AStyledRunIsCentredInItsRectangle) {
    UI_clsFont font;
    font.DrawText({Key(u"我我我我", 0xFFFFFFFFu, {10, 0, 110, 20}, 1)}, kTrue, kFalse, kFalse);
    // The rectangle is 100 px wide from x 10 and the text 40 px, so 30 px stay free on each side:
    // 10 + 30 = 40.
    EXPECT_EQ(font.Textures()[1].x, 40);
}

TEST_F(FontRunsTest, SizeNinetyNineIsNeverDrawnAndWithoutUpdateNothingNewIsDrawn) {
    // Registered first, so that a missing font cannot be the reason why nothing is drawn.
    RegisterFont("宋体", 99);
    UI_clsFont font;
    font.DrawText({Key(u"big", 0xFFFFFFFFu, {0, 0, 10, 10}, 0, 99)}, kTrue, kFalse, kFalse);
    EXPECT_TRUE(Glyphs().renders.empty());
    EXPECT_FALSE(font.Textures()[1].texture);
    font.DrawText({Key(u"a"), Key(u"b")}, kFalse, kFalse, kFalse);
    EXPECT_TRUE(Glyphs().renders.empty());
    EXPECT_FALSE(font.Textures()[2].texture);
}

TEST_F(FontRunsTest, ANonNumericFieldIsRefusedAndTheOtherRunsStay) {
    UI_clsFont font;
    std::u16string bad = Key(u"x");
    // Size and left edge are both 10, so a numeric field is spoilt whichever comes first. Unlike a
    // missing field, this costs only the run itself.
    bad.replace(bad.find(u"10"), 2, u"zz");
    font.DrawText({Key(u"a"), bad}, kTrue, kFalse, kFalse);
    EXPECT_EQ(font.Runs().size(), 2u);
    EXPECT_TRUE(font.Textures()[1].texture);
}

TEST_F(FontRunsTest, RenderDrawsEveryRunAtItsPlace) {
    UI_clsFont font;
    font.DrawText({Key(u"ab", 0xFF00FF00u, {30, 40, 130, 60})}, kTrue, kFalse, kFalse);
    ClearBackBuffer(0);
    init.BeginRender();
    font.Render(255);
    init.EndRender();
    EXPECT_EQ(Pixel(31, 41), 0x00FF00u);
    EXPECT_EQ(Pixel(29, 41), 0u);
    EXPECT_EQ(font.Compute_Y(u"ab", u"宋体", 10), 12);
    EXPECT_EQ(font.Compute_X(u"ab", u"宋体", 10, false, false, false, true), 12);
}

}  // namespace
}  // namespace toolkit::test
