/*
 * Reads a rendered frame back from the device and checks it against a committed PNG.
 * ReadBackBuffer copies the back buffer into a bitmap that the caller owns, and
 * ExpectMatchesGolden compares such a bitmap with the reference by colour, ignoring alpha. When
 * QX_UPDATE_GOLDEN starts with 1, the bitmap is saved as the new reference and nothing is
 * compared.
 */
#include "tests/engine/golden/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qxtest {

namespace gfx = platform::gfx;

Bitmap ReadBackBuffer(gfx::IDevice* device, int width, int height) {
    Bitmap out(FreeImage_Allocate(width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF));
    gfx::RefPtr<gfx::ISurface> bb;
    gfx::LockedRect r;
    // The order matters: bb is only locked once GetBackBuffer has succeeded. Any failure gives a
    // null bitmap.
    if (!out || !device || gfx::Failed(device->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put())) ||
        gfx::Failed(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly)))
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
        auto* dst = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(out.get(), height - 1 - y));
        for (int x = 0; x < width; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    bb->UnlockRect();
    return out;
}

void ExpectMatchesGolden(FIBITMAP* shot, const std::string& name) {
    ASSERT_NE(shot, nullptr);
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (const char* update = std::getenv("QX_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0)) << golden;
        return;
    }
    Bitmap expected(FreeImage_Load(FIF_PNG, golden.c_str(), 0));
    ASSERT_TRUE(expected) << golden;
    // The comparison reads 32-bit pixels, so other depths are converted.
    if (FreeImage_GetBPP(expected.get()) != 32) expected.reset(FreeImage_ConvertTo32Bits(expected.get()));
    const int width = static_cast<int>(FreeImage_GetWidth(shot)), height = static_cast<int>(FreeImage_GetHeight(shot));
    ASSERT_EQ(static_cast<int>(FreeImage_GetWidth(expected.get())), width) << golden;
    ASSERT_EQ(static_cast<int>(FreeImage_GetHeight(expected.get())), height) << golden;
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(shot, height - 1 - y));
        const auto* b = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(expected.get(), height - 1 - y));
        for (int x = 0; x < width; ++x)
            if (((a[x] ^ b[x]) & 0x00FFFFFFu) && differing++ == 0) {
                // Only the first mismatch from the top gets here, because differing++ yields 0
                // once.
                firstX = x;
                firstY = y;
            }
    }
    // For example, card_desk.png becomes card_desk_actual.png, written to the working directory.
    const std::string actual = name.substr(0, name.rfind('.')) + "_actual.png";
    if (differing) FreeImage_Save(FIF_PNG, shot, actual.c_str(), 0);
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); this frame is in " << actual;
}

}  // namespace qxtest
