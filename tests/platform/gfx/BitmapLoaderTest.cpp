/*
 * Builds small BMP files in memory and checks which of them the bitmap loader accepts. The headers
 * may claim any size while the pixel data stays short, so huge pictures can be tried with a file
 * of a few bytes.
 */
#include "platform/gfx/BitmapLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 24-bit BMP of width x height whose pixel data holds only `pixelBytes` bytes.
std::vector<uint8_t> Bmp(uint32_t width, uint32_t height, size_t pixelBytes) {
    // A 14-byte file header and a 40-byte info header come before the pixels.
    std::vector<uint8_t> b(54 + pixelBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;
    b[28] = 24;
    return b;
}

FIBITMAP* Load(std::vector<uint8_t>& bytes) {
    FIMEMORY* mem = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    // The picture stays usable after the memory stream is closed; the caller has to unload it.
    FIBITMAP* dib = platform::gfx::LoadBitmapFromMemory(FIF_BMP, mem);
    FreeImage_CloseMemory(mem);
    return dib;
}

TEST(BitmapLoader, RefusesPicturesBeyondTheLimitsBeforeTakingMemory) {
    struct Case { uint32_t width, height; bool loads; };
    // At 24 bits a row of 2 pixels takes 6 bytes, padded to 8, so 2 x 2 needs exactly the 16 bytes
    // given.
    for (const Case& c : {Case{2, 2, true}, Case{platform::gfx::kMaxPictureSide + 1, 1, false},
                          Case{2, 0x017A0001, false}, Case{16384, 16384, false}}) {
        std::vector<uint8_t> bytes = Bmp(c.width, c.height, 16);
        FIBITMAP* dib = Load(bytes);
        EXPECT_EQ(dib != nullptr, c.loads) << c.width << "x" << c.height;
        if (dib) {
            EXPECT_EQ(FreeImage_GetWidth(dib), c.width);
            FreeImage_Unload(dib);
        }
    }
}

}  // namespace
