// Tiny image files for the picture-loading tests, encoded by FreeImage itself.
#pragma once

#include "platform/gfx/ImageDecoder.h"

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace gfxtest {

// Encodes `img` (A8R8G8B8, top-down) as `format` with 24 or 32 bits per pixel.
inline std::vector<uint8_t> EncodeImage(const platform::gfx::Image& img, FREE_IMAGE_FORMAT format,
                                        int bpp) {
    FIBITMAP* dib = FreeImage_Allocate(int(img.width), int(img.height), bpp);
    for (uint32_t y = 0; y < img.height; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, int(img.height - 1 - y));
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint32_t c = img.At(x, y);
            BYTE* p = row + size_t(x) * (bpp / 8);
            p[FI_RGBA_BLUE] = BYTE(c);
            p[FI_RGBA_GREEN] = BYTE(c >> 8);
            p[FI_RGBA_RED] = BYTE(c >> 16);
            if (bpp == 32) p[FI_RGBA_ALPHA] = BYTE(c >> 24);
        }
    }
    FIMEMORY* mem = FreeImage_OpenMemory();
    std::vector<uint8_t> bytes;
    if (FreeImage_SaveToMemory(format, dib, mem, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(mem, &data, &size);
        bytes.assign(data, data + size);
    }
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(dib);
    return bytes;
}

// A w x h image whose pixel (x, y) is `f(x, y)`.
template <class F>
platform::gfx::Image MakeImage(uint32_t w, uint32_t h, F f) {
    platform::gfx::Image img(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) img.At(x, y) = f(x, y);
    return img;
}

}  // namespace gfxtest
