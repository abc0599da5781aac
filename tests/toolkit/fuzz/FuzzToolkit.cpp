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
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + static_cast<size_t>(y) * pitch, FreeImage_GetScanLine(b, h - 1 - y), w * 4);
    return 1;
}

}  // namespace

void EnsureToolkit() {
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
