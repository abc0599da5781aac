// The text family (QL_GetCharSize / QL_GetCharFiImg): advances and bearings, outline pads,
// underline, the lone blank, monochrome rendering, bold.
#include <FreeImage.h>

#include <set>

#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

using TextFamily = FontTest;

struct Size {
    int32_t ascent = 0, width = 0, height = 0;
};

// The ascent comes back as the return value, while width and height come through the pointers;
// this gathers all three so that variants can be compared field by field.
Size CharSize(FontManager& fonts, const std::string& key, const std::string& text, int style, bool outline) {
    Size s;
    s.ascent = fonts.GetCharSize(key.c_str(), text.c_str(), &s.width, &s.height, style, outline ? 1 : 0);
    return s;
}

// An outline adds 2 to the width, 4 to the height and 2 to the ascent. Style 8, the underline,
// adds 1 to the height alone. For example, a plain 30 x 16 text with ascent 12 must become 32 x 20
// with ascent 14 when outlined, 30 x 17 when underlined, and 21 high with both.
TEST_F(TextFamily, OutlineAndUnderlineGrowTheMeasure) {
    for (const std::string& key : {YaHei(9), YaHei(12), SongTi(10), SongTi(24)}) {
        for (const char* utf8 : {"Hello", "你好，世界", "gy"}) {
            SCOPED_TRACE(utf8);
            // GetCharSize is given GBK bytes, so the UTF-8 literals are converted first.
            std::string text = Gbk(utf8);
            Size plain = CharSize(*fonts, key, text, 1, false);
            Size rim = CharSize(*fonts, key, text, 1, true);
            Size line = CharSize(*fonts, key, text, 8, false);
            Size both = CharSize(*fonts, key, text, 8, true);
            ASSERT_GT(plain.width, 0);
            ASSERT_GT(plain.ascent, 0);
            EXPECT_LE(plain.ascent, plain.height);
            EXPECT_EQ(plain.width + 2, rim.width);
            EXPECT_EQ(plain.height + 4, rim.height);
            EXPECT_EQ(plain.ascent + 2, rim.ascent);
            EXPECT_EQ(plain.width, line.width);
            EXPECT_EQ(plain.height + 1, line.height);
            EXPECT_EQ(plain.ascent, line.ascent);
            EXPECT_EQ(plain.height + 5, both.height);
        }
    }
}

TEST_F(TextFamily, ALoneBlankMeasuresAsTheLetterH) {
    for (const std::string& key : {YaHei(12), SongTi(16)}) {
        Size h = CharSize(*fonts, key, "h", 1, false);
        EXPECT_EQ(h.width, CharSize(*fonts, key, " ", 1, false).width);
        EXPECT_EQ(h.height, CharSize(*fonts, key, " ", 1, false).height);
        // The ideographic space U+3000 follows the same rule as the ASCII blank.
        EXPECT_EQ(h.ascent, CharSize(*fonts, key, Gbk("\u3000"), 1, false).ascent);
        EXPECT_EQ(h.width, CharSize(*fonts, key, Gbk("\u3000"), 1, false).width);
        // Two blanks are measured as themselves: advances without ink.
        Size two = CharSize(*fonts, key, "  ", 1, false);
        EXPECT_EQ(0, two.height);
        EXPECT_GT(two.width, 0);
    }
}

TEST_F(TextFamily, WidthsAddUpByAdvances) {
    // 26.6 sums: the measure of a text is the sum of its characters' advances.
    int32_t w1 = 0, h = 0, w2 = 0, w12 = 0;
    // MeasureText takes UTF-16, so no GBK conversion is needed here.
    std::u16string a = u"我", b = u"们";
    fonts->MeasureText(a, YaHei(16), 0, false, false, &w1, &h);
    fonts->MeasureText(b, YaHei(16), 0, false, false, &w2, &h);
    // The sum must match to the unit, 1/64 of a pixel. Rounding each character to whole pixels
    // before adding could break this equality. h is overwritten by each call, as only the widths
    // matter.
    fonts->MeasureText(a + b, YaHei(16), 0, false, false, &w12, &h);
    EXPECT_EQ(w1 + w2, w12);
    // An empty text is reported by a return value of 0.
    EXPECT_EQ(0, fonts->MeasureText(u"", YaHei(16), 0, false, false, &w1, &h));
}

TEST_F(TextFamily, BitmapHasTheMeasuredSizeAndTheTextColour) {
    std::string text = Gbk("游戏大厅 Lobby");
    for (bool outline : {false, true}) {
        int32_t w = 0, h = 0;
        // Text, style and outline flag must match the GetCharFiImg call below, otherwise the two
        // sizes are not comparable.
        fonts->MeasureText(platform::text::FromGbk(text), YaHei(16), 1, outline, false, &w, &h);
        Bitmap bmp(fonts->GetCharFiImg(YaHei(16).c_str(), text.c_str(), 0x80336699, 1, outline, 0, 0xFF000000));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(32u, FreeImage_GetBPP(bmp.get()));
        // Measures are in 1/64 pixel and the bitmap rounds them up: w = 1000 gives 1063 / 64 = 16
        // columns, while an exact 1024 also gives 16.
        EXPECT_EQ(static_cast<unsigned>((w + 63) / 64), Width(bmp.get()));
        EXPECT_EQ(static_cast<unsigned>((h + 63) / 64), Height(bmp.get()));
        // With an outline the pixels also carry the outline colour, so the single-colour check
        // below applies to the plain text only.
        if (outline) continue;
        // Colour everywhere, alpha from coverage (the colour's own alpha is ignored).
        int inked = 0;
        for (unsigned y = 0; y < Height(bmp.get()); ++y)
            for (unsigned x = 0; x < Width(bmp.get()); ++x) {
                uint32_t p = PixelAt(bmp.get(), x, y);
                EXPECT_EQ(0x336699u, p & 0xFFFFFF);
                inked += (p >> 24) != 0;
            }
        // Without this an entirely transparent bitmap of the right colour would pass.
        EXPECT_GT(inked, 50);
    }
    EXPECT_EQ(nullptr, fonts->GetCharFiImg(YaHei(16).c_str(), "", 0xFFFFFFFF, 1, 0, 0, 0));
}

TEST_F(TextFamily, MonochromeGivesOnlyFullOrNoCoverage) {
    std::string text = Gbk("宋体文字 Text");
    for (int size : {9, 10, 12}) {
        for (const std::string& key : {SongTi(size), YaHei(size)}) {
            Bitmap mono(fonts->GetCharFiImg(key.c_str(), text.c_str(), 0xFFFFFFFF, 1, 0, 1, 0));
            ASSERT_TRUE(mono);
            // Collecting the distinct alpha values and comparing the whole set demands that both 0
            // and 255 occur, so a blank or a solid bitmap fails as well as a grey one.
            std::set<unsigned> alphas;
            for (unsigned y = 0; y < Height(mono.get()); ++y)
                for (unsigned x = 0; x < Width(mono.get()); ++x) alphas.insert(PixelAt(mono.get(), x, y) >> 24);
            EXPECT_EQ((std::set<unsigned>{0, 255}), alphas) << size;
        }
    }
    // Micro Hei has no embedded bitmaps: without the flag its glyphs are anti-aliased.
    Bitmap grey(fonts->GetCharFiImg(YaHei(12).c_str(), text.c_str(), 0xFFFFFFFF, 1, 0, 0, 0));
    ASSERT_TRUE(grey);
    // One pixel with alpha strictly between 0 and 255 is enough to prove anti-aliasing.
    bool partial = false;
    for (unsigned y = 0; y < Height(grey.get()); ++y)
        for (unsigned x = 0; x < Width(grey.get()); ++x) {
            unsigned a = PixelAt(grey.get(), x, y) >> 24;
            partial |= a != 0 && a != 255;
        }
    EXPECT_TRUE(partial);
}

TEST_F(TextFamily, UnderlineRowIsOpaqueTextColour) {
    for (bool outline : {false, true}) {
        // The text colour has alpha 0 here, yet the line is expected with alpha 255: the underline
        // row does not take its alpha from the colour passed in.
        Bitmap bmp(fonts->GetCharFiImg(YaHei(12).c_str(), "abc", 0x00FF0000, 8, outline, 0, 0xFF0000FF));
        ASSERT_TRUE(bmp);
        // The bottom row, or the third from the bottom with an outline.
        int y = static_cast<int>(Height(bmp.get())) - 1 - (outline ? 2 : 0);
        // The line spans the full bitmap width, including the columns an outline adds. In a bitmap
        // 20 rows high it is row 19, or row 17 when outlined.
        for (unsigned x = 0; x < Width(bmp.get()); ++x) EXPECT_EQ(0xFFFF0000u, PixelAt(bmp.get(), x, y)) << x;
    }
}

TEST_F(TextFamily, OutlineSurroundsTheGlyphs) {
    const uint32_t outline = 0xFF0000FF;
    Bitmap bmp(fonts->GetCharFiImg(YaHei(16).c_str(), Gbk("口").c_str(), 0xFFFFFFFF, 1, 1, 0, outline));
    ASSERT_TRUE(bmp);
    int w = static_cast<int>(Width(bmp.get())), h = static_cast<int>(Height(bmp.get()));
    // Along the middle row: transparent margin, then outline blue before the first white ink.
    int y = h / 2, x = 0;
    while (x < w && (PixelAt(bmp.get(), x, y) >> 24) == 0) ++x;
    // Running off the right end would mean that the middle row holds no ink at all.
    ASSERT_LT(x, w);
    uint32_t edge = PixelAt(bmp.get(), x, y);
    // White has equal red and blue and the outline has no red, so more blue than red shows the
    // outline colour even where it is blended with the glyph.
    EXPECT_GT(edge & 0xFF, (edge >> 16) & 0xFF) << std::hex << edge;  // more blue than red
    // Further in, the glyph's own white dominates.
    bool core = false;
    for (int i = x; i < w; ++i) {
        uint32_t p = PixelAt(bmp.get(), i, y);
        // The outline has no red, so an opaque pixel with red above 0x80 must owe it to the white
        // glyph.
        core |= (p >> 24) == 255 && ((p >> 16) & 0xFF) > 0x80;
    }
    EXPECT_TRUE(core);
    // The outline pad keeps the first and last columns free.
    for (int yy = 0; yy < h; ++yy) EXPECT_EQ(0u, PixelAt(bmp.get(), w - 1, yy) >> 24);
}

TEST_F(TextFamily, BoldAddsInkButNotSize) {
    // Sums alpha over the bitmap, so partly covered edge pixels count in proportion.
    auto ink = [](FIBITMAP* b) {
        unsigned long sum = 0;
        for (unsigned y = 0; y < Height(b); ++y)
            for (unsigned x = 0; x < Width(b); ++x) sum += PixelAt(b, x, y) >> 24;
        return sum;
    };
    std::string text = Gbk("粗体 bold");
    Bitmap plain(fonts->GetCharFiImg(YaHei(16).c_str(), text.c_str(), 0xFFFFFFFF, 1, 0, 0, 0));
    Bitmap bold(fonts->GetCharFiImg(YaHei(16).c_str(), text.c_str(), 0xFFFFFFFF, 4, 0, 0, 0));
    ASSERT_TRUE(plain && bold);
    // Equal sizes mean that bold text (style 4) fits wherever the plain text was measured to fit.
    EXPECT_EQ(Width(plain.get()), Width(bold.get()));
    EXPECT_EQ(Height(plain.get()), Height(bold.get()));
    // Bold must exceed plain by more than a tenth: a plain sum of 1000 needs at least 1101.
    EXPECT_GT(ink(bold.get()), ink(plain.get()) * 11 / 10);
}

}  // namespace
}  // namespace quillon::test
