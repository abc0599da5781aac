// The cursor and screen exports on a started engine whose render device is open: the frame
// pair draws the overlays, the conversions follow the camera and the map, the camera effects and
// the own avatar's lock reach the player manager, and calls without a text or an output pointer
// do nothing.
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>
#include <string>

#include "engine/core/cursor/GameCursor.h"
#include "engine/core/screen/ScreenLocker.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/QuillonExports.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/PlayerManager.h"
#include "engine/world/SelfPlayer.h"
#include "platform/window/Present.h"
#include "tests/engine/screen/ScreenFixture.h"
#include "tests/engine/world/MapFileWriter.h"
#include "tests/platform/system/TempDir.h"

namespace quillon::test {
namespace {

class ScreenExportsTest : public ScreenFixture {
protected:
    qxtest::TempDir tmp_{"qx-screen-maps"};  // ctest runs this program's cases side by side
    void SetUp() override {
        ScreenFixture::SetUp();
        queue.reset();  // the engine makes its own, and its own device on the window
        device.reset();
        const std::string dir = ::testing::TempDir();
        QL_BeginInitializeEx(static_cast<intptr_t>(window), 1, 1024, 768, dir.c_str());
        engine = EngineCore::Instance();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        QL_EndEngine();
        ScreenFixture::TearDown();
    }
    void RenderFrame() {
        QL_BeginRender();
        QL_EndRender();
    }
    // What the window shows after the last present, as 0x00RRGGBB.
    uint32_t Pixel(int x, int y) {
        platform::window::Frame frame;
        return platform::window::ReadBackFrame(window, &frame) ? frame.At(x, y) : 0xDEADu;
    }
    // Writes a map of w x h blocks and loads it centred on block (x, y); the export's answer.
    int32_t LoadMap(const std::string& file, int16_t w, int16_t h, int32_t x, int32_t y) {
        MapContent map;
        map.width = w;
        map.height = h;
        const std::string path = tmp_ / ("maps/" + file);
        WriteMapFile(path, map);
        return QL_changeMap(path.c_str(), x, y);
    }
    // Adds a player (or the own avatar) on block (x, y) through the creation exports.
    bool AddPlayer(int32_t id, float x, float y, bool self = false) {
        const float block[2] = {x, y};
        if (!QL_BeginAddPlayer(id, self ? 1 : 0)) return false;
        QL_SetNewPlayerMoveOper(3, block, block, 1, 0.0, 0.0f, 0);
        return QL_EndAddPlayer() == 1;
    }
    Vector3 Camera() { return engine->GetMainCamera()->GetPosition(); }
    EngineCore* engine = nullptr;
};

TEST_F(ScreenExportsTest, CinemaBarsThroughTheFramePair) {
    QL_EndInitialize();
    QL_LockScreen(0xFF808080u, 2);
    QL_LockScreen(0xFFFF0000u, 1);  // ignored while locked
    for (int i = 0; i < 30; ++i) RenderFrame();
    EXPECT_EQ(Pixel(512, 149), 0x808080u);
    EXPECT_EQ(Pixel(512, 618), 0x808080u);
    QL_AddScreenText(nullptr, "x", 0xFFFFFFFFu, 1);
    QL_AddScreenText("font", nullptr, 0xFFFFFFFFu, 1);
    QL_UnLockScreen();
    for (int i = 0; i < 31; ++i) RenderFrame();
    EXPECT_FALSE(engine->GetScreenLocker()->IsLocked());
    EXPECT_FALSE(engine->GetScreenLocker()->IsShown());
}

TEST_F(ScreenExportsTest, ConversionsFollowTheCameraAndTheDeviceSize) {
    // The main camera stands at world pixel (1000, 2000).
    engine->GetMainCamera()->SetPosition(Vector3(1000, -2000, 0));
    float out[2] = {7, 7};
    QL_WorldPixPos2DevicePixPos(1000.5f, 2000.5f, out);
    EXPECT_EQ(out[0], 512.0f);
    EXPECT_EQ(out[1], 384.0f);
    QL_DevicePixPos2WorldPixPos(0, 0, out);
    EXPECT_EQ(out[0], 488.0f);
    EXPECT_EQ(out[1], 1616.0f);
    QL_GetCameraPosition(out);
    EXPECT_EQ(out[0], 250.0f);
    EXPECT_EQ(out[1], 500.0f);
    QL_DevicePixPos2WorldPos(0, 0, out);  // no map loaded: every block is outside it
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -1.0f);
    QL_WorldPixPos2DevicePixPos(0, 0, nullptr);
    EXPECT_EQ(QL_DeviceWidth(), 1024);
    EXPECT_EQ(QL_DeviceHeight(), 768);
}

TEST_F(ScreenExportsTest, CursorExportsReachTheGameCursor) {
    QL_SetCursorTag(nullptr, 1, 1);
    QL_SetClickerTag("clicker1", 1, 1);
    QL_EndInitialize();
    GameCursor* cursor = engine->GetGameCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(QL_SetNowUseClicker("clicker1"), 1);
    EXPECT_EQ(QL_SetNowUseClicker("none"), 0);
    EXPECT_EQ(QL_SetNowUseClicker(nullptr), 0);
    cursor->SetPosition(40, 30);
    int32_t x = 0, y = 0;
    EXPECT_EQ(QL_GetCursorPos(&x, &y), 30);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(QL_GetCursorPos(nullptr, nullptr), 30);
    QL_SetCursorType(2);
    EXPECT_EQ(cursor->GetCursorType(), 2);
    EXPECT_EQ(cursor->GetCursorState(), 2) << "no cursor loaded: the state is the type";
    QL_SetNowUseCursor(nullptr);
    QL_ShowClicker(1, 0, 0, nullptr);
    RenderFrame();  // no cursor picture: nothing drawn, nothing breaks
}

TEST_F(ScreenExportsTest, MapChangeMovesTheViewAndBoundsTheBlockConversion) {
    QL_EndInitialize();
    // A map of 100 x 50 blocks centred on block (60, 40): the camera on world (242, -162).
    ASSERT_EQ(LoadMap("field.map", 100, 50, 60, 40), 1);
    EXPECT_EQ(Camera(), Vector3(242, -162, 0));
    EXPECT_EQ(LoadMap("field.map", 100, 50, 10, 10), 0) << "the loaded map again: only the view moves";
    EXPECT_EQ(Camera(), Vector3(42, -42, 0));
    EXPECT_EQ(QL_changeMap(nullptr, 1, 1), 0);

    struct Case {
        float x, y, bx, by;
    };
    const Case cases[] = {
        {512, 384, 10, 10},   // the screen centre: the view's block
        {0, 0, -1, -1},       // left of the map's first column
        {1023, 767, 138, 106},  // world (553, -425)
    };
    for (const Case& c : cases) {
        float out[2] = {7, 7};
        QL_DevicePixPos2WorldPos(c.x, c.y, out);
        EXPECT_EQ(out[0], c.bx) << c.x << "," << c.y;
        EXPECT_EQ(out[1], c.by) << c.x << "," << c.y;
    }
}

TEST_F(ScreenExportsTest, ActionLockNeedsTheOwnAvatar) {
    QL_EndInitialize();
    QL_LockMyAction();  // no own avatar: nothing
    ASSERT_TRUE(AddPlayer(5, 10, 10, true));
    SelfPlayer* own = engine->GetPlayerManager()->GetSelf();
    ASSERT_NE(own, nullptr);
    QL_LockMyAction();
    EXPECT_TRUE(own->IsActionLocked());
    QL_UnlockMyAction();
    EXPECT_FALSE(own->IsActionLocked());
    EXPECT_EQ(QL_DeletePlayer(5), 1);
    QL_LockMyAction();  // the own id is gone: the lock is not set
    EXPECT_FALSE(own->IsActionLocked());
}

TEST_F(ScreenExportsTest, ScreenRockShakesTheCameraForItsTime) {
    QL_EndInitialize();
    ASSERT_EQ(LoadMap("big.map", 1000, 1000, 100, 100), 1);
    EXPECT_EQ(QL_SetCameraTrack((100 << 16) | 100, 3), 400) << "a fixed point on the map";
    QL_SetScreenRock(1, 3, 0);
    PlayerManager* players = engine->GetPlayerManager();
    EXPECT_TRUE(players->IsShaking());
    EXPECT_EQ(players->GetShakeStrength(), 30);
    bool moved = false;
    for (int t = 0; t < 500; t += 50) {
        RenderFrame();
        const Vector3 p = Camera();
        moved = moved || std::abs(p.x - 402) > 0.5f || std::abs(p.y + 402) > 0.5f;
        EXPECT_LT(std::abs(p.x - 402), 30.0f);
        EXPECT_LT(std::abs(p.y + 402), 30.0f);
        Advance(50);
    }
    EXPECT_TRUE(moved);
    Advance(50);
    RenderFrame();
    EXPECT_FALSE(players->IsShaking()) << "0 means 500 ms";
    EXPECT_NEAR(Camera().x, 402, 0.01);
    EXPECT_NEAR(Camera().y, -402, 0.01);
}

TEST_F(ScreenExportsTest, CameraFollowsAVirtualPath) {
    QL_EndInitialize();
    // Two legs of 1000 ms: block (0, 0) -> (50, 0) -> (50, 25).
    const QlBlockPoint points[3] = {{0, 0}, {50, 0}, {50, 25}};
    const int32_t steps[3] = {1000, 1000, 0};
    EXPECT_EQ(QL_SetCameraTrackVirtualEx(points, steps, 3, 1), 3);
    RenderFrame();
    EXPECT_EQ(Camera(), Vector3(2, -2, 0));
    Advance(500);
    RenderFrame();
    EXPECT_NEAR(Camera().x, 102, 0.01);
    Advance(1000);
    RenderFrame();
    EXPECT_NEAR(Camera().x, 202, 0.01);
    EXPECT_NEAR(Camera().y, -52, 0.01);
    Advance(1000);
    RenderFrame();
    EXPECT_EQ(Camera(), Vector3(202, -102, 0)) << "the camera keeps the last point";
    EXPECT_FALSE(engine->GetPlayerManager()->IsPathRunning());
    EXPECT_EQ(QL_SetCameraTrackVirtualEx(points, nullptr, 3, 1), 3) << "no step times: nothing";
    EXPECT_FALSE(engine->GetPlayerManager()->IsPathRunning());
}

TEST_F(ScreenExportsTest, GameStartDropsTheOtherPlayersAndLayersToggle) {
    QL_EndInitialize();
    ASSERT_TRUE(AddPlayer(5, 10, 10, true));
    ASSERT_TRUE(AddPlayer(6, 12, 10));
    PlayerManager* players = engine->GetPlayerManager();
    QL_SetGameStart(0);  // unchanged: the players stay
    EXPECT_EQ(players->HasPlayer(6), 2);
    QL_SetGameStart(1);
    EXPECT_EQ(players->HasPlayer(6), 0);
    EXPECT_EQ(players->HasPlayer(5), 1) << "the own avatar stays known";
    EXPECT_EQ(engine->gameStarted, 1);

    EXPECT_EQ(QL_SetLayerVisible(0x80, 0), 1);
    EXPECT_EQ(engine->GetSceneManager()->GetLayerMask(), 0x7EFFFu & ~0x80u);
    EXPECT_EQ(QL_SetLayerVisible(0x80, 1), 1);
    EXPECT_EQ(engine->GetSceneManager()->GetLayerMask(), 0x7EFFFu);
}

TEST_F(ScreenExportsTest, MapQueriesAnswerForTheLoadedMapAndForMapFiles) {
    QL_EndInitialize();
    char name[17] = {};
    QlBlockPoint* table = reinterpret_cast<QlBlockPoint*>(1);
    // No map yet: an empty map's answers.
    EXPECT_EQ(QL_WorldWidth(), 0);
    EXPECT_EQ(QL_GetPointBlock(0, 0), 255);
    EXPECT_EQ(QL_CanArrived(0, 0, 0), 0);
    EXPECT_EQ(QL_GetMapLayer(), 100);
    EXPECT_EQ(QL_GetMapName(name, nullptr), 0);
    EXPECT_EQ(QL_GetMapExtInfo(0, nullptr), 0);
    EXPECT_EQ(QL_GetBigPath(&table), 0);
    EXPECT_EQ(table, nullptr);

    // A 60 x 40 map named "ab", zero, "c"; layer 7; extension bytes 5, 0xFF, 0x80; the last block
    // flagged 0x21 and block (3, 3) walled (0x01).
    MapContent content;
    content.width = 60;
    content.height = 40;
    content.name = std::string("ab\0c", 4);
    content.layer = 7;
    content.flags.assign(60 * 40, 0);
    content.flags.back() = 0x21;
    content.flags[3 * 60 + 3] = 0x01;
    const std::string path = tmp_ / "maps/queries.map";
    WriteMapFile(path, content);
    {
        std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(37);
        patch.write("\x05\xFF\x80", 3);
    }
    ASSERT_EQ(QL_changeMap(path.c_str(), 30, 20), 1);

    EXPECT_EQ(QL_WorldWidth(), 480);
    EXPECT_EQ(QL_WorldHeight(), 320);
    struct Block {
        int32_t x, y, flag, passable;
    };
    for (const Block& b : {Block{59, 39, 0x21, 0}, Block{60, 0, 255, 0}, Block{0, 40, 255, 0}, Block{-1, 5, 255, 0},
                           Block{3, 3, 0x01, 0}, Block{4, 3, 0, 1}}) {
        EXPECT_EQ(QL_GetPointBlock(b.x, b.y), b.flag) << b.x << "," << b.y;
        EXPECT_EQ(QL_CanArrived(b.x, b.y, 0), b.passable) << b.x << "," << b.y;
    }
    EXPECT_EQ(QL_GetMapLayer(), 7);
    EXPECT_EQ(QL_GetMapName(name, nullptr), 3);
    EXPECT_STREQ(name, "abc");
    std::memset(name, 0, sizeof name);
    EXPECT_EQ(QL_GetMapName(name, path.c_str()), 3) << "the same from the file";
    EXPECT_STREQ(name, "abc");
    std::memset(name, 0, sizeof name);
    EXPECT_EQ(QL_GetMapName(name, (path + ".none").c_str()), 0);
    EXPECT_STREQ(name, "");
    for (const char* from : {static_cast<const char*>(nullptr), path.c_str()}) {
        EXPECT_EQ(QL_GetMapExtInfo(0, from), 5);
        EXPECT_EQ(QL_GetMapExtInfo(1, from), -1);
        EXPECT_EQ(QL_GetMapExtInfo(2, from), -128);
        EXPECT_EQ(QL_GetMapExtInfo(3, from), 0);
    }

    // The remembered path is handed out in the map manager's table.
    std::vector<BlockPoint> walked;
    engine->GetMapManager()->FindPathRemembered({10, 10}, {40, 10}, walked, false);
    ASSERT_EQ(QL_GetBigPath(&table), 30);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0].x, 11);
    EXPECT_EQ(table[29].x, 40);
    EXPECT_EQ(table[29].y, 10);
    QlBlockPoint* first = table;
    engine->GetMapManager()->FindPathRemembered({10, 12}, {20, 12}, walked, false);
    EXPECT_EQ(QL_GetBigPath(&table), 10);
    EXPECT_EQ(table, first) << "a shorter path reuses the table";
    QL_ReleaseBigPath(table);  // the table stays with the map manager

    // A file that does not load leaves the layer at 100.
    EXPECT_EQ(QL_changeMap((path + ".none").c_str(), 1, 1), 0);
    EXPECT_EQ(QL_GetMapLayer(), 100);
}

TEST_F(ScreenExportsTest, StraightLegsAndDirections) {
    struct Case {
        QlBlockPoint from, to;
        std::vector<QlPathTurnPoint> want;
    };
    const Case cases[] = {
        {{10, 10}, {4, 8}, {{10, 10, 6}, {8, 8, 7}, {4, 8, 7}}},
        {{10, 10}, {12, 16}, {{10, 10, 1}, {10, 14, 2}, {12, 16, 2}}},
        {{10, 10}, {10, 10}, {}},
    };
    for (const Case& c : cases) {
        QlPathTurnPoint out[3] = {};
        const int16_t n = QL_GetFormatPath(&c.from, &c.to, out);
        ASSERT_EQ(n, static_cast<int16_t>(c.want.size())) << c.to.x << "," << c.to.y;
        for (int16_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].x, c.want[i].x) << i;
            EXPECT_EQ(out[i].y, c.want[i].y) << i;
            EXPECT_EQ(out[i].direction, c.want[i].direction) << i;
        }
    }
    QlPathTurnPoint out[3];
    const QlBlockPoint a{1, 1};
    EXPECT_EQ(QL_GetFormatPath(&a, nullptr, out), 0);
    EXPECT_EQ(QL_GetDirection(5, 5, 5, 9), 1);
    EXPECT_EQ(QL_GetDirection(5, 5, 2, 2), 6);
    EXPECT_EQ(QL_GetDirection(5, 5, 5, 5), 0);
}

}  // namespace
}  // namespace quillon::test
