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
#include "tests/engine/golden/GoldenFrame.h"
#include "tests/engine/world/MapFileWriter.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1024, kHeight = 768;

using qxtest::Bitmap;

class PlayersGolden : public qxtest::EngineClientTest {
protected:
    PlayersGolden() : EngineClientTest(kWidth, kHeight) {}
    // One frame; the world as drawn before the present, opaque, top row last as FreeImage keeps it.
    Bitmap Frame(uint32_t advanceMs) {
        clock_.Advance(advanceMs);
        QX_FN(QL_BeginRender)();
        Bitmap out = qxtest::ReadBackBuffer(device_, kWidth, kHeight);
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
    qxtest::ExpectMatchesGolden(shot.get(), "players.png");
}

}  // namespace
