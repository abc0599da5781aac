// Bitmap copies for the clients' toolkit: a bitmap into a texture buffer, one bitmap onto another.
#pragma once

#include <cstdint>

struct FIBITMAP;

namespace quillon {

class ImageUtil {
public:
    // Copies a 24- or 32-bit bitmap top row first into `destination`, advancing `pitch` bytes a row.
    static bool CopyBitmapToBuffer(void* destination, FIBITMAP* bitmap, int32_t pitch);
    // Draws `source` onto `target` (same depth) with its top-left corner at (x, y), y downwards.
    static bool BlitBitmap(FIBITMAP* target, FIBITMAP* source, int x, int y);
};

}  // namespace quillon
