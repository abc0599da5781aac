/*
 * Sets up the 64 x 64 device and the engine callbacks that the fuzz targets draw with. The device
 * is created once per process, while the shared device pointer is set again on each call. The
 * glyph variant must run the plain setup first, because that setup's first run installs a table
 * without glyph functions.
 */
#include "tests/toolkit/fuzz/FuzzToolkit.h"

#include <FreeImage.h>

#include <cstring>

#include "platform/gfx/Device.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::fuzz {
namespace {

int32_t CopyBitmap(void* bitmap, int32_t pitch, void* destination) {
    auto* b = static_cast<FIBITMAP*>(bitmap);
    if (!b || FreeImage_GetBPP(b) != 32) return 0;
    const unsigned h = FreeImage_GetHeight(b), w = FreeImage_GetWidth(b);
    // FreeImage stores rows bottom-up, so scan line h - 1 is the top row and goes to destination
    // row 0.
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + static_cast<size_t>(y) * pitch, FreeImage_GetScanLine(b, h - 1 - y), w * 4);
    return 1;
}

// "abc" measures 18 x 14; null or empty text measures 0 x 0, which makes CharImage return no
// bitmap.
int32_t CharSize(const char*, const char* text, int32_t* width, int32_t* height, int32_t, uint8_t, int32_t) {
    const size_t n = text ? std::strlen(text) : 0;
    *width = static_cast<int32_t>(n) * 6;
    *height = n ? 14 : 0;
    return n ? 12 : 0;
}

void* CharImage(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t rim, uint8_t, uint32_t) {
    int32_t w = 0, h = 0;
    CharSize(key, text, &w, &h, style, rim, 0);
    if (w <= 0 || h <= 0) return nullptr;
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 32);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, y));
        // Alpha is forced to 255: colour 0x00123456 fills as 0xFF123456.
        for (int32_t x = 0; x < w; ++x) row[x] = 0xFF000000u | (colour & 0xFFFFFFu);
    }
    return bitmap;
}

}  // namespace

void EnsureToolkitWithGlyphs() {
    EnsureToolkit();
    UI_EngineFunctions f;
    f.GenerateTexture = CopyBitmap;
    f.GetCharSize = CharSize;
    f.GetCharFiImg = CharImage;
    SetEngineFunctions(f);
}

void EnsureToolkit() {
    // The initialiser runs once, so later calls leave glyph functions already installed in place.
    static platform::gfx::IDevice* device = [] {
        platform::gfx::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        platform::gfx::IDevice* d = nullptr;
        platform::gfx::CreateDevice(0, 0, &pp, &d);
        UI_EngineFunctions f;
        f.GenerateTexture = CopyBitmap;
        SetEngineFunctions(f);
        return d;
    }();
    UI().Device = device;
}

}  // namespace toolkit::fuzz
