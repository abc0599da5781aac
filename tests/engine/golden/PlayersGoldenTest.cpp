// A map with three players drawn through the loaded library on the injected clock: card looks,
// a name over each (pushed texts), a floating text over one and the selection marker under
// another, compared with a committed image. QX_UPDATE_GOLDEN=1 rewrites the image instead.
#include <FreeImage.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "tests/engine/exports/EngineClientTest.h"
#include "tests/engine/world/MapFileWriter.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1024, kHeight = 768;

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

uint32_t At(FIBITMAP* b, int x, int y) {
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, kHeight - 1 - y))[x] & 0x00FFFFFFu;
}

class PlayersGolden : public qxtest::EngineClientTest {
protected:
    PlayersGolden() : EngineClientTest(kWidth, kHeight) {}
    // One frame; the world as drawn before the present, opaque, top row last as FreeImage keeps it.
    Bitmap Frame(uint32_t advanceMs) {
        clock_.Advance(advanceMs);
        QX_FN(QL_BeginRender)();
        Bitmap out(FreeImage_Allocate(kWidth, kHeight, 32, 0x00FF0000, 0x0000FF00, 0x000000FF));
        gfx::RefPtr<gfx::ISurface> bb;
        gfx::LockedRect r;
        if (out && gfx::Succeeded(device_->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put())) &&
            gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
            for (int y = 0; y < kHeight; ++y) {
                const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                auto* dst = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(out.get(), kHeight - 1 - y));
                for (int x = 0; x < kWidth; ++x) dst[x] = src[x] | 0xFF000000u;
            }
            bb->UnlockRect();
        }
        QX_FN(QL_EndRender)();
        return out;
    }
    void AddPlayer(int32_t id, float x, float y, int32_t card) {
        ASSERT_EQ(QX_FN(QL_BeginAddPlayer)(id, 0), 1);
        const float at[2] = {x, y};
        QX_FN(QL_SetNewPlayerBody)(1, card);
        QX_FN(QL_SetNewPlayerMoveOper)(0, at, at, 1, 0.0, 4000.0f, 0);
        ASSERT_EQ(QX_FN(QL_EndAddPlayer)(), 1);
    }

    platform::sys::TestClock clock_{70000};
    gfx::IDevice* device_ = nullptr;
};

TEST_F(PlayersGolden, AMapWithThreePlayersMatchesTheCommittedImage) {
    device_ = StartEngine();
    ASSERT_NE(device_, nullptr);
    AddSamplePacks({"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"});
    QX_FN(QL_EndInitialize)();
    const std::string font = std::string(QX_INSTALL_DIR) + "/fonts/simsun.ttc";
    ASSERT_EQ(QX_FN(QL_CreateMyFontEx)(font.c_str(), "song16", 0, 16), 1);

    // The map: ground tiles of the sample pack's marker 6 on a 32-pixel step.
    using namespace quillon::test;
    std::vector<TileSpec> tiles;
    for (int16_t x = 0; x < 8; ++x)
        for (int16_t y = 0; y < 6; ++y) tiles.push_back(TileSpec{x, y, 0});
    const std::string path = folder_ + "town.map";
    WriteMapFile(path, MarkerGroundMap(tiles));
    ASSERT_EQ(QX_FN(QL_changeMap)(path.c_str(), 16, 8), 1);

    AddPlayer(1, 4, 4, 0x101);
    AddPlayer(2, 16, 6, 0x201);
    AddPlayer(3, 28, 4, 0x401);
    QX_FN(QL_AddPushCharacter)(1, "song16", "Ann", static_cast<int32_t>(0xFFFFE080u));
    QX_FN(QL_AddPushCharacter)(2, "song16", "Bo", static_cast<int32_t>(0xFFFFE080u));
    QX_FN(QL_AddPushCharacter)(3, "song16", "Cy", static_cast<int32_t>(0xFFFFE080u));
    QX_FN(QL_AddFlyCharacter)(2, "song16", "+25", static_cast<int32_t>(0xFF40FF40u), 0, 6, 0.0f, 0);
    ASSERT_EQ(QX_FN(QL_SelectPlayer)(3), 1);

    // The pictures arrive over the first frames; the clock stands still after the first step.
    Frame(100);
    for (int i = 0; i < 4; ++i) Frame(0);
    Bitmap shot = Frame(0);
    ASSERT_TRUE(shot);

    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/players.png";
    const char* update = std::getenv("QX_UPDATE_GOLDEN");
    if (update && *update == '1') {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, shot.get(), golden.c_str(), 0)) << golden;
        return;
    }
    Bitmap expected(FreeImage_Load(FIF_PNG, golden.c_str(), 0));
    ASSERT_TRUE(expected) << golden;
    if (FreeImage_GetBPP(expected.get()) != 32) expected.reset(FreeImage_ConvertTo32Bits(expected.get()));
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (At(shot.get(), x, y) != At(expected.get(), x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing) FreeImage_Save(FIF_PNG, shot.get(), "players_actual.png", 0);
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); this frame is in players_actual.png";
}

}  // namespace
