// QL_GenerateTexture through the loaded library: a bitmap copied into the memory of a locked
// texture level never runs past what that level holds, whatever size the caller took the
// texture to have.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/LockedSpans.h"
#include "platform/gfx/TextureLoader.h"
#include "tests/engine/exports/ExportsHost.h"

namespace {

namespace gfx = platform::gfx;

// A 32-bit bitmap whose pixel (x, y) from the top-left is 0xFF000000 | y << 12 | x.
FIBITMAP* NumberedCopyBitmap(int w, int h) {
    FIBITMAP* b = FreeImage_Allocate(w, h, 32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y));
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
    }
    return b;
}

TEST(GenerateTexture, ABitmapPastTheDeviceLimitFillsTheFittedTextureAndNoMore) {
    gfx::PresentParameters pp;
    pp.backBufferWidth = pp.backBufferHeight = 16;
    gfx::IDevice* device = nullptr;
    ASSERT_EQ(gfx::CreateDevice(0, 0, &pp, &device), gfx::kOk);
    // The device fits a 24 x 4288 request to its 4096 limit (as D3DX does).
    gfx::ITexture* texture = nullptr;
    ASSERT_EQ(gfx::CreateTexture(device, 24, 4288, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &texture),
              gfx::kOk);
    gfx::SurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), gfx::kOk);
    ASSERT_EQ(desc.height, 4096u);
    FIBITMAP* tall = NumberedCopyBitmap(24, 4288);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), gfx::kOk);
    EXPECT_EQ(QX_FN(QL_GenerateTexture)(tall, locked.pitch, locked.bits), 1);
    uint32_t last = 0;
    std::memcpy(&last, static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(4095) * locked.pitch + 23 * 4, 4);
    EXPECT_EQ(last, 0xFF000000u | 4095u << 12 | 23u);  // the bitmap's top-left 24 x 4096
    texture->UnlockRect(0);
    texture->Release();
    device->Release();
    FreeImage_Unload(tall);
}

TEST(GenerateTexture, CopiesStopAtTheEndOfTheLockedMemory) {
    // 8 rows of a 4-pixel pitch are locked in a buffer of 12 rows; the rest must stay untouched.
    constexpr int kPitch = 16, kLocked = 8, kRows = 12;
    std::vector<uint8_t> memory(kPitch * kRows, 0xEE);
    struct Case {
        const char* name;
        int w, h;
        int rowsWritten, columnsWritten;
    };
    const Case cases[] = {
        {"taller than the lock", 4, 11, kLocked, 4},
        {"wider than the pitch", 6, 3, 3, 4},
        {"fits", 3, 2, 2, 3},
    };
    gfx::LockedSpans::Add(memory.data(), kPitch * kLocked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(memory.begin(), memory.end(), 0xEE);
        FIBITMAP* b = NumberedCopyBitmap(c.w, c.h);
        EXPECT_EQ(QX_FN(QL_GenerateTexture)(b, kPitch, memory.data()), 1);
        FreeImage_Unload(b);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t px = 0;
                std::memcpy(&px, memory.data() + y * kPitch + x * 4, 4);
                const bool written = y < c.rowsWritten && x < c.columnsWritten;
                EXPECT_EQ(px, written ? 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x)
                                      : 0xEEEEEEEEu)
                    << "pixel " << x << ", " << y;
            }
    }
    gfx::LockedSpans::Remove(memory.data());
    // Memory no locked surface holds has no size the engine knows: refused, untouched.
    std::fill(memory.begin(), memory.end(), 0xEE);
    FIBITMAP* b = NumberedCopyBitmap(2, 2);
    EXPECT_EQ(QX_FN(QL_GenerateTexture)(b, kPitch, memory.data()), 0);
    FreeImage_Unload(b);
    EXPECT_EQ(memory[0], 0xEE);
}

}  // namespace
