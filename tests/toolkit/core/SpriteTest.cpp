// Sprite drawing (scale, rotation about the bottom edge's middle, the render flag) and the
// composition of skin pieces into control-sized bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/ErrorTrap.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit::test {
namespace {

class SpriteTest : public ToolkitFixture {
protected:
    // A w x h texture in opaque red. The bitmap can be unloaded at once because the texture has
    // its own copy of the pixels. The size reported back is dropped, as these sprites are far
    // below the texture limit.
    TextureRef Red(int w, int h) {
        FIBITMAP* b = SolidBitmap(w, h, 0xFFFF0000u);
        int32_t tw, th;
        TextureRef t = BitmapToTexture(b, &tw, &th);
        FreeImage_Unload(b);
        return t;
    }
};

TEST_F(SpriteTest, RotationTurnsAboutTheMiddleOfTheBottomEdge) {
    TextureRef t = Red(4, 2);
    ClearBackBuffer(0);
    // Without rotation the sprite would cover x 100..104, y 100..102. The pivot is the middle of
    // its bottom edge, x = 100 + 4 / 2 and y = 100 + 2.
    DrawSprite(t.get(), 0, 0, 4, 2, 100, 100, 1, 1, 90);
    // Turned clockwise about (102, 102) the picture covers x 102..104, y 100..104.
    EXPECT_EQ(Pixel(103, 103), 0xFF0000u);
    EXPECT_EQ(Pixel(102, 100), 0xFF0000u);
    // This pixel and the next lie inside the unrotated rectangle but outside the turned one, so
    // they would be red if the angle were ignored.
    EXPECT_EQ(Pixel(100, 100), 0u);
    EXPECT_EQ(Pixel(101, 101), 0u);
}

TEST_F(SpriteTest, TheRenderFlagAndAlwaysDraw) {
    TextureRef t = Red(4, 4);
    ClearBackBuffer(0);
    // With the flag off both functions draw nothing, unless DrawSprite gets kTrue as its last
    // argument. The calls use separate places (x = 10, 30 and 50), so one result can't hide
    // another.
    init.SetUIRenderFlag(kFalse);
    DrawSprite(t.get(), 0, 0, 4, 4, 10, 10);
    EXPECT_EQ(Pixel(11, 11), 0u);
    DrawSpriteEx(t.get(), 0, 0, 4, 4, 30, 10, {0, 0}, 1, 1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(31, 11), 0u);
    DrawSprite(t.get(), 0, 0, 4, 4, 50, 10, 1, 1, 0, 0xFFFFFFFFu, kTrue);
    EXPECT_EQ(Pixel(51, 11), 0xFF0000u);
    init.SetUIRenderFlag(kTrue);
    // The same call as before at the same place now draws, so it was the flag that held it back.
    DrawSpriteEx(t.get(), 0, 0, 4, 4, 30, 10, {0, 0}, 1, 1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(31, 11), 0xFF0000u);
    DrawSprite(t.get(), 0, 0, 0, 4, 70, 10);  // empty source: nothing
    EXPECT_EQ(Pixel(70, 11), 0u);
}

TEST_F(SpriteTest, TheUiScaleWidensTheSpriteButNotItsPosition) {
    TextureRef t = Red(4, 2);
    ClearBackBuffer(0);
    init.SetUIScale(2, 1);
    // The scale doubles the width from 4 to 8 but leaves the position alone: the sprite fills x
    // 50..57 and not 100 onwards. The fraction in 50.4 doesn't move it by a pixel. The vertical
    // scale is 1, so the height stays 2.
    DrawSprite(t.get(), 0, 0, 4, 2, 50.4f, 60);
    EXPECT_EQ(Pixel(50, 60), 0xFF0000u);
    EXPECT_EQ(Pixel(57, 61), 0xFF0000u);
    EXPECT_EQ(Pixel(58, 60), 0u);
    EXPECT_EQ(Pixel(49, 60), 0u);
}

// A picture past the device's texture size (a tip or a list row of a few hundred characters laid
// out as one line) becomes a texture of its top-left part that the device holds: the copy is
// never asked for more than the locked level holds, and the clipping is reported.
TEST_F(SpriteTest, APicturePastTheTextureLimitKeepsItsTopLeftPartAndIsReported) {
    std::vector<std::string> reports;
    // The sink keeps just the procedure name of a report, which is enough to tell who reported and
    // how often.
    platform::sys::SetTrapSink([&](const std::string& procedure, const std::string&, int, const std::string&) {
        reports.push_back(procedure);
    });
    struct Case {
        int w, h;      // the picture
        int tw, th;    // the texture made
        bool clipped;
    };
    // The limit here is 4096 on either side, and a side of exactly 4096 still fits whole: the last
    // case must neither clip nor report.
    const Case cases[] = {{24, 4288, 24, 4096, true}, {4100, 3, 4096, 3, true}, {24, 4096, 24, 4096, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        FIBITMAP* b = SolidBitmap(c.w, c.h, 0xFF000000u);
        // Numbering the rows in column 0 lets the check below tell which row ended up last. A
        // texture made from the bottom part of the picture would have the right size but the wrong
        // number.
        for (int y = 0; y < c.h; ++y) SetBitmapPixel(b, 0, y, 0xFF000000u | static_cast<uint32_t>(y));  // rows numbered
        // The counter and the reports run on across calls, so they are cleared for every case.
        Glyphs().oversizedCopies = 0;
        reports.clear();
        int32_t tw = 0, th = 0;
        TextureRef t = BitmapToTexture(b, &tw, &th);
        FreeImage_Unload(b);
        ASSERT_TRUE(t);
        EXPECT_EQ(Glyphs().oversizedCopies, 0);
        EXPECT_EQ(tw, c.tw);
        EXPECT_EQ(th, c.th);
        // Exactly one report when the picture was clipped, none otherwise.
        EXPECT_EQ(reports, c.clipped ? std::vector<std::string>{"BitmapToTexture"} : std::vector<std::string>{});
        TexturePixels pixels;
        ASSERT_TRUE(ReadTexturePixels(t.get(), th, pixels));
        uint32_t last = 0;
        // Rows lie pitch bytes apart, which may be more than the width times 4, so the offset uses
        // the pitch. The four bytes read are column 0 of the last row: for 24 x 4288 that is row
        // 4095, value 0xFF000FFF.
        std::memcpy(&last, pixels.bytes.data() + static_cast<size_t>(th - 1) * pixels.pitch, 4);
        EXPECT_EQ(last, 0xFF000000u | static_cast<uint32_t>(th - 1));  // the picture's row th - 1
    }
    // The sink holds a reference to the local list of reports, which ends with this test.
    platform::sys::SetTrapSink(nullptr);
}

// An element whose slot k holds a bitmap w x h in colour c, with its first column in `mark`.
void SetPiece(SkinElement& e, int k, int w, int h, uint32_t c, uint32_t mark) {
    // The marked first column shows where a tile starts once it is repeated. Passing the same
    // colour twice gives a plain piece.
    FIBITMAP* b = ToolkitFixture::SolidBitmap(w, h, c);
    for (int y = 0; y < h; ++y) ToolkitFixture::SetBitmapPixel(b, 0, y, mark);
    // The element takes ownership of the bitmap, so callers don't unload it. The sizes are stored
    // beside it because the composition reads them from the element and not from the bitmap.
    e.pieces[k].reset(b);
    e.widths[k] = static_cast<int16_t>(w);
    e.heights[k] = static_cast<int16_t>(h);
}
uint8_t Red8(uint32_t argb) { return (argb >> 16) & 0xFF; }
uint8_t Green8(uint32_t argb) { return (argb >> 8) & 0xFF; }

TEST_F(SpriteTest, AFrameOfPieceZeroAloneIsThatPieceAtItsOwnSize) {
    SkinElement e;
    SetPiece(e, 0, 7, 5, 0xFF102030u, 0xFF102030u);
    // Slot 1, the top edge, is empty, so the requested 200 x 100 is ignored and a copy of piece 0
    // comes back. The caller unloads that copy; the element still owns the piece.
    FIBITMAP* out = ComposeFrameBitmap(e, 200, 100);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(out), 7u);
    EXPECT_EQ(FreeImage_GetHeight(out), 5u);
    FreeImage_Unload(out);
}

TEST_F(SpriteTest, TopEdgeTilesEndFlushWithTheRightEdge) {
    SkinElement e;
    SetPiece(e, 1, 30, 8, 0xFF00FF00u, 0xFFFF0000u);  // top edge, first column red
    FIBITMAP* out = ComposeFrameBitmap(e, 100, 40);
    ASSERT_NE(out, nullptr);
    // Three whole tiles start at 0, 30 and 60. The last would end at 90, so one more is laid at
    // 100 - 30 = 70, over part of the third. The red columns mark these four starts.
    for (int x : {0, 30, 60, 70}) EXPECT_GT(Red8(BitmapPixel(out, x, 3)), 200) << x;
    // Columns just before a start, and the last column of the frame, have to be green. The loose
    // bounds leave room for the rounding of the blend.
    for (int x : {29, 59, 69, 89, 99}) EXPECT_LT(Red8(BitmapPixel(out, x, 3)), 50) << x;
    // Alpha 255 blending onto the fresh bitmap: a byte s becomes s * 255 / 256.
    EXPECT_EQ(Green8(BitmapPixel(out, 10, 3)), 254);
    FreeImage_Unload(out);
}

TEST_F(SpriteTest, ABarIsItsMiddleTiledBetweenItsEnds) {
    SkinElement e;
    SetPiece(e, 0, 4, 6, 0xFFFF0000u, 0xFFFF0000u);
    SetPiece(e, 1, 8, 6, 0xFF00FF00u, 0xFF00FF00u);
    SetPiece(e, 2, 4, 6, 0xFF0000FFu, 0xFF0000FFu);
    // The ends take 4 pixels each, leaving 22 for a middle tile of 8, which doesn't divide evenly.
    // Pixel 29 must still be blue, so the right end may not be covered by a tile.
    FIBITMAP* out = ComposeBarBitmap(e, 30);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(out), 30u);
    EXPECT_EQ(FreeImage_GetHeight(out), 6u);
    EXPECT_GT(Red8(BitmapPixel(out, 1, 1)), 200);
    EXPECT_GT(Green8(BitmapPixel(out, 15, 1)), 200);
    EXPECT_GT(BitmapPixel(out, 29, 1) & 0xFF, 200u);
    FreeImage_Unload(out);
}

TEST_F(SpriteTest, NineGridSizeRules) {
    FIBITMAP* src = SolidBitmap(30, 30, 0xFF808080u);
    // The sizes go in as wishes and come back as the size really made. A 30 x 30 source has thirds
    // of 10; a wish of 15 x 15 becomes 30 wide but 20 high, so the two directions follow different
    // rules.
    int32_t w = 15, h = 15;
    FIBITMAP* out = TileNineGrid(src, &w, &h);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(FreeImage_GetWidth(out), 30u);
    EXPECT_EQ(FreeImage_GetHeight(out), 20u);
    FreeImage_Unload(out);
    // A width of zero, like a missing source, gives no bitmap.
    int32_t zero = 0;
    EXPECT_EQ(TileNineGrid(src, &zero, &h), nullptr);
    EXPECT_EQ(TileNineGrid(nullptr, &w, &h), nullptr);
    FreeImage_Unload(src);
}

TEST_F(SpriteTest, NineGridKeepsTheElevenPixelStripsOfA31SquareFlush) {
    FIBITMAP* src = SolidBitmap(31, 31, 0xFF808080u);
    // 31 / 3 is 10 with 1 left over. Three strips of 10 would end at column 29 and lose column 30,
    // so the coloured outermost column and row reveal whether the last strips take in the extra
    // pixel.
    for (int i = 0; i < 31; ++i) {
        SetBitmapPixel(src, 30, i, 0xFFFF0000u);  // right column red
        SetBitmapPixel(src, i, 30, 0xFF0000FFu);  // bottom row blue
    }
    int32_t w = 50, h = 47;
    FIBITMAP* out = TileNineGrid(src, &w, &h);
    ASSERT_NE(out, nullptr);
    // The samples stay away from the bottom right corner, where the blue row was written over the
    // red column.
    for (int y : {0, 20, 35}) EXPECT_EQ(BitmapPixel(out, 49, y), 0xFFFF0000u) << y;
    for (int x : {0, 20, 35}) EXPECT_EQ(BitmapPixel(out, x, 46), 0xFF0000FFu) << x;
    EXPECT_EQ(BitmapPixel(out, 25, 25), 0xFF808080u);
    FreeImage_Unload(out);
    FreeImage_Unload(src);
    FIBITMAP* tiny = SolidBitmap(2, 2, 0xFF000000u);
    w = h = 10;
    EXPECT_EQ(TileNineGrid(tiny, &w, &h), nullptr);  // thirds of nothing: no bitmap, no division by zero
    FreeImage_Unload(tiny);
}

// The frame composition written the plain way: every tile through FreeImage_Paste with alpha
// 255, and below each centre column the bottom tile again for every row.
FIBITMAP* ReferenceFrame(const SkinElement& e, int32_t W, int32_t H) {
    // Slots are numbered row by row: 0, 2, 6 and 8 are the corners, 1, 3, 5 and 7 the top, left,
    // right and bottom edges, 4 the centre.
    auto P = [&](int k) { return e.pieces[k].get(); };
    auto w = [&](int k) { return static_cast<int32_t>(e.widths[k]); };
    auto h = [&](int k) { return static_cast<int32_t>(e.heights[k]); };
    // FreeImage_Paste refuses a piece that doesn't fit wholly inside the target and leaves the
    // target unchanged. The loops below rely on this: some of their tiles run past the right or
    // bottom edge and simply drop out.
    auto paste = [](FIBITMAP* out, FIBITMAP* piece, int32_t x, int32_t y) {
        if (piece) FreeImage_Paste(out, piece, x, y, 255);
    };
    // Decided before the size is looked at, so a lone piece 0 gives a bitmap even for an empty
    // frame.
    if (!P(1) && P(0)) return FreeImage_Clone(P(0));
    if (W <= 0 || H <= 0) return nullptr;
    FIBITMAP* out = FreeImage_Allocate(W, H, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (P(4) && w(4) > 0 && h(4) > 0)
        for (int32_t i = 1; i <= W / w(4); ++i)
            for (int32_t j = 1; j <= H / h(4); ++j) {
                // Tiles start inside the left and top edges, while their number comes from the
                // full frame. With H = 30, h(1) = 3 and h(4) = 7 there are four rows, at 3, 10, 17
                // and 24; the last would end at 31 and is refused. The flush tile at 23 fills the
                // rest.
                const int32_t cx = w(3) + (i - 1) * w(4), cy = h(1) + (j - 1) * h(4);
                paste(out, P(4), cx, cy);
                if (i == 1 && W % w(4) != 0) paste(out, P(4), W - w(4), cy);
                if (H % h(4) != 0) paste(out, P(4), cx, H - h(4));
            }
    if (P(1) && w(1) > 0) {
        // The top edge runs from x = 0 beneath the corners, which are pasted last. A flush tile
        // closes any remainder.
        for (int32_t k = 0; k < W / w(1); ++k) paste(out, P(1), k * w(1), 0);
        if (W % w(1) != 0) paste(out, P(1), W - w(1), 0);
    }
    if (P(3) && h(3) > 0) {
        // Starts below the top edge. With H = 67 and tiles of 7 the ninth would reach from 63 to
        // 70 and is refused, so the flush tile at 60 has to cover the end.
        for (int32_t k = 0; k < H / h(3); ++k) paste(out, P(3), 0, h(1) + k * h(3));
        if (H % h(3) != 0) paste(out, P(3), 0, H - h(3));
    }
    if (P(5) && h(5) > 0) {
        for (int32_t k = 0; k < H / h(5); ++k) paste(out, P(5), W - w(5), h(1) + k * h(5));
        if (H % h(5) != 0) paste(out, P(5), W - w(5), H - h(5));
    }
    if (P(7) && w(7) > 0) {
        for (int32_t k = 0; k < W / w(7); ++k) paste(out, P(7), w(3) + k * w(7), H - h(7));
        if (W % w(7) != 0) paste(out, P(7), W - w(7), H - h(7));
    }
    // Corners come last so that they lie over the edges. The order shows in the bytes too, since a
    // paste with alpha 255 leaves 1/256 of what is underneath. In a frame of 8 x 8 with corners of
    // 8 all four land at (0, 0) and piece 8 ends on top.
    paste(out, P(0), 0, 0);
    paste(out, P(2), W - w(2), 0);
    paste(out, P(6), 0, H - h(6));
    paste(out, P(8), W - w(8), H - h(8));
    return out;
}

// A piece of w x h with bytes of every value (alpha too), from a fixed seed.
FIBITMAP* NoisePiece(int w, int h, uint32_t seed, unsigned bpp) {
    FIBITMAP* b = FreeImage_Allocate(w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(b, y);
        for (int x = 0; x < w * 4; ++x) {
            // Unsigned overflow wraps by definition, so a seed gives the same bytes on every run.
            // The high byte is used because the low bits of such a generator repeat after short
            // periods.
            seed = seed * 1664525u + 1013904223u;
            row[x] = static_cast<BYTE>(seed >> 24);
        }
    }
    if (bpp == 32) return b;
    // The conversion returns a new bitmap without alpha, so the 32-bit one is unloaded here.
    FIBITMAP* other = FreeImage_ConvertTo24Bits(b);
    FreeImage_Unload(b);
    return other;
}

TEST_F(SpriteTest, FrameCompositionMatchesThePlainTileByTilePaste) {
    struct Case {
        const char* name;
        int32_t width, height;
        int corner, edge, centreW, centreH;  // piece sizes: corners and edges square
        int skinCentreW = 0;                 // the skin's width of the centre, when not the piece's
        unsigned edgeBpp = 32;
    };
    // Chosen for the places where tiling is decided. For 20 x 11 no piece fits, not even the
    // corners of 12, and the frame stays as allocated. With a skin width of 4 for a centre piece 6
    // wide, neighbouring tiles overlap by 2 pixels.
    const Case cases[] = {
        {"window of 8-pixel tiles", 800, 600, 8, 8, 8, 8},
        {"sizes no multiple of the tiles", 101, 67, 6, 7, 3, 5},
        {"centre rows meeting the bottom tile", 41, 30, 3, 3, 5, 7},
        {"tiles larger than the frame", 20, 11, 12, 25, 30, 40},
        {"frame of one tile", 8, 8, 8, 8, 8, 8},
        {"skin narrower than the centre piece", 53, 29, 4, 5, 6, 4, 4},
        {"24-bit edges", 37, 23, 5, 4, 3, 3, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinElement e;
        for (int k = 0; k < 9; ++k) {
            const bool corner = k == 0 || k == 2 || k == 6 || k == 8;
            const int pw = k == 4 ? c.centreW : corner ? c.corner : c.edge;
            const int ph = k == 4 ? c.centreH : corner ? c.corner : c.edge;
            // Every slot has its own seed, so two pieces swapped by mistake would change the
            // result. The bit depth of the case applies to the edges alone.
            e.pieces[k].reset(NoisePiece(pw, ph, 38u + static_cast<uint32_t>(k), corner || k == 4 ? 32 : c.edgeBpp));
            // Just the stored width differs from the piece; 0 means that both agree.
            e.widths[k] = static_cast<int16_t>(k == 4 && c.skinCentreW ? c.skinCentreW : pw);
            e.heights[k] = static_cast<int16_t>(ph);
        }
        FIBITMAP* want = ReferenceFrame(e, c.width, c.height);
        FIBITMAP* got = ComposeFrameBitmap(e, c.width, c.height);
        ASSERT_NE(want, nullptr);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(FreeImage_GetWidth(got), FreeImage_GetWidth(want));
        ASSERT_EQ(FreeImage_GetHeight(got), FreeImage_GetHeight(want));
        // The comparison below takes 4 bytes per pixel, alpha included, so the depth has to be
        // settled first.
        ASSERT_EQ(FreeImage_GetBPP(got), 32u);
        int differing = 0;
        // Counts differing rows, so a mismatch gives one failure with a number instead of one for
        // every row.
        for (int y = 0; y < c.height; ++y)
            differing += std::memcmp(FreeImage_GetScanLine(got, y), FreeImage_GetScanLine(want, y),
                                     static_cast<size_t>(c.width) * 4) != 0;
        EXPECT_EQ(differing, 0);
        FreeImage_Unload(want);
        FreeImage_Unload(got);
    }
}

}  // namespace
}  // namespace toolkit::test
