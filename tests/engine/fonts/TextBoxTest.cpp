// Text boxes: fill, border, cut corners, underline; the outline passes.
#include <FreeImage.h>

#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

// o is fully transparent black, the value expected outside the frame. U is an opaque colour chosen
// for the test, so the underline can be told from border and fill.
constexpr uint32_t B = FontManager::BOX_BORDER, F = FontManager::BOX_BACKGROUND, U = 0xFF123456, o = 0;

TEST(TextBox, FrameWithCutCorners) {
    Bitmap box(FontManager::MakeTextBox(10, 8, false, F, B, U));
    ASSERT_TRUE(box);
    ASSERT_EQ(32u, FreeImage_GetBPP(box.get()));
    // Border starts at column 3 in row 0, column 2 in row 1 and column 1 in row 2, so each corner
    // loses a three-step diagonal. The table reads the same upside down, so it cannot reveal a
    // flipped bitmap; the underline test below does that.
    const uint32_t expect[8][10] = {
        {o, o, o, B, B, B, B, o, o, o},  //
        {o, o, B, F, F, F, F, B, o, o},  //
        {o, B, F, F, F, F, F, F, B, o},  //
        {B, F, F, F, F, F, F, F, F, B},  //
        {B, F, F, F, F, F, F, F, F, B},  //
        {o, B, F, F, F, F, F, F, B, o},  //
        {o, o, B, F, F, F, F, B, o, o},  //
        {o, o, o, B, B, B, B, o, o, o},
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(expect[y][x], PixelAt(box.get(), x, y)) << x << "," << y;
}

TEST(TextBox, UnderlineInsetsTheFill) {
    Bitmap box(FontManager::MakeTextBox(12, 8, true, F, B, U));
    ASSERT_TRUE(box);
    // Scan line 1 from the bottom carries the underline from column 4 to width - 5.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(x >= 4 && x <= 7 ? U : (x == 2 || x == 9 ? B : (x < 2 || x > 9 ? o : F)),
                                           PixelAt(box.get(), x, 6)) << x;
    EXPECT_EQ(F, PixelAt(box.get(), 5, 3));
}

// At 6 x 6 the corners are not cut: opposite corner pixels carry the border and (1, 1) is already
// fill. A zero width gives a null bitmap.
TEST(TextBox, SmallBoxesKeepTheirCorners) {
    Bitmap box(FontManager::MakeTextBox(6, 6, false, F, B, U));
    ASSERT_TRUE(box);
    EXPECT_EQ(B, PixelAt(box.get(), 0, 0));
    EXPECT_EQ(B, PixelAt(box.get(), 5, 5));
    EXPECT_EQ(F, PixelAt(box.get(), 1, 1));
    EXPECT_EQ(nullptr, FontManager::MakeTextBox(0, 5, false, F, B, U));
}

TEST(TextBox, ClearBoxShowsOnlyTheUnderline) {
    Bitmap box(FontManager::MakeClearTextBox(12, 8, true, U));
    ASSERT_TRUE(box);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t p = PixelAt(box.get(), x, y);
            if (y == 6 && x >= 4 && x <= 7)
                EXPECT_EQ(U, p);
            else
                EXPECT_EQ(0u, p >> 24) << x << "," << y;
        }
    // The loop above wants alpha 0 here too, so both checks hold only while CLEAR_BOX_BORDER is
    // itself a transparent colour. Pixel (0, 0) also shows that this box keeps its corner.
    EXPECT_EQ(FontManager::CLEAR_BOX_BORDER, PixelAt(box.get(), 0, 0));
    EXPECT_EQ(FontManager::CLEAR_BOX_BORDER, PixelAt(box.get(), 0, 4));
}

TEST(Outline, OnePixelRingAroundASquare) {
    // A 3 x 3 square of full coverage in the middle of a 7 x 7 white bitmap.
    FIBITMAP* raw = FreeImage_Allocate(7, 7, 32);
    // The Bitmap owns the allocation; raw stays only for writing the scan lines.
    Bitmap bmp(raw);
    Bitmap cov(FreeImage_Allocate(7, 7, 8));
    for (int y = 0; y < 7; ++y) {
        uint32_t* line = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(raw, y));
        uint8_t* c = FreeImage_GetScanLine(cov.get(), y);
        for (int x = 0; x < 7; ++x) {
            bool in = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            c[x] = in ? 255 : 0;
            line[x] = in ? 0xFFFFFFFF : 0x00FFFFFF;
        }
    }
    FontManager::DrawOutline(bmp.get(), cov.get(), 0xFF0000FF);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            uint32_t p = PixelAt(bmp.get(), x, y);
            bool in = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            // The ring is the 5 x 5 block less the 3 x 3 square, 16 pixels, diagonal neighbours
            // included.
            bool ring = x >= 1 && x <= 5 && y >= 1 && y <= 5 && !in;
            if (in)
                EXPECT_EQ(0xFFFFFFFFu, p) << x << "," << y;
            else if (ring)
                EXPECT_EQ(0xFF0000FFu, p) << x << "," << y;
            else
                EXPECT_EQ(0u, p >> 24) << x << "," << y;
        }
}

}  // namespace
}  // namespace quillon::test
