// Bitmap copies for the clients' toolkit: a bitmap into a texture buffer, one bitmap onto another.
#pragma once

#include <cstddef>
#include <cstdint>

struct FIBITMAP;

namespace quillon {

class ImageUtil {
public:
    // Copies a 24- or 32-bit bitmap top row first into `destination`, advancing `pitch` bytes a
    // row, as 4-byte pixels. Writes nothing beyond the `capacity` bytes from `destination` nor
    // beyond `pitch` bytes of a row: of a bitmap larger than that, the top-left part that fits is
    // copied. False for a null pointer, a pitch of 0 or less, a capacity of less than one pixel or
    // a depth other than 24 or 32 bits.
    static bool CopyBitmapToBuffer(void* destination, FIBITMAP* bitmap, int32_t pitch, size_t capacity);
    // Draws `source` onto `target` (same depth) with its top-left corner at (x, y), y downwards.
    static bool BlitBitmap(FIBITMAP* target, FIBITMAP* source, int x, int y);
};

}  // namespace quillon
