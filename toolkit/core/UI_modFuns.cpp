/*
 * Places textures on screen through the shared sprite and builds control-sized bitmaps in memory
 * from skin pieces. DrawSprite and DrawSpriteEx filter out what must not be drawn and hand the
 * rest to Draw, which applies the UI scale. ComposeFrameBitmap promotes its pieces to 32 bits once
 * and pastes rows directly, while the bar and nine-grid routines go through Paste, which converts
 * a piece on each call if it needs to. The composed bitmaps are new and belong to the caller. The
 * resource table, the sprite, the render flag and the texture byte count live in the state that
 * UI() returns.
 */
#include "toolkit/core/UI_modFuns.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/StringOps.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsGetImg.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) { return static_cast<int32_t>(platform::text::RoundHalfEven(v)); }

// Expects a texture and ui.Sprite that the caller has already checked. The UI scale multiplies the
// scaling only; x, y and the centre are passed on without it, so callers give the position in
// final pixels.
void Draw(gfx::ITexture* texture, float srcX, float srcY, float srcWidth, float srcHeight, float x, float y,
          gfx::Vector2 centre, float scaleX, float scaleY, float rotation, uint32_t colour) {
    auto& ui = UI();
    // The two corners are rounded, not the size, so a fractional start can change the extent: srcX
    // 0.5 with width 1 gives 0 to 2, two pixels.
    const gfx::Rect source{Round(srcX), Round(srcY), Round(srcX + srcWidth), Round(srcY + srcHeight)};
    const gfx::Vector2 scaling{scaleX * ui.UIScaleX, scaleY * ui.UIScaleY};
    const gfx::Vector2 translation{static_cast<float>(Round(x)), static_cast<float>(Round(y))};
    const float radians = static_cast<float>(rotation * 3.1415926 / 180);
    ui.Sprite->Draw(texture, &source, &scaling, &centre, radians, &translation, colour);  // failures ignored
}

// Null for a size of zero or below. FreeImage hands out zeroed pixels, so whatever no piece covers
// stays fully transparent.
FIBITMAP* Allocate32(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    return FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
}

// The piece as a 32-bit bitmap ready for PasteRows: the piece itself, or a promoted copy kept in
// `keep`. Null for what FreeImage_Paste refuses onto a 32-bit bitmap wherever it is placed.
FIBITMAP* As32Bits(FIBITMAP* piece, BitmapPtr& keep) {
    if (!piece || !FreeImage_HasPixels(piece) || FreeImage_GetImageType(piece) != FIT_BITMAP) return nullptr;
    const unsigned bpp = FreeImage_GetBPP(piece);
    // Here `keep` stays empty and the result is the caller's own bitmap; in the converted case the
    // result lives only as long as `keep`.
    if (bpp == 32) return piece;
    if (bpp > 32) return nullptr;
    keep.reset(FreeImage_ConvertTo32Bits(piece));
    return keep.get();
}

// The rows of a 32-bit bitmap, addressed from the top.
struct Rows32 {
    // Points into the bitmap without owning it, so the bitmap must outlive this view.
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0, pitch = 0;
    explicit Rows32(FIBITMAP* b)
        : bits(FreeImage_GetBits(b)), width(static_cast<int32_t>(FreeImage_GetWidth(b))),
          height(static_cast<int32_t>(FreeImage_GetHeight(b))), pitch(static_cast<int32_t>(FreeImage_GetPitch(b))) {}
    // FreeImage stores the bottom row first: with height 10, Row(0) starts 9 pitches after `bits`.
    uint8_t* Row(int32_t y) const { return bits + static_cast<ptrdiff_t>(height - 1 - y) * pitch; }
};

// Alpha 255 over one row of bytes: s where d >= s, s - 1 where d < s.
void BlendOpaqueRow(uint8_t* d, const uint8_t* s, size_t n) {
    size_t c = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    // Loads and stores are the unaligned kind because a piece may start at any pixel of the target
    // row.
    for (; c + 16 <= n; c += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + c));
        const __m128i notBelow = _mm_cmpeq_epi8(_mm_max_epu8(dv, sv), dv);  // all ones where d >= s
        // notBelow is 255, that is -1, where d >= s, so subtracting it cancels the 1 taken off
        // before. With s = 200, d = 100 gives 199 and d = 200 gives 200. For s = 0 the byte wraps
        // to 255 and back to 0.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), _mm_sub_epi8(_mm_sub_epi8(sv, one), notBelow));
    }
#endif
    // Finishes the last bytes that do not fill 16, or the whole row where SSE2 is not available.
    for (; c < n; ++c) d[c] = static_cast<uint8_t>(s[c] - (d[c] < s[c] ? 1 : 0));
}

// What FreeImage_Paste does with two 32-bit bitmaps, without its per-byte library calls: nothing
// unless the piece lies wholly inside; alpha above 255 copies, else every byte becomes
// ((s - d) * alpha + d * 256) / 256, so that alpha 255 leaves s where d >= s and s - 1 below.
// Whether it pasted.
bool PasteRows(const Rows32& target, const Rows32& piece, int32_t left, int32_t top, int alpha) {
    // Nothing is clipped: a piece sticking out by one pixel is refused whole. For a piece larger
    // than the target the difference is negative, so no left or top can pass.
    if (left < 0 || top < 0 || left > target.width - piece.width || top > target.height - piece.height) return false;
    const size_t line = static_cast<size_t>(piece.width) * 4;
    for (int32_t r = 0; r < piece.height; ++r) {
        uint8_t* d = target.Row(top + r) + static_cast<size_t>(left) * 4;
        const uint8_t* s = piece.Row(r);
        if (alpha > 255) {
            std::memcpy(d, s, line);
        } else if (alpha == 255) {
            BlendOpaqueRow(d, s, line);
        } else {
            // The alpha byte is blended like the colours. With alpha 128, s = 200 over d = 100
            // gives (100 * 128 + 25600) / 256 = 150.
            for (size_t c = 0; c < line; ++c)
                d[c] = static_cast<uint8_t>(((s[c] - d[c]) * alpha + (d[c] << 8)) >> 8);
        }
    }
    return true;
}

// Refusals are silent: a null bitmap, a target that is not 32-bit, or a piece outside the target
// leaves the target as it was. `keep` has to live until PasteRows returns, as the rows may point
// into it.
void Paste(FIBITMAP* target, FIBITMAP* piece, int32_t left, int32_t top, int alpha) {
    if (!target || !piece || FreeImage_GetBPP(target) != 32) return;
    BitmapPtr keep;
    FIBITMAP* p = As32Bits(piece, keep);
    if (p) PasteRows(Rows32(target), Rows32(p), left, top, alpha);
}

// Rectangles that only touch do not overlap: a tile 10 wide at 0 and another at 10 share no pixel.
bool Overlap(int32_t ax, int32_t ay, const Rows32& a, int32_t bx, int32_t by, const Rows32& b) {
    return ax < bx + b.width && bx < ax + a.width && ay < by + b.height && by < ay + a.height;
}

FIBITMAP* Clone(FIBITMAP* piece) { return piece ? FreeImage_Clone(piece) : nullptr; }

}  // namespace

void DrawSprite(gfx::ITexture* texture, float srcX, float srcY, float srcWidth, float srcHeight, float x, float y,
                float scaleX, float scaleY, float rotation, uint32_t colour, int16_t alwaysDraw) {
    auto& ui = UI();
    if (srcWidth <= 0 || srcHeight <= 0 || !texture || !ui.Sprite) return;
    // Both values count as set only at -1, so with the render flag off an alwaysDraw of 1 still
    // draws nothing.
    if (ui.UIRenderFlag != -1 && alwaysDraw != -1) return;
    // The rotation centre is measured in source pixels: a 64 x 32 source turns about (32, 32).
    Draw(texture, srcX, srcY, srcWidth, srcHeight, x, y, gfx::Vector2{srcWidth / 2, srcHeight}, scaleX, scaleY,
         rotation, colour);
}

void DrawSpriteEx(gfx::ITexture* texture, float srcX, float srcY, float srcWidth, float srcHeight, float x, float y,
                  gfx::Vector2 centre, float scaleX, float scaleY, float rotation, uint32_t colour) {
    auto& ui = UI();
    if (srcWidth <= 0 || srcHeight <= 0 || !texture || !ui.Sprite || ui.UIRenderFlag != -1) return;
    Draw(texture, srcX, srcY, srcWidth, srcHeight, x, y, centre, scaleX, scaleY, rotation, colour);
}

// The pieces go on in a fixed order (centre, edges, corners), each blended with alpha 255 over
// what lies below, so where pieces overlap the order decides the bytes. A piece that does not lie
// wholly inside is left out, as are edge and centre tiles larger than the frame.
FIBITMAP* ComposeFrameBitmap(const SkinElement& e, int32_t W, int32_t H) {
    auto w = [&](int k) { return static_cast<int32_t>(e.widths[k]); };
    auto h = [&](int k) { return static_cast<int32_t>(e.heights[k]); };
    // The copy keeps the size and colour depth of piece 0; W and H play no part.
    if (!e.pieces[1] && e.pieces[0]) return Clone(e.pieces[0].get());
    FIBITMAP* out = Allocate32(W, H);
    if (!out) return nullptr;
    const Rows32 target(out);
    // Holds the converted pieces until the function ends, because the views in `piece` point into
    // them.
    std::array<BitmapPtr, 9> promoted;
    std::array<std::optional<Rows32>, 9> piece;
    for (int k = 0; k < 9; ++k)
        if (FIBITMAP* p = As32Bits(e.pieces[k].get(), promoted[k])) piece[k].emplace(p);
    // True only if the piece exists and was really pasted, which the overlap tests below depend
    // on.
    auto put = [&](int k, int32_t left, int32_t top) {
        return piece[k] && PasteRows(target, *piece[k], left, top, 255);
    };
    // Centre: columns from the left edge's width, rows from the top edge's height; where the
    // size is no multiple of the tile, one more column flush with the right side and, below each
    // column, one more tile flush with the bottom. Blending a tile again over its own result
    // changes nothing, so that bottom tile goes on again only when a later tile has covered it.
    if (piece[4] && w(4) > 0 && h(4) > 0) {
        const Rows32& tile = *piece[4];
        const bool extraColumn = W % w(4) != 0, extraRow = H % h(4) != 0;
        // With W = 100, a tile 30 wide and a left edge of 5, the columns start at 5, 35 and 65 and
        // the extra one at 70. With a left edge of 15 the third would end at 105 and is refused,
        // leaving the right side to the extra column.
        for (int32_t i = 1; i <= W / w(4); ++i) {
            const int32_t cx = w(3) + (i - 1) * w(4);
            bool bottomCurrent = false;
            for (int32_t j = 1; j <= H / h(4); ++j) {
                const int32_t cy = h(1) + (j - 1) * h(4);
                if (put(4, cx, cy) && Overlap(cx, cy, tile, cx, H - h(4), tile)) bottomCurrent = false;
                // The extra column is laid during the first pass only, so the later columns go
                // over it. It can also cover this column's bottom tile, hence the second overlap
                // test.
                if (i == 1 && extraColumn && put(4, W - w(4), cy) && Overlap(W - w(4), cy, tile, cx, H - h(4), tile))
                    bottomCurrent = false;
                // Skipping is exact because a second blend is stable: 200 over 100 gives 199, and
                // 200 over 199 gives 199 again.
                if (extraRow && !bottomCurrent) {
                    put(4, cx, H - h(4));
                    bottomCurrent = true;
                }
            }
        }
    }
    // With W = 100 and tiles 30 wide, they go at 0, 30 and 60, then one flush right at 70. If the
    // tile is wider than W, that last position is negative and PasteRows refuses it.
    if (piece[1] && w(1) > 0) {
        for (int32_t k = 0; k < W / w(1); ++k) put(1, k * w(1), 0);
        if (W % w(1) != 0) put(1, W - w(1), 0);
    }
    // The side tiles start below the top edge's height, so the last of the loop may run past the
    // bottom and be refused; the flush tile is placed from the bottom instead.
    if (piece[3] && h(3) > 0) {
        for (int32_t k = 0; k < H / h(3); ++k) put(3, 0, h(1) + k * h(3));
        if (H % h(3) != 0) put(3, 0, H - h(3));
    }
    if (piece[5] && h(5) > 0) {
        for (int32_t k = 0; k < H / h(5); ++k) put(5, W - w(5), h(1) + k * h(5));
        if (H % h(5) != 0) put(5, W - w(5), H - h(5));
    }
    if (piece[7] && w(7) > 0) {
        for (int32_t k = 0; k < W / w(7); ++k) put(7, w(3) + k * w(7), H - h(7));
        if (W % w(7) != 0) put(7, W - w(7), H - h(7));
    }
    // Corners go on last so that they cover the ends of the edges already laid.
    put(0, 0, 0);
    put(2, W - w(2), 0);
    put(6, 0, H - h(6));
    put(8, W - w(8), H - h(8));
    return out;
}

FIBITMAP* ComposeBarBitmap(const SkinElement& e, int32_t W) {
    FIBITMAP* p0 = e.pieces[0].get();
    FIBITMAP* p1 = e.pieces[1].get();
    if (!p1 && p0) return Clone(p0);
    // Piece 0 sets the bar's height, so a middle or right piece taller than that is left out by
    // PasteRows.
    FIBITMAP* out = Allocate32(W, e.heights[0]);
    if (!out) return nullptr;
    const int32_t w1 = e.widths[1];
    if (p1 && w1 > 0) {
        for (int32_t k = 0; k < W / w1; ++k) Paste(out, p1, k * w1, 0, 255);
        if (W % w1 != 0) Paste(out, p1, W - w1, 0, 255);
    }
    // The end pieces follow the middle, which was tiled over the whole width from 0, and blend
    // over its ends.
    Paste(out, p0, 0, 0, 255);
    Paste(out, e.pieces[2].get(), W - e.widths[2], 0, 255);
    return out;
}

FIBITMAP* TileNineGrid(FIBITMAP* bitmap, int32_t* width, int32_t* height) {
    if (!bitmap || *width == 0 || *height == 0) return nullptr;
    const int32_t sw = static_cast<int32_t>(FreeImage_GetWidth(bitmap));
    const int32_t sh = static_cast<int32_t>(FreeImage_GetHeight(bitmap));
    // Whole-number thirds; the remainder goes to the right corners and the bottom row. A source 32
    // wide gives b = 10 and right corners 12 wide.
    const int32_t b = sw / 3, c = sh / 3;
    if (b <= 0 || c <= 0) return nullptr;  // nothing to tile with
    if (*width < sw - b) *width = sw;
    if (*height < sh - c) *height = sh - c;
    const int32_t W = *width, H = *height;
    FIBITMAP* out = Allocate32(W, H);
    if (!out) return nullptr;
    BitmapPtr source(FreeImage_ConvertTo32Bits(bitmap));
    // Right and bottom are exclusive. Each cut is a bitmap of its own, freed when its block ends.
    auto cut = [&](int32_t l, int32_t t, int32_t r, int32_t btm) {
        return BitmapPtr(FreeImage_Copy(source.get(), l, t, r, btm));
    };
    auto CI = [](double v) { return Round(v); };
    // Counts are rounded, not cut off: with b = 10, W = 107 gives 8.7 and so 9 tiles, at 10 to 90.
    // The corners pasted later cover what runs into them.
    const int32_t across = CI(static_cast<double>(W - 2 * b) / b);
    const int32_t down = CI(static_cast<double>(H - 2 * c) / c);
    {
        BitmapPtr centre = cut(b, c, 2 * b, 2 * c);
        // This count may reach past the frame: W = 107 and b = 10 give 10 columns, and the one at
        // 100 would end at 110, so PasteRows drops it.
        const int32_t ci = CI(static_cast<double>(W - b) / b), cj = CI(static_cast<double>(H - c) / c);
        for (int32_t i = 1; i <= ci; ++i)
            for (int32_t j = 1; j <= cj; ++j) {
                // An alpha of 1000 is above 255 and makes PasteRows copy the bytes, transparency
                // included. Overlapping pieces therefore replace each other, and the last one
                // pasted wins.
                Paste(out, centre.get(), i * b, j * c, 1000);
                if ((W - 2 * b) % b != 0) Paste(out, centre.get(), W - 2 * b, j * c, 1000);
                if ((H - 2 * c) % c != 0) Paste(out, centre.get(), i * b, H - 2 * c, 1000);
            }
    }
    {
        BitmapPtr top = cut(b, 0, 2 * b, c);
        if ((W - 2 * b) % b != 0) Paste(out, top.get(), W - 2 * b, 0, 1000);
        for (int32_t i = 1; i <= across; ++i) Paste(out, top.get(), i * b, 0, 1000);
        BitmapPtr tl = cut(0, 0, b, c), tr = cut(2 * b, 0, sw, c);
        Paste(out, tl.get(), 0, 0, 1000);
        Paste(out, tr.get(), W - (sw - 2 * b), 0, 1000);
    }
    {
        // The right side piece is exactly b wide, measured from the source's right edge, while the
        // right corners also take the remainder.
        BitmapPtr left = cut(0, c, b, 2 * c), right = cut(sw - b, c, sw, 2 * c);
        if ((H - 2 * c) % c != 0) {
            Paste(out, left.get(), 0, H - 2 * c, 1000);
            Paste(out, right.get(), W - b, H - 2 * c, 1000);
        }
        for (int32_t i = 1; i <= down; ++i) {
            Paste(out, left.get(), 0, i * c, 1000);
            Paste(out, right.get(), W - b, i * c, 1000);
        }
    }
    {
        // The bottom row's height includes the remainder: sh = 32 gives c = 10 and bh = 12.
        const int32_t bh = sh - 2 * c;
        BitmapPtr bottom = cut(b, 2 * c, 2 * b, sh);
        if ((W - 2 * b) % b != 0) Paste(out, bottom.get(), W - 2 * b, H - bh, 1000);
        for (int32_t i = 1; i <= across; ++i) Paste(out, bottom.get(), i * b, H - bh, 1000);
        BitmapPtr bl = cut(0, 2 * c, b, sh), br = cut(2 * b, 2 * c, sw, sh);
        Paste(out, bl.get(), 0, H - bh, 1000);
        Paste(out, br.get(), W - (sw - 2 * b), H - bh, 1000);
    }
    return out;
}

// Fills an entry only while it has no texture; a failed read leaves the entry unchanged, so a
// later call tries again.
void ReloadResTexture(int32_t key) {
    auto& ui = UI();
    if (key < 0) {
        ReportIgnored("ReloadResTexture", "UI_modFuns", 9, "resource key below 0");
        return;
    }
    // The cast keeps the comparison signed: an empty table gives -1, and a key of 0 or more
    // returns here before the table is indexed.
    if (key > static_cast<int32_t>(ui.ResTable.size()) - 1 || ui.ResTable[key].Texture) return;
    int32_t w = 0, h = 0, tx = 0, ty = 0;
    TextureRef texture = PackReader().GetImgData_Ex(key, &w, &h, &tx, &ty);
    if (!texture) return;
    TextureInfo& entry = ui.ResTable[key];
    entry.Texture = texture;
    entry.width = w;
    entry.height = h;
    // Textures loaded while logging is off are not counted.
    if (ui.UILogOn) AddTextureBytes(texture.get());
}

// Counts the size of level 0 only; smaller mip levels are not included.
void AddTextureBytes(gfx::ITexture* texture) {
    if (!texture) return;
    gfx::SurfaceDesc desc;
    if (!gfx::Failed(texture->GetLevelDesc(0, &desc))) UI().TextureBytes += desc.size;
}

// Takes off the level 0 size that AddTextureBytes adds, so the total holds only if the same
// texture was counted before.
void SubTextureBytes(gfx::ITexture* texture) {
    if (!texture) return;
    gfx::SurfaceDesc desc;
    if (!gfx::Failed(texture->GetLevelDesc(0, &desc))) UI().TextureBytes -= desc.size;
}

}  // namespace toolkit
