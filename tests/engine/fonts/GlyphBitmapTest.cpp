// Glyph images: monochrome and grey conversion, bold, italic shear.
#include <FreeImage.h>

#include <vector>

#include "engine/core/resources/GlyphBitmap.h"
#include FT_BITMAP_H
#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

// Reads one byte per pixel, so it fits only 8-bit bitmaps; the row is flipped because FreeImage
// counts scan lines from the bottom.
uint8_t Grey(FIBITMAP* b, int x, int yFromTop) {
    return FreeImage_GetScanLine(b, static_cast<int>(FreeImage_GetHeight(b)) - 1 - yFromTop)[x];
}

class GlyphBitmapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, FT_Init_FreeType(&library)); }
    void TearDown() override { FT_Done_FreeType(library); }

    // The returned bitmap only points into pixels, so the vector must outlive each use of it. The
    // pitch equals the width: rows follow each other from the top without padding.
    FT_Bitmap GreyBitmap(int width, int rows, std::vector<uint8_t>& pixels) {
        FT_Bitmap b;
        FT_Bitmap_Init(&b);
        b.width = width;
        b.rows = rows;
        b.pitch = width;
        b.pixel_mode = FT_PIXEL_MODE_GRAY;
        b.num_grays = 256;
        b.buffer = pixels.data();
        return b;
    }

    FT_Library library = nullptr;
};

TEST_F(GlyphBitmapTest, ConvertsUprightWithAGreyPalette) {
    std::vector<uint8_t> px = {10, 20, 30,  //
                               40, 50, 60};
    Bitmap b(GlyphBitmap::Make(library, GreyBitmap(3, 2, px), false, false));
    ASSERT_TRUE(b);
    EXPECT_EQ(8u, FreeImage_GetBPP(b.get()));
    EXPECT_EQ(10, Grey(b.get(), 0, 0));
    EXPECT_EQ(60, Grey(b.get(), 2, 1));
    RGBQUAD* pal = FreeImage_GetPalette(b.get());
    // The palette maps an index to the same grey level, which lets the tests read pixel bytes
    // directly as intensities.
    EXPECT_EQ(77, pal[77].rgbRed);
    EXPECT_EQ(77, pal[77].rgbBlue);

    // Monochrome: set bits become 255. Row 0 = 1010 0000, row 1 = 0101 0000 (pitch 2).
    std::vector<uint8_t> bits = {0xA0, 0x00, 0x50, 0x00};
    FT_Bitmap mono;
    FT_Bitmap_Init(&mono);
    mono.width = 4;
    mono.rows = 2;
    // Four pixels fit in one byte, but each row takes two, so row 1 starts at bits[2]. A
    // conversion that ignored the pitch would read the padding byte 0x00 as row 1.
    mono.pitch = 2;
    mono.pixel_mode = FT_PIXEL_MODE_MONO;
    mono.buffer = bits.data();
    Bitmap m(GlyphBitmap::Make(library, mono, false, false));
    ASSERT_TRUE(m);
    uint8_t expect[2][4] = {{255, 0, 255, 0}, {0, 255, 0, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(expect[y][x], Grey(m.get(), x, y)) << x << "," << y;

    // An empty glyph (a blank) has no image.
    std::vector<uint8_t> none;
    // Bold and italic are both requested, so an empty glyph must give null even when styles that
    // widen the image are set.
    EXPECT_EQ(nullptr, GlyphBitmap::Make(library, GreyBitmap(0, 0, none), true, true));
}

TEST_F(GlyphBitmapTest, BoldIsOnePixelWiderAndNoTaller) {
    std::vector<uint8_t> px(5 * 7, 0);
    for (int y = 0; y < 7; ++y) px[y * 5 + 2] = 255;  // a vertical stem
    Bitmap plain(GlyphBitmap::Make(library, GreyBitmap(5, 7, px), false, false));
    Bitmap bold(GlyphBitmap::Make(library, GreyBitmap(5, 7, px), true, false));
    ASSERT_TRUE(plain && bold);
    EXPECT_EQ(FreeImage_GetWidth(plain.get()) + 1, FreeImage_GetWidth(bold.get()));
    EXPECT_EQ(FreeImage_GetHeight(plain.get()), FreeImage_GetHeight(bold.get()));
    int inkPlain = 0, inkBold = 0;
    // The loop covers the 6 columns of the bold image; the x < 5 test below keeps reads of the
    // plain one inside its row. Row 3 crosses the stem, so the ink counts are the stem's widths: 1
    // and 2.
    for (unsigned x = 0; x < FreeImage_GetWidth(bold.get()); ++x) {
        inkBold += Grey(bold.get(), x, 3) != 0;
        if (x < 5) inkPlain += Grey(plain.get(), x, 3) != 0;
    }
    EXPECT_EQ(1, inkPlain);
    EXPECT_EQ(2, inkBold);
}

TEST_F(GlyphBitmapTest, ItalicShearsRowsFromTheBottom) {
    // 2 columns, 10 rows, left column inked: width becomes ceil(2 + 10 * 0.26795) = 5.
    std::vector<uint8_t> px(2 * 10, 0);
    for (int y = 0; y < 10; ++y) px[y * 2] = 200;
    Bitmap it(GlyphBitmap::Make(library, GreyBitmap(2, 10, px), false, true));
    ASSERT_TRUE(it);
    ASSERT_EQ(5u, FreeImage_GetWidth(it.get()));
    ASSERT_EQ(10u, FreeImage_GetHeight(it.get()));
    // Scan line i (from the bottom) moves right by i * 0.26795 rounded half up.
    int expectShift[10] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    for (int i = 0; i < 10; ++i) {
        const uint8_t* line = FreeImage_GetScanLine(it.get(), i);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(x == expectShift[i] ? 200 : 0, line[x]) << "line " << i << " x " << x;
    }
    // Bold italic: emboldened first, then sheared.
    Bitmap both(GlyphBitmap::Make(library, GreyBitmap(2, 10, px), true, true));
    ASSERT_TRUE(both);
    // Bold makes the 2 columns 3, and the shear of 10 rows gives ceil(3 + 2.6795) = 6.
    EXPECT_EQ(6u, FreeImage_GetWidth(both.get()));
}

}  // namespace
}  // namespace quillon::test
