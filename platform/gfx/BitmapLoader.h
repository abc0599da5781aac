// FreeImage decoding of pictures that come from outside (packs, definition files, downloads):
// the picture's header is read first, and a picture wider or higher than kMaxPictureSide or with
// more than kMaxPicturePixels pixels is refused before any pixel memory is taken.
#pragma once

#include <FreeImage.h>

#include <cstdint>

namespace platform::gfx {

constexpr uint32_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

// As FreeImage_LoadFromMemory(format, memory, 0), or null for a refused size.
FIBITMAP* LoadBitmapFromMemory(FREE_IMAGE_FORMAT format, FIMEMORY* memory);

}  // namespace platform::gfx
