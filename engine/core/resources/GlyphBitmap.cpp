/*
 * Turns a rendered FreeType glyph into an upright 8-bit coverage image for the glyph cache. Make
 * optionally emboldens a private copy of the glyph, passes it to FromFtBitmap for the grey
 * conversion, and then lets Shear build the slanted version. Each step returns a new bitmap or
 * null, and Make unloads the intermediate one, so its caller owns exactly one result.
 */
#include "engine/core/resources/GlyphBitmap.h"

#include <FreeImage.h>
#include FT_BITMAP_H

#include <cmath>
#include <cstring>

namespace quillon::GlyphBitmap {

namespace {

FIBITMAP* AllocateGrey(int width, int height) {
    FIBITMAP* out = FreeImage_Allocate(width, height, 8);
    if (!out) return nullptr;
    RGBQUAD* palette = FreeImage_GetPalette(out);
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
        palette[i].rgbReserved = 0;
    }
    return out;
}

}  // namespace

FIBITMAP* FromFtBitmap(const FT_Bitmap& bitmap) {
    int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
    if (width <= 0 || rows <= 0 || !bitmap.buffer) return nullptr;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    FIBITMAP* out = AllocateGrey(width, rows);
    if (!out) return nullptr;
    for (int r = 0; r < rows; ++r) {
        // FreeType rows run top-down (a negative pitch means bottom-up storage).
        const unsigned char* src = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch
                                                     : bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - r) * -bitmap.pitch;
        BYTE* dst = FreeImage_GetScanLine(out, rows - 1 - r);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Mono pixels are packed eight to a byte, highest bit first: x = 10 tests mask 0x20 of
            // src[1].
            for (int x = 0; x < width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
            std::memcpy(dst, src, static_cast<size_t>(width));
        }
    }
    return out;
}

FIBITMAP* Shear(FIBITMAP* bitmap) {
    if (!bitmap || FreeImage_GetBPP(bitmap) != 8) return nullptr;
    int width = static_cast<int>(FreeImage_GetWidth(bitmap)), rows = static_cast<int>(FreeImage_GetHeight(bitmap));
    // With width 10 and 12 rows this is ceil(13.2154) = 14; the top row, i = 11, shifts by 3 and
    // ends at column 13, inside the bitmap.
    int newWidth = static_cast<int>(std::ceil(width + rows * kItalicSlant));
    FIBITMAP* out = FreeImage_Allocate(newWidth, rows, 8);
    if (!out) return nullptr;
    std::memcpy(FreeImage_GetPalette(out), FreeImage_GetPalette(bitmap), 256 * sizeof(RGBQUAD));
    for (int i = 0; i < rows; ++i) {
        int shift = static_cast<int>(std::floor(i * kItalicSlant + 0.5));
        BYTE* dst = FreeImage_GetScanLine(out, i);
        std::memset(dst, 0, static_cast<size_t>(newWidth));
        int n = std::min(width, newWidth - shift);
        if (n > 0) std::memcpy(dst + shift, FreeImage_GetScanLine(bitmap, i), static_cast<size_t>(n));
    }
    return out;
}

FIBITMAP* Make(FT_Library library, const FT_Bitmap& bitmap, bool bold, bool italic) {
    FIBITMAP* plain = nullptr;
    if (bold && library) {
        FT_Bitmap copy;
        FT_Bitmap_Init(&copy);
        // Emboldening works in place, so it runs on a copy and the face's own glyph slot keeps its
        // pixels. If either call fails, plain stays null and so does the result.
        if (FT_Bitmap_Copy(library, &bitmap, &copy) == 0 && FT_Bitmap_Embolden(library, &copy, 32, 0) == 0)
            plain = FromFtBitmap(copy);
        FT_Bitmap_Done(library, &copy);
    } else {
        plain = FromFtBitmap(bitmap);
    }
    if (!plain || !italic) return plain;
    FIBITMAP* sheared = Shear(plain);
    FreeImage_Unload(plain);
    return sheared;
}

}  // namespace quillon::GlyphBitmap
