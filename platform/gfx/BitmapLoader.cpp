/*
 * Decodes a picture in two passes over one memory stream; the first loads no pixels, so the size
 * limits apply before the second takes pixel memory.
 */
#include "platform/gfx/BitmapLoader.h"

#include <cstdio>

namespace platform::gfx {

FIBITMAP* LoadBitmapFromMemory(FREE_IMAGE_FORMAT format, FIMEMORY* memory) {
    if (!memory || format == FIF_UNKNOWN) return nullptr;
    if (FIBITMAP* header = FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS)) {
        const uint32_t width = FreeImage_GetWidth(header), height = FreeImage_GetHeight(header);
        FreeImage_Unload(header);
        if (width > kMaxPictureSide || height > kMaxPictureSide ||
            static_cast<uint64_t>(width) * height > kMaxPicturePixels)
            return nullptr;
    }
    // The header pass has moved the stream, so the decode starts again at byte 0.
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    return FreeImage_LoadFromMemory(format, memory, 0);
}

}  // namespace platform::gfx
