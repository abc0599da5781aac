// The mini-map exports against an engine made in this process: with its mini map, and with an
// engine that has none yet (its first stage not run).
#include <FreeImage.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/exports/EngineCore.h"
#include "engine/exports/QuillonExports.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"
#include "tests/engine/screen/MiniMapFiles.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

// The engine is constructed without CreateResourceManagers, so each test decides itself whether a
// mini map exists: it stays null until that call.
class MiniMapExportsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        queue.reset();  // the engine makes its own
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("qx_minimapx_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        engine = std::make_unique<EngineCore>();
    }
    void TearDown() override {
        // The engine goes while the base fixture still stands, since ScreenFixture::TearDown runs
        // last.
        engine.reset();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
        ScreenFixture::TearDown();
    }
    // The two pictures differ in width, 16 against 20, so a test can tell which one an export
    // handed out.
    std::string MapFile() {
        MiniMapLayout layout;
        layout.image = MakeJpeg(16, 16, 0xFF0000, 0xFF0000);
        layout.whole = MakeJpeg(20, 10, 0x00FF00, 0x00FF00);
        const std::filesystem::path path = dir / "town.map";
        WriteMapFile(path, MapWithMiniMap(layout));
        return path.string();
    }

    std::filesystem::path dir;
    std::unique_ptr<EngineCore> engine;
};

// The setters return nothing to check here; the test is that they come back without a mini map.
// The map file is a good one, so the 0 of QL_GetMapPicture is due to the absent mini map and not
// to the path.
TEST_F(MiniMapExportsTest, WithoutAMiniMapTheExportsAnswerZero) {
    ASSERT_EQ(engine->GetMiniMap(), nullptr);
    QL_MinMapInit(867, 54, 124);
    QL_SetMiniMapPos(1, 2);
    QL_BlowUp();
    QL_Dwindle();
    QL_SetMiniMapVisible(1);
    QL_SetNpcTag(1, 2);
    QL_SetNpcTagVisible(1, 1);
    EXPECT_EQ(QL_GetMiniMapVisible(), 0);
    QlMapPictureInfo info{};
    EXPECT_EQ(QL_GetMapPicture(&info, MapFile().c_str()), 0);
    EXPECT_EQ(info.bitmap, nullptr);
}

TEST_F(MiniMapExportsTest, ExportsDriveTheEnginesMiniMap) {
    engine->CreateResourceManagers();
    MiniMap* mini = engine->GetMiniMap();
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(MiniMap::Instance(), mini);
    EXPECT_EQ(engine->GetRenderQueue2D()->FindElement("MiniMap"), mini);

    QL_SetNpcTag(3, 10);
    QL_SetNpcTag(3, 11);
    // The first number given for a kind stays: 10, not 11.
    EXPECT_EQ(mini->GetNpcTags().at(3), 10);
    QL_MinMapInit(867, 54, 124);
    EXPECT_EQ(mini->GetBaseSize(), 124);
    // Half the size added to the left edge: 867 + 124 / 2 = 929.
    EXPECT_EQ(mini->GetCentreX(), 929.0f);
    engine->EndInit();  // the tag table's pictures (none without packs)

    QL_SetMiniMapPos(10, 20);
    // 20 + 62 = 82.
    EXPECT_EQ(mini->GetCentreY(), 82.0f);
    QL_BlowUp();
    QL_BlowUp();
    EXPECT_EQ(mini->GetZoom(), 1.0f);
    // Zoom stopped at 1 after two steps in, so four steps out go 0, -1, -2 and stay at -2, where
    // the view is 3 x 124 = 372.
    for (int i = 0; i < 4; ++i) QL_Dwindle();
    EXPECT_EQ(mini->GetZoom(), -2.0f);
    EXPECT_EQ(mini->GetViewSize(), 372);

    EXPECT_EQ(QL_GetMiniMapVisible(), 0);
    QL_SetMiniMapVisible(1);
    EXPECT_EQ(QL_GetMiniMapVisible(), 1);
    QL_SetMiniMapVisible(0);
    EXPECT_EQ(QL_GetMiniMapVisible(), 0);

    QlMapPictureInfo info{};
    // A null path means the loaded map, and a null info is answered with 0 as well.
    EXPECT_EQ(QL_GetMapPicture(&info, nullptr), 0);  // no map loaded
    EXPECT_EQ(QL_GetMapPicture(nullptr, nullptr), 0);
    const std::string path = MapFile();
    ASSERT_EQ(QL_changeMap(path.c_str(), 1, 1), 1);
    EXPECT_TRUE(mini->HasPicture());
    info = {};
    ASSERT_EQ(QL_GetMapPicture(&info, nullptr), 1);
    // The width comes from the mini-map section (16), while the bitmap is the whole-map picture,
    // 20 wide.
    EXPECT_EQ(info.width, 16);
    ASSERT_NE(info.bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(static_cast<FIBITMAP*>(info.bitmap)), 20u);
    // The bitmap belongs to the caller, who must unload it after each successful call.
    FreeImage_Unload(static_cast<FIBITMAP*>(info.bitmap));
    info = {};
    ASSERT_EQ(QL_GetMapPicture(&info, path.c_str()), 1);
    FreeImage_Unload(static_cast<FIBITMAP*>(info.bitmap));

    // The engine's end takes the mini map away with the map.
    engine->Shutdown();
    EXPECT_EQ(MiniMap::Instance(), nullptr);
    EXPECT_EQ(engine->GetMiniMap(), nullptr);
}

}  // namespace
}  // namespace quillon::test
