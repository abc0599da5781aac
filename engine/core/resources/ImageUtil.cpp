/*
 * Copies FreeImage bitmaps into raw pixel buffers and draws one bitmap onto another. Both methods
 * turn FreeImage's bottom-up rows into top-down coordinates and clip to the destination before
 * touching a pixel. Blitting picks its rule by depth: 8-bit pixels overwrite where non-zero, while
 * 32-bit and 16-bit pixels blend by source alpha.
 */
#include "engine/core/resources/ImageUtil.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>

namespace quillon {

bool ImageUtil::CopyBitmapToBuffer(void* destination, FIBITMAP* bitmap, int32_t pitch, size_t capacity) {
    if (!destination || !bitmap || pitch <= 0 || capacity < 4) return false;
    unsigned bpp = FreeImage_GetBPP(bitmap);
    if (bpp != 24 && bpp != 32) return false;
    const size_t rowPitch = static_cast<size_t>(pitch);
    const unsigned h = FreeImage_GetHeight(bitmap);
    // Pixels of a row: those of the bitmap, at most what one pitch holds.
    const size_t w = std::min<size_t>(FreeImage_GetWidth(bitmap), rowPitch / 4);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (unsigned row = 0; row < h; ++row) {
        const size_t start = static_cast<size_t>(row) * rowPitch;
        if (start >= capacity) break;
        // With a pitch of 64 and a capacity of 100, row 1 starts at byte 64 and gets at most 9
        // pixels; row 2 would start at 128 and ends the loop.
        const size_t n = std::min(w, (capacity - start) / 4);  // the last row may be cut short
        if (n == 0) break;
        const uint8_t* src = FreeImage_GetScanLine(bitmap, static_cast<int>(h - 1 - row));
        uint8_t* d = dst + start;
        if (bpp == 32) {
            std::memcpy(d, src, n * 4);
        } else {
            // Widens 3 bytes to 4; the fourth byte of each destination pixel is not written and
            // keeps its value.
            for (size_t x = 0; x < n; ++x) {
                d[x * 4] = src[x * 3];
                d[x * 4 + 1] = src[x * 3 + 1];
                d[x * 4 + 2] = src[x * 3 + 2];
            }
        }
    }
    return true;
}

bool ImageUtil::BlitBitmap(FIBITMAP* target, FIBITMAP* source, int x, int y) {
    if (!target || !source) return false;
    unsigned bpp = FreeImage_GetBPP(target);
    if (bpp != FreeImage_GetBPP(source)) return false;
    int tw = static_cast<int>(FreeImage_GetWidth(target)), th = static_cast<int>(FreeImage_GetHeight(target));
    int sw = static_cast<int>(FreeImage_GetWidth(source)), sh = static_cast<int>(FreeImage_GetHeight(source));
    // A source lying wholly outside the target draws nothing and returns false, so past this point
    // the clipped ranges hold at least one pixel for non-empty bitmaps.
    if (x + sw <= 0 || x >= tw || y + sh <= 0 || y >= th) return false;
    if (bpp != 8 && bpp != 16 && bpp != 32) return false;
    // Clips in source coordinates: x = -3 with a source 10 wide and a target 5 wide gives columns
    // 3 to 7, which land on target columns 0 to 4.
    int sx0 = x < 0 ? -x : 0, sy0 = y < 0 ? -y : 0;
    int sx1 = x + sw > tw ? tw - x : sw, sy1 = y + sh > th ? th - y : sh;
    for (int sy = sy0; sy < sy1; ++sy) {
        // FreeImage keeps rows bottom-up; y counts from the top.
        const uint8_t* s = FreeImage_GetScanLine(source, sh - 1 - sy);
        uint8_t* t = FreeImage_GetScanLine(target, th - 1 - (y + sy));
        for (int sx = sx0; sx < sx1; ++sx) {
            int tx = x + sx;
            if (bpp == 8) {
                // Zero counts as transparent; any other value replaces the target without
                // blending.
                if (s[sx]) t[tx] = s[sx];
            } else if (bpp == 32) {
                const uint8_t* sp = s + sx * 4;
                uint8_t* tp = t + tx * 4;
                unsigned a = sp[FI_RGBA_ALPHA];
                if (a == 255) {
                    tp[0] = sp[0];
                    tp[1] = sp[1];
                    tp[2] = sp[2];
                    tp[3] = sp[3];
                    tp[FI_RGBA_ALPHA] = 255;
                } else if (a != 0) {
                    for (int c = 0; c < 4; ++c) {
                        if (c == FI_RGBA_ALPHA) continue;
                        // Alpha 128 with source 200 over target 100 gives (127 * 100 + 128 * 200)
                        // / 255 = 150.
                        tp[c] = static_cast<uint8_t>(((255 - a) * tp[c] + a * sp[c]) / 255);
                    }
                    // Alpha has its own formula, in which the source alpha is weighted by itself:
                    // 128 over an opaque target gives 191, over a fully transparent one 64.
                    tp[FI_RGBA_ALPHA] = static_cast<uint8_t>(((255 - a) * tp[FI_RGBA_ALPHA] + a * a) / 255);
                }
            } else {
                // 16 bits: A4R4G4B4 pixels on both sides.
                uint16_t sp, tp;
                std::memcpy(&sp, s + sx * 2, 2);
                std::memcpy(&tp, t + tx * 2, 2);
                unsigned a = sp >> 12;
                uint16_t out = tp;
                if (a == 15) {
                    out = static_cast<uint16_t>(sp | 0xF000);
                } else if (a != 0) {
                    unsigned r = ((sp >> 8 & 15) * a + (tp >> 8 & 15) * (15 - a)) / 15;
                    unsigned g = ((sp >> 4 & 15) * a + (tp >> 4 & 15) * (15 - a)) / 15;
                    unsigned b = ((sp & 15) * a + (tp & 15) * (15 - a)) / 15;
                    // Same weighting on a scale of 15: alpha 8 over 15 gives (15 * 7 + 64) / 15 =
                    // 11. No channel can exceed 15, so the shifts below don't spill into a
                    // neighbouring one.
                    unsigned na = ((tp >> 12) * (15 - a) + a * a) / 15;
                    out = static_cast<uint16_t>(na << 12 | r << 8 | g << 4 | b);
                }
                std::memcpy(t + tx * 2, &out, 2);
            }
        }
    }
    return true;
}

}  // namespace quillon
