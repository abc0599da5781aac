#include "tests/toolkit/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace toolkit::test {

bool UpdatingGolden() {
    const char* update = std::getenv("QX_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

FIBITMAP* BackBuffer(platform::gfx::IDevice* device, int w, int h) {
    namespace gfx = platform::gfx;
    gfx::RefPtr<gfx::ISurface> back;
    device->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put());
    gfx::LockedRect locked;
    const gfx::Rect r{0, 0, w, h};
    back->LockRect(&locked, &r, 0);
    FIBITMAP* image = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        BYTE* row = FreeImage_GetScanLine(image, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x + FI_RGBA_RED] = (src[x] >> 16) & 0xFF;
            row[3 * x + FI_RGBA_GREEN] = (src[x] >> 8) & 0xFF;
            row[3 * x + FI_RGBA_BLUE] = src[x] & 0xFF;
        }
    }
    back->UnlockRect();
    return image;
}

int CompareWithGolden(FIBITMAP* got, const std::string& golden, const GoldenTolerance& tolerance) {
    FIBITMAP* want = FreeImage_Load(FIF_PNG, golden.c_str(), 0);
    if (!want) return -1;
    FIBITMAP* want24 = FreeImage_ConvertTo24Bits(want);
    FreeImage_Unload(want);
    const int w = static_cast<int>(FreeImage_GetWidth(got)), h = static_cast<int>(FreeImage_GetHeight(got));
    if (static_cast<int>(FreeImage_GetWidth(want24)) != w || static_cast<int>(FreeImage_GetHeight(want24)) != h) {
        FreeImage_Unload(want24);
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* a = FreeImage_GetScanLine(got, h - 1 - y);
        const BYTE* b = FreeImage_GetScanLine(want24, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const BYTE* p = a + 3 * x;
            const BYTE* q = b + 3 * x;
            if (tolerance.skip && tolerance.skip(x, y, q)) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > tolerance.levels) {
                    ++differing;
                    break;
                }
        }
    }
    FreeImage_Unload(want24);
    if (differing) {
        const std::string name = tolerance.actualName.empty()
                                     ? "actual_" + golden.substr(golden.find_last_of('/') + 1)
                                     : tolerance.actualName;
        FreeImage_Save(FIF_PNG, got, (::testing::TempDir() + "/" + name).c_str(), 0);
    }
    return differing;
}

void ExpectGolden(FIBITMAP* shot, const std::string& golden) {
    if (UpdatingGolden()) {
        const bool saved = FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0);
        FreeImage_Unload(shot);
        ASSERT_TRUE(saved) << golden;
        GTEST_SKIP() << "golden image rewritten";
    }
    EXPECT_EQ(CompareWithGolden(shot, golden), 0) << "pixels differ from " << golden;
    FreeImage_Unload(shot);
}

int CompareShotRegion(const std::string& shotPath, int left, int top, int w, int h, const std::string& golden,
                      const GoldenTolerance& tolerance) {
    FIBITMAP* shot = FreeImage_Load(FIF_PNG, shotPath.c_str(), 0);
    if (!shot) return -1;
    FIBITMAP* shot24 = FreeImage_ConvertTo24Bits(shot);
    FreeImage_Unload(shot);
    FIBITMAP* got = FreeImage_Copy(shot24, left, top, left + w, top + h);
    FreeImage_Unload(shot24);
    if (UpdatingGolden()) {
        FreeImage_Save(FIF_PNG, got, golden.c_str(), 0);
        FreeImage_Unload(got);
        return 0;
    }
    const int differing = CompareWithGolden(got, golden, tolerance);
    FreeImage_Unload(got);
    return differing;
}

}  // namespace toolkit::test
