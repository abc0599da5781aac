// Glyph images for the font manager: a FreeType glyph bitmap as an upright 8-bit FreeImage
// bitmap with a grey palette, emboldened and/or sheared for bold and italic text.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

struct FIBITMAP;

namespace quillon::GlyphBitmap {

// Horizontal shift per row of italic text (tan 15 degrees).
constexpr double kItalicSlant = 0.26795;

// Converts `bitmap` (monochrome: set bits become 255; grey: rows copied) into a new 8-bit
// bitmap whose palette entry i is (i, i, i). Null for an empty or unsupported bitmap.
FIBITMAP* FromFtBitmap(const FT_Bitmap& bitmap);

// The glyph as an 8-bit bitmap: emboldened half a pixel horizontally when `bold`, then
// sheared when `italic`. Null for an empty glyph.
FIBITMAP* Make(FT_Library library, const FT_Bitmap& bitmap, bool bold, bool italic);

// A new bitmap `bitmap` sheared to the right: width ceil(width + rows * slant), scan line i
// (from the bottom) shifted by i * slant rounded half up. The source stays untouched.
FIBITMAP* Shear(FIBITMAP* bitmap);

}  // namespace quillon::GlyphBitmap
