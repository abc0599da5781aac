/*
 * Checks ImageUtil's blitting and copying on small bitmaps built in memory. Solid makes the inputs
 * and At reads 32-bit results back, hiding that FreeImage stores rows bottom-up. The bitmaps are
 * plain FreeImage handles, so each test unloads what it created.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/resources/ImageUtil.h"

using namespace quillon;

namespace {
// An 8-bit bitmap takes only the low byte of argb as its pixel value, and a 24-bit one drops the
// alpha. The caller must unload the result.
FIBITMAP* Solid(int w, int h, int bpp, uint32_t argb) {
    FIBITMAP* dib = FreeImage_Allocate(w, h, bpp);
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x) {
            if (bpp == 8) {
                row[x] = static_cast<BYTE>(argb);
            } else {
                BYTE* p = row + x * (bpp / 8);
                p[FI_RGBA_BLUE] = static_cast<BYTE>(argb);
                p[FI_RGBA_GREEN] = static_cast<BYTE>(argb >> 8);
                p[FI_RGBA_RED] = static_cast<BYTE>(argb >> 16);
                if (bpp == 32) p[FI_RGBA_ALPHA] = static_cast<BYTE>(argb >> 24);
            }
        }
    }
    return dib;
}

// Works for 32-bit bitmaps only, as it steps 4 bytes per pixel. With a height of 10, row 0 from
// the top is scanline 9.
uint32_t At(FIBITMAP* dib, int x, int yFromTop) {
    BYTE* p = FreeImage_GetScanLine(dib, FreeImage_GetHeight(dib) - 1 - yFromTop) + x * 4;
    return uint32_t(p[FI_RGBA_ALPHA]) << 24 | uint32_t(p[FI_RGBA_RED]) << 16 | uint32_t(p[FI_RGBA_GREEN]) << 8 |
           p[FI_RGBA_BLUE];
}
}  // namespace

TEST(ImageUtilTest, BlitBlendsAndClips) {
    // The target is 4x10 and the source 12x2, so pixel (3,9) lies below the source and must keep
    // its colour. The result tells whether the areas overlap, not whether a pixel changed: a fully
    // transparent source still returns true. Alpha is blended like the colours, so 0x80 over 0
    // gives 128 * 128 / 255 = 64 (0x40), and red becomes 0x80.
    struct Case {
        uint32_t target, source;
        int x, y;
        bool drawn;
        uint32_t at00, at39;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0, 0, true, 0xFFFFFFFF, 0xFF000000},   // opaque replaces
        {0xFF000000, 0x00FFFFFF, 0, 0, true, 0xFF000000, 0xFF000000},   // transparent leaves
        {0x00000000, 0x80FF0000, 0, 0, true, 0x40800000, 0x00000000},   // alpha 128 over 0 gives 64
        {0xFF102030, 0xFFFFFFFF, -10, 0, true, 0xFFFFFFFF, 0xFF102030},  // clipped on the left
        {0xFF102030, 0xFFFFFFFF, 4, 0, false, 0xFF102030, 0xFF102030},   // wholly outside
        {0xFF102030, 0xFFFFFFFF, -12, 0, false, 0xFF102030, 0xFF102030},
        {0xFF102030, 0xFFFFFFFF, 0, 10, false, 0xFF102030, 0xFF102030},
    };
    for (const Case& c : cases) {
        FIBITMAP* target = Solid(4, 10, 32, c.target);
        FIBITMAP* source = Solid(12, 2, 32, c.source);
        EXPECT_EQ(ImageUtil::BlitBitmap(target, source, c.x, c.y), c.drawn) << c.x << "," << c.y;
        EXPECT_EQ(At(target, 0, 0), c.at00) << c.x << "," << c.y;
        EXPECT_EQ(At(target, 3, 9), c.at39) << c.x << "," << c.y;
        FreeImage_Unload(target);
        FreeImage_Unload(source);
    }
}

TEST(ImageUtilTest, BlitSourceColumnsFromTheClippedEdge) {
    FIBITMAP* target = Solid(4, 1, 32, 0xFF000000);
    FIBITMAP* source = Solid(12, 1, 32, 0xFF000000);
    BYTE* row = FreeImage_GetScanLine(source, 0);
    // Each source column carries its own number in blue. Drawn at x = -10, columns 10 and 11 land
    // on target columns 0 and 1, and column 2 is left untouched.
    for (int x = 0; x < 12; ++x) row[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(x);
    ASSERT_TRUE(ImageUtil::BlitBitmap(target, source, -10, 0));
    EXPECT_EQ(At(target, 0, 0) & 0xFF, 10u);
    EXPECT_EQ(At(target, 1, 0) & 0xFF, 11u);
    EXPECT_EQ(At(target, 2, 0), 0xFF000000u);
    FreeImage_Unload(target);
    FreeImage_Unload(source);
}

// Both bitmaps must have the same depth, and only 8 and 32 bits are drawn here. In 8 bits a zero
// source byte leaves the target's 5 in place.
TEST(ImageUtilTest, BlitDepthRules) {
    FIBITMAP* t8 = Solid(2, 1, 8, 5);
    FIBITMAP* s8 = Solid(2, 1, 8, 0);
    FreeImage_GetScanLine(s8, 0)[1] = 9;
    EXPECT_TRUE(ImageUtil::BlitBitmap(t8, s8, 0, 0));
    EXPECT_EQ(FreeImage_GetScanLine(t8, 0)[0], 5);  // 0 is transparent
    EXPECT_EQ(FreeImage_GetScanLine(t8, 0)[1], 9);
    FIBITMAP* t32 = Solid(2, 1, 32, 0);
    FIBITMAP* t24 = Solid(2, 1, 24, 0);
    EXPECT_FALSE(ImageUtil::BlitBitmap(t32, s8, 0, 0));  // depths differ
    FIBITMAP* s24 = Solid(1, 1, 24, 0xFFFFFF);
    EXPECT_FALSE(ImageUtil::BlitBitmap(t24, s24, 0, 0));  // 24 bits is not drawn
    EXPECT_FALSE(ImageUtil::BlitBitmap(nullptr, s8, 0, 0));
    for (FIBITMAP* b : {t8, s8, t32, t24, s24}) FreeImage_Unload(b);
}

TEST(ImageUtilTest, CopyBitmapToBufferRowsTopFirst) {
    FIBITMAP* b32 = Solid(2, 2, 32, 0x11223344);
    FreeImage_GetScanLine(b32, 1)[FI_RGBA_BLUE] = 0x99;  // top-left pixel (rows are bottom-up)
    std::vector<uint32_t> buf(2 * 3, 0xEEEEEEEE);        // pitch of 3 pixels
    // The pitch is in bytes: 12 bytes make 3 pixels, so the second row starts at buf[3] and buf[2]
    // is padding.
    ASSERT_TRUE(ImageUtil::CopyBitmapToBuffer(buf.data(), b32, 12, buf.size() * 4));
    EXPECT_EQ(buf[0], 0x11223399u);
    EXPECT_EQ(buf[1], 0x11223344u);
    EXPECT_EQ(buf[2], 0xEEEEEEEEu);  // beyond the row stays
    EXPECT_EQ(buf[3], 0x11223344u);

    FIBITMAP* b24 = Solid(1, 1, 24, 0x00ABCDEF);
    uint32_t px = 0x7F000000;
    ASSERT_TRUE(ImageUtil::CopyBitmapToBuffer(&px, b24, 4, 4));
    EXPECT_EQ(px, 0x7FABCDEFu);  // the fourth byte is left as it was

    FIBITMAP* b8 = Solid(1, 1, 8, 1);
    // Refused inputs: an 8-bit source, a zero pitch, a null buffer, a null bitmap and a buffer one
    // byte too small.
    EXPECT_FALSE(ImageUtil::CopyBitmapToBuffer(&px, b8, 4, 4));
    EXPECT_FALSE(ImageUtil::CopyBitmapToBuffer(&px, b24, 0, 4));
    EXPECT_FALSE(ImageUtil::CopyBitmapToBuffer(nullptr, b24, 4, 4));
    EXPECT_FALSE(ImageUtil::CopyBitmapToBuffer(&px, nullptr, 4, 4));
    EXPECT_FALSE(ImageUtil::CopyBitmapToBuffer(&px, b24, 4, 3));  // not room for one pixel
    for (FIBITMAP* b : {b32, b24, b8}) FreeImage_Unload(b);
}
