// Text to texture through the glyph functions, measuring, compositing and the small helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit::test {
namespace {

namespace gfx = platform::gfx;
using TextTest = ToolkitFixture;

TEST_F(TextTest, TexturesAreSizedAsTheGlyphMetricsSay) {
    struct Case {
        std::u16string text;
        bool rim;
        int32_t w, h;
    };
    // At size 12 a Latin letter is 6 wide and 我 is 12, so "我a" gives 18. The rim adds 2 to the
    // width and 4 to the height. Tab and carriage return take no room.
    for (const Case& c : {Case{u"ab", false, 12, 14}, Case{u"ab", true, 14, 18}, Case{u"我a", false, 18, 14},
                          Case{u"a\tb\r", false, 12, 14}}) {
        int32_t w = -1, h = -1;
        TextureRef t = TextToTexture(c.text, u"宋体", 12, 0xFFFF0000u, &w, &h, false, false, false, c.rim, false, 1);
        ASSERT_TRUE(t);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The surface has exactly the reported width, with no rounding up to a power of two.
        gfx::SurfaceDesc desc;
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.width, static_cast<uint32_t>(c.w));
        EXPECT_EQ(desc.format, gfx::Format::A8R8G8B8);
        EXPECT_EQ(desc.pool, gfx::Pool::Managed);
    }
    EXPECT_EQ(Glyphs().renders.back().text, "ab");  // the control characters never reach the renderer
}

TEST_F(TextTest, NothingIsRenderedForEmptyTextOrAnUnknownFont) {
    // The second text consists of control characters alone, so it counts as empty once they are
    // removed.
    for (std::u16string text : {std::u16string(), std::u16string(u"\x1c\x1d\t\x1e\x1f\r")}) {
        int32_t w = 7, h = 7;
        EXPECT_FALSE(TextToTexture(text, u"宋体", 12, 0xFFFFFFFFu, &w, &h, false, false, false, false, false, 1));
        EXPECT_EQ(w, 7);  // left unchanged
    }
    int32_t w = 7, h = 7;
    EXPECT_FALSE(TextToTexture(u"abc", u"Nowhere", 12, 0xFFFFFFFFu, &w, &h, false, false, false, false, false, 1));
    EXPECT_EQ(GetTextWidth(u"abc", u"Nowhere", 12), 0);
    // Covers all calls above: the renderer wasn't reached even for the unknown font, whose text is
    // not empty.
    EXPECT_TRUE(Glyphs().renders.empty());
}

TEST_F(TextTest, ThePointFontRuleDecidesMonochrome) {
    RegisterFont("宋体", 13);
    RegisterFont("Arial", 10);
    RegisterFont("隶书", 9);
    struct Case {
        std::u16string face;
        int16_t size;
        bool asked, mono;
    };
    // In each case the wanted value is the opposite of the flag passed in, so face and size decide
    // and the caller's wish doesn't. 宋体 is monochrome at 12 but not at 8 or 13.
    for (const Case& c : {Case{u"宋体", 12, false, true}, Case{u"宋体", 13, true, false}, Case{u"Arial", 10, true, false},
                          Case{u"隶书", 9, false, true}, Case{u"宋体", 8, true, false}}) {
        int32_t w, h;
        ASSERT_TRUE(TextToTexture(u"x", c.face, c.size, 0xFFFFFFFFu, &w, &h, false, false, false, false, c.asked, 1));
        EXPECT_EQ(Glyphs().renders.back().monochrome, c.mono) << platform::text::ToUtf8(c.face) << c.size;
    }
}

TEST_F(TextTest, MeasuringCharactersOfNamedAndOtherFaces) {
    RegisterFont("Arial", 10);
    struct Case {
        std::u16string face;
        int32_t total;
    };
    for (const Case& c : {Case{u"宋体", 9}, Case{u"Arial", 7}}) {
        std::u16string text = u"i i";
        std::vector<CharMetric> m;
        int32_t total = -1, line = -1;
        MeasureChars(text, c.face, 10, 0, m, &total, &line, false, false, false, false, false);
        // Four entries for three characters: index 0 belongs to no character, and the first one is
        // at index 1.
        ASSERT_EQ(m.size(), 4u);
        EXPECT_EQ(m[1].width, 2);
        EXPECT_EQ(m[2].width, 5);  // half of the width of 我, truncated
        EXPECT_EQ(m[3].width, 2);
        // For 宋体 the total is the sum 2 + 5 + 2 = 9. For Arial it is 7, less than the sum of the
        // single widths, which still use 5 for the blank.
        EXPECT_EQ(total, c.total);  // other faces: the whole string measured at once
        EXPECT_EQ(line, 12);
    }
    std::u16string text = u"我\ta";
    std::vector<CharMetric> m;
    int32_t total = 0, line = 0;
    MeasureChars(text, u"宋体", 10, 0, m, &total, &line, false, false, true, false, false);
    // The text is changed in place: the tab is removed, so the caller's indices must refer to the
    // text after the call.
    EXPECT_EQ(text, u"我a");
    EXPECT_EQ(m[1].width, 10);
    EXPECT_EQ(line, 16);  // underlined: four more
    // GetTextHeight adds 1 for the underline where MeasureChars adds 4 to the line height, so the
    // two aren't interchangeable.
    EXPECT_EQ(GetTextHeight(u"a", u"宋体", 10, false, false, true), GetTextHeight(u"a", u"宋体", 10) + 1);
    std::u16string empty = u"\r";
    total = line = 5;
    MeasureChars(empty, u"宋体", 10, 0, m, &total, &line, false, false, false, false, false);
    // Nothing is left to measure: just the entry at index 0 remains, and the totals keep what the
    // caller had in them.
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(total, 5);
}

TEST_F(TextTest, TheBaselineOffsetIsTheFullLineAscentMinusTheTextsOwn) {
    int32_t w, h, base = -1;
    ASSERT_TRUE(TextToTextureEx(u"ab", u"宋体", 12, 0xFFFFFFFFu, &w, &h, &base, false, false, true, false));
    EXPECT_EQ(base, 2);  // rim adds 2 to the ascent of the reference character only
    // No rim colour is passed to TextToTextureEx, so the default one has to reach the renderer.
    EXPECT_EQ(Glyphs().renders.back().rimColour, kDefaultRimColour);
}

TEST_F(TextTest, BlendingPixels) {
    struct Case {
        const char* what;
        uint32_t target, source, want;  // bytes blue, green, red, alpha as 0xAARRGGBB
    };
    const Case cases[] = {
        {"opaque source replaces", 0xFF102030u, 0xFFA0B0C0u, 0xFFA0B0C0u},
        {"transparent source leaves", 0x80102030u, 0x00A0B0C0u, 0x80102030u},
        {"half onto fully transparent is the source", 0x00102030u, 0x80A0B0C0u, 0x80A0B0C0u},
        // red (255 - 128) * 0 + 128 * 255 = 32640 / 255 = 128; alpha 255 - 127 * 127 / 255 = 191.7 -> 192
        {"half red onto half-transparent black", 0x80000000u, 0x80FF0000u, 0xC0800000u},
    };
    for (const Case& c : cases) {
        uint32_t t = c.target;
        // On a little-endian machine the bytes of the 32-bit value lie in memory as blue, green,
        // red, alpha, the order a scan line has. The last argument counts pixels, not bytes.
        BlendScanLine(reinterpret_cast<uint8_t*>(&t), reinterpret_cast<const uint8_t*>(&c.source), 1);
        EXPECT_EQ(t, c.want) << c.what;
    }
}

TEST_F(TextTest, PastingCutsAtTheTargetsEdges) {
    FIBITMAP* target = SolidBitmap(10, 10, 0xFF000000u);
    FIBITMAP* source = SolidBitmap(6, 6, 0xFFFF0000u);
    SetBitmapPixel(source, 0, 0, 0xFF00FF00u);  // top-left green
    // x = 10 is the first column past a target 10 wide, so nothing would be visible. A negative
    // start is refused outright, even though part of the source would overlap the target.
    EXPECT_FALSE(PasteBitmap(target, source, 10, 0));
    EXPECT_FALSE(PasteBitmap(target, source, 0, -1));
    EXPECT_FALSE(PasteBitmap(nullptr, source, 0, 0));
    // At (7, 6) three columns and four rows of the 6 x 6 source fit; the rest is cut off and the
    // call still succeeds.
    EXPECT_TRUE(PasteBitmap(target, source, 7, 6));
    EXPECT_EQ(BitmapPixel(target, 7, 6), 0xFF00FF00u);  // the source's top row lands at y
    EXPECT_EQ(BitmapPixel(target, 9, 9), 0xFFFF0000u);
    EXPECT_EQ(BitmapPixel(target, 6, 6), 0xFF000000u);
    FreeImage_Unload(target);
    FreeImage_Unload(source);
}

TEST_F(TextTest, ColoursKeysAndRectangles) {
    // 200 is 0xC8. With the top bit set the signed result is negative, as the next check shows.
    EXPECT_EQ(SetAlpha(200, 0x00123456u), static_cast<int32_t>(0xC8123456u));
    EXPECT_LT(SetAlpha(200, 0x00123456u), 0);
    EXPECT_EQ(GetRed(0x00123456u), 0x12);
    const std::u16string key = MakeTextKey(u"abc", u"宋体", 0, 0xFF000000u, 1, MakeRect(1.5f, 2.5f, 3.4f, -0.5f));
    // The fields are separated by zero characters, and the colour appears as a signed number. The
    // rectangle is rounded with halves to even: 1.5 and 2.5 give 2, -0.5 gives 0. The literal is
    // split because \0 followed by a digit would be read as a longer octal escape.
    const char16_t expected[] = u"abc\0宋体\0" u"10\0-16777216\0" u"1\0" u"2\0" u"2\0" u"3\0" u"0";
    // The length is passed explicitly, without the terminator, because the string would otherwise
    // end at its first zero character.
    EXPECT_EQ(key, std::u16string(expected, sizeof(expected) / 2 - 1));
    // Sides past the 32-bit range keep its ends; a side that is not a number is 0.
    const IntRect far = MakeRect(2.1e9f + 2.1e9f, -3e9f, 1e30f, std::nanf(""));
    EXPECT_EQ(far.left, 2147483647);
    EXPECT_EQ(far.top, -2147483647 - 1);
    EXPECT_EQ(far.right, 2147483647);
    EXPECT_EQ(far.bottom, 0);
}

TEST_F(TextTest, QuadCorners) {
    TLVertex q[4];
    // The horizontal scale of 2 moves the right side to 10 + 4 * 2 = 18, while the bottom stays at
    // 20 + 2 = 22. The colours 1 to 4 go to the corners in order.
    SetQuad(10, 20, 4, 2, 1, 2, 3, 4, q, 2, 1);
    EXPECT_EQ(q[1].x, 18);
    EXPECT_EQ(q[2].y, 22);
    EXPECT_EQ(q[3].diffuse, 4u);
    EXPECT_EQ(q[3].u, 1);
    TextureInfo info;
    // The corner order differs from SetQuad: here 0 is the bottom left, 1 the top left and 3 the
    // top right.
    SetRotatedQuad(10, 20, 4, 2, info, 0, 1, 2, 3, 4);
    EXPECT_EQ(info.Quad[0].x, 10);
    EXPECT_EQ(info.Quad[0].y, 22);
    EXPECT_EQ(info.Quad[3].x, 14);
    EXPECT_EQ(info.Quad[3].y, 20);
    // The pivot is the centre of the rectangle, unlike DrawSprite, which turns about the middle of
    // the bottom edge.
    SetRotatedQuad(10, 20, 4, 2, info, 90, 1, 2, 3, 4);
    // A quarter turn clockwise about (12, 21): the top-left corner (10, 20) goes to (13, 19).
    EXPECT_NEAR(info.Quad[1].x, 13, 1e-4);
    EXPECT_NEAR(info.Quad[1].y, 19, 1e-4);
}

}  // namespace
}  // namespace toolkit::test
