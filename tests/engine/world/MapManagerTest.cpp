// Reading map files, changing maps, placing the view and keeping the camera on the map.
#include <cmath>

#include "engine/core/scene/SceneNode.h"
#include "engine/world/Player.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

using MapManagerTest = WorldFixture;

TEST_F(MapManagerTest, ConstructionMakesGroupsNodesAndAnEmptyManager) {
    EXPECT_NE(groups->FindGroup("building"), nullptr);
    EXPECT_NE(groups->FindGroup("map"), nullptr);
    ASSERT_NE(maps->GetBuildingNode(), nullptr);
    ASSERT_NE(maps->GetMapNode(), nullptr);
    EXPECT_EQ(maps->GetBuildingNode()->GetParent(), scene->GetRootSceneNode());
    EXPECT_EQ(maps->GetMapNode()->GetParent(), scene->GetRootSceneNode());
    EXPECT_FLOAT_EQ(maps->GetMapDepth(), -scene->GetCamera()->GetCameraDistance());
    // Half views are counted in blocks of 4 units: 1024 / 2 / 4 = 128 and 768 / 2 / 4 = 96.
    EXPECT_EQ(maps->GetHalfViewWidth(), 128);
    EXPECT_EQ(maps->GetHalfViewHeight(), 96);
    EXPECT_FALSE(maps->IsLoaded());
    EXPECT_EQ(maps->GetMapLayer(), 100);
    EXPECT_EQ(MapManager::Instance(), maps.get());
    maps.reset();
    EXPECT_EQ(MapManager::Instance(), nullptr);
    EXPECT_EQ(scene->GetSceneNode("map"), nullptr);
    EXPECT_EQ(scene->GetSceneNode("building"), nullptr);
}

struct HeaderCase {
    const char* what;
    std::string name;
    uint8_t layer, cellW, cellH;
    std::string wantName;
    int32_t wantLayer, wantCellW, wantCellH;
};

TEST_F(MapManagerTest, HeaderDefaultsAndTrimmedName) {
    // A zero byte in the header means that no value is given, and the default takes its place:
    // layer 100, cells of 16 x 12. A name of sixteen bytes fills its field without a closing zero,
    // so the reader has to stop by length.
    const HeaderCase cases[] = {
        {"all defaults", "Town", 0, 0, 0, "Town", 100, 16, 12},
        {"given values", "Harbour", 7, 20, 10, "Harbour", 7, 20, 10},
        {"blanks trimmed", " \tOld Mill\r ", 0, 0, 0, "Old Mill", 100, 16, 12},
        {"full sixteen bytes", "ABCDEFGHIJKLMNOP", 255, 1, 1, "ABCDEFGHIJKLMNOP", 255, 1, 1},
    };
    for (const auto& c : cases) {
        MapContent s;
        s.name = c.name;
        s.layer = c.layer;
        s.cellWidth = c.cellW;
        s.cellHeight = c.cellH;
        // One file name serves all cases because ReadMapFile reads the file each time; ChangeMap
        // would skip a name it already has.
        ASSERT_TRUE(maps->ReadMapFile(WriteMap("h.map", s))) << c.what;
        EXPECT_EQ(maps->GetMapName(), c.wantName) << c.what;
        EXPECT_EQ(maps->GetMapLayer(), c.wantLayer) << c.what;
        EXPECT_EQ(maps->GetCellWidth(), c.wantCellW) << c.what;
        EXPECT_EQ(maps->GetCellHeight(), c.wantCellH) << c.what;
    }
}

TEST_F(MapManagerTest, SectionOffsetsAndWalkFlags) {
    MapContent s;
    s.width = 3;
    s.height = 2;
    s.group = 0x1234;
    // Sections 1, 3, 4 and 7 come back one lower than stored (201 as 200, 1 as 0), while 8 and 11
    // keep their value, and so do the zeros and the -3.
    s.sections = {0, 201, 0, 1, 5000, -3, 0, 77, 88, 0, 0, 12};
    s.flags = {1, 2, 3, 4, 5, 0x10};
    const std::string path = WriteMap("s.map", s);
    ASSERT_TRUE(maps->ReadMapFile(path));
    const int32_t want[12] = {0, 200, 0, 0, 4999, -3, 0, 76, 88, 0, 0, 12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(maps->GetSectionOffset(i), want[i]) << "section " << i;
    EXPECT_EQ(maps->GetSectionOffset(12), 0);
    EXPECT_EQ(maps->GetSectionOffset(-1), 0);
    EXPECT_EQ(maps->GetWidth(), 3);
    EXPECT_EQ(maps->GetHeight(), 2);
    EXPECT_EQ(maps->GetMapGroup(), 0x1234);
    // Flags lie row by row, so block (x, y) is entry y * 3 + x: (0, 1) is entry 3 with value 4,
    // and (2, 1) is the last one.
    EXPECT_EQ(maps->GetWalkFlag(0, 0), 1);
    EXPECT_EQ(maps->GetWalkFlag(2, 0), 3);
    EXPECT_EQ(maps->GetWalkFlag(0, 1), 4);
    EXPECT_EQ(maps->GetWalkFlag(2, 1), 0x10);
    EXPECT_EQ(maps->GetDynamicFlag(1, 1), 0);
    // One block past each of the four edges. The first element names the pair type for the plain
    // braces after it.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(maps->GetWalkFlag(x, y), 0xFF) << x << "," << y;
        EXPECT_TRUE(maps->GetBlockGrid().IsBlocked(x, y, 0x04)) << x << "," << y;
    }
    EXPECT_TRUE(maps->GetBlockGrid().IsBlocked(2, 1, 0x11)) << "layer 1 tests 0x10";
    EXPECT_FALSE(maps->GetBlockGrid().IsBlocked(2, 1, 0x02));
    EXPECT_NE(maps->GetFile(), nullptr) << "the file stays open";
    maps->Unload();
    EXPECT_EQ(maps->GetFile(), nullptr);
    EXPECT_EQ(maps->GetSectionOffset(1), 0);
}

TEST_F(MapManagerTest, ShortWalkFlagsReadAsBlocked) {
    MapContent s;
    s.width = 4;
    s.height = 3;
    s.flags = {0, 1, 0, 2, 0};
    ASSERT_TRUE(maps->ReadMapFile(WriteMap("short.map", s)));
    // Five flags cover row 0 and the first block of row 1. Block (0, 1) is entry 4, the last one
    // stored; (1, 1) would be entry 5 and reads as blocked.
    EXPECT_EQ(maps->GetWalkFlag(3, 0), 2);
    EXPECT_EQ(maps->GetWalkFlag(0, 1), 0);
    EXPECT_EQ(maps->GetWalkFlag(1, 1), 0xFF);
    EXPECT_EQ(maps->GetWalkFlag(3, 2), 0xFF);
    // Only the blocks the file holds can be open; the dynamic layer reads 0 until a block is set.
    const BlockGrid& grid = maps->GetBlockGrid();
    // The open area is a box around the stored blocks, so it can hold closed ones: row 1 belongs
    // to it for the sake of (0, 1), although (1, 1) is blocked.
    EXPECT_EQ(grid.OpenArea().minX, 0);
    EXPECT_EQ(grid.OpenArea().maxX, 3);
    EXPECT_EQ(grid.OpenArea().minY, 0);
    EXPECT_EQ(grid.OpenArea().maxY, 1);
    EXPECT_EQ(grid.GetDynamicFlag(2, 2), 0);
    // Block (2, 2) has no walk flag in the file, yet its dynamic flag can be set, as the two
    // layers are kept apart. The grid reference above sees the change because both calls give the
    // same object.
    maps->GetBlockGrid().SetDynamicFlag(2, 2, 0x10);
    EXPECT_EQ(grid.GetDynamicFlag(2, 2), 0x10);
    EXPECT_EQ(grid.GetDynamicFlag(1, 2), 0);
    EXPECT_EQ(grid.GetDynamicFlag(4, 2), 0xFF);
}

// 4096 x 4096 is 16,777,216 blocks and still accepted. None of them is open, so a path search has
// nowhere to go and gives 0.
TEST_F(MapManagerTest, AClaimedGridWithoutFlagsIsClosedAndSearchesStayShort) {
    MapContent s;
    s.width = 4096;
    s.height = 4096;
    s.fullFlags = false;  // the file holds no walk flags at all
    ASSERT_TRUE(maps->ReadMapFile(WriteMap("claimed.map", s)));
    EXPECT_TRUE(maps->GetBlockGrid().OpenArea().Empty());
    EXPECT_EQ(maps->GetWalkFlag(4095, 4095), 0xFF);
    std::vector<BlockPoint> path;
    EXPECT_EQ(maps->FindPath({1, 1}, {20, 20}, path, false), 0);
}

TEST_F(MapManagerTest, RefusedFilesLeaveTheManagerEmpty) {
    struct Case {
        const char* what;
        MapContent content;
        bool write;
    };
    std::vector<Case> cases;
    // The name is set before the edit so that each written file carries one; an empty map name
    // afterwards shows that nothing of a refused header is kept.
    auto add = [&](const char* what, auto edit, bool write = true) {
        MapContent s;
        s.name = "Bad";
        edit(s);
        cases.push_back({what, s, write});
    };
    add("missing file", [](MapContent&) {}, false);
    add("version 2", [](MapContent& s) { s.version = 2; });
    add("version 0", [](MapContent& s) { s.version = 0; });
    add("negative width", [](MapContent& s) { s.width = -5; });
    add("negative height", [](MapContent& s) { s.height = -1; });
    // The offset table starts at byte 92 and ends at 140, so 91 and 139 each stop one byte short
    // of what the reader needs next.
    add("short header", [](MapContent& s) { s.truncateTo = 91; });
    add("short offset table", [](MapContent& s) { s.truncateTo = 139; });
    // 4097 x 4097 is 16,785,409 blocks, just above the accepted 4096 x 4096. Without fullFlags the
    // writer does not add a byte for each of them.
    add("too many blocks", [](MapContent& s) {
        s.width = 4097;
        s.height = 4097;
        s.fullFlags = false;
    });
    for (const auto& c : cases) {
        // A good map first, so that the refusal has something to clear.
        ASSERT_TRUE(maps->ReadMapFile(WriteMap("good.map", MapContent{})));
        const std::string path = c.write ? WriteMap("bad.map", c.content) : (dir / "none.map").string();
        EXPECT_FALSE(maps->ReadMapFile(path)) << c.what;
        EXPECT_EQ(maps->GetWidth(), 0) << c.what;
        EXPECT_EQ(maps->GetHeight(), 0) << c.what;
        EXPECT_EQ(maps->GetFile(), nullptr) << c.what;
        EXPECT_EQ(maps->GetMapName(), "") << c.what;
        EXPECT_EQ(maps->GetSectionOffset(1), 0) << c.what;
        EXPECT_EQ(maps->GetWalkFlag(0, 0), 0xFF) << c.what;
        EXPECT_FALSE(maps->IsLoaded()) << c.what;
    }
}

TEST_F(MapManagerTest, ChangeMapLoadsOncePerFileName) {
    MapContent a;
    a.width = 300;
    a.height = 200;
    MapContent b;
    b.width = 400;
    b.height = 100;
    b.name = "Field";
    const std::string pathA = WriteMap("maps/Town.map", a);
    WriteMap("maps/field.map", b);

    EXPECT_TRUE(maps->ChangeMap(pathA, 150, 100));
    EXPECT_TRUE(maps->IsLoaded());
    EXPECT_EQ(maps->GetFileName(), "town.map");
    // The camera stands in the middle of the block, with y turned round: 150 * 4 + 2 = 602 and
    // -(100 * 4 + 2) = -402.
    EXPECT_EQ(CameraPos(), Vector3(602, -402, 0));
    EXPECT_EQ(maps->GetViewCentreX(), 150);

    // The same name in another case and folder, with backslashes: only the view moves.
    EXPECT_FALSE(maps->ChangeMap("C:\\Game\\MAPS\\TOWN.MAP", 10, 20));
    // False from ChangeMap means only that nothing was loaded by this call; IsLoaded tells whether
    // a map is there.
    EXPECT_TRUE(maps->IsLoaded());
    EXPECT_EQ(maps->GetWidth(), 300);
    // The view is not held to the camera bounds here: 42 is less than half the screen width of
    // 512.
    EXPECT_EQ(CameraPos(), Vector3(42, -82, 0));

    // Another map replaces it.
    EXPECT_TRUE(maps->ChangeMap((dir / "maps" / "field.map").string(), 1, 1));
    EXPECT_EQ(maps->GetWidth(), 400);
    EXPECT_EQ(maps->GetMapName(), "Field");
    EXPECT_EQ(maps->GetFileName(), "field.map");

    // A client's path with backslashes and other case finds the file on disk.
    const std::string windowsStyle = dir.string() + "\\MAPS\\TOWN.MAP";
    EXPECT_TRUE(maps->ChangeMap(windowsStyle, 1, 1));
    EXPECT_EQ(maps->GetWidth(), 300);
}

TEST_F(MapManagerTest, FailedLoadRemembersTheNameAndLeavesNoMap) {
    ASSERT_TRUE(maps->ChangeMap(WriteMap("a.map", MapContent{}), 1, 1));
    const std::string late = (dir / "late.map").string();
    EXPECT_FALSE(maps->ChangeMap(late, 2, 2));
    EXPECT_FALSE(maps->IsLoaded());
    EXPECT_EQ(maps->GetWidth(), 0);
    EXPECT_EQ(maps->GetFileName(), "late.map");

    // The file appears now; the same name still does not load it.
    WriteMap("late.map", MapContent{});
    // The name was kept although the load failed, so this call counts as a repeat. A caller cannot
    // tell the two cases apart by the result, which is false both times.
    EXPECT_FALSE(maps->ChangeMap(late, 2, 2));
    EXPECT_FALSE(maps->IsLoaded());
    EXPECT_EQ(maps->GetWidth(), 0);
}

TEST_F(MapManagerTest, ViewCentreOutsideTheMapLeavesTheCamera) {
    MapContent s;
    s.width = 50;
    s.height = 40;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("v.map", s), 5, 6));
    const Vector3 before = CameraPos();
    ASSERT_EQ(before, Vector3(22, -26, 0));
    // 50 and 40 are the first column and row outside, and a refused centre changes neither the
    // camera nor the stored view centre. Block (49, 39) below is the last one inside and gives 49
    // * 4 + 2 = 198 and -(39 * 4 + 2) = -158.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {50, 0}, {0, 40}, {1000, 1000}}) {
        maps->SetViewCentre(x, y);
        EXPECT_EQ(CameraPos(), before) << x << "," << y;
        EXPECT_EQ(maps->GetViewCentreX(), 5);
    }
    maps->SetViewCentre(49, 39);
    EXPECT_EQ(CameraPos(), Vector3(198, -158, 0));
}

// A map of 1000 blocks is 4000 units wide, so x may run from 512 to 4000 - 512 = 3488 and y from
// -384 down to -3616. With 100 blocks the far limit, 400 - 512 = -112, falls below the near one;
// the near one wins and each point ends at 512. Points on a limit count as unchanged, and the two
// axes are held independently.
TEST_F(MapManagerTest, ClampCameraKeepsThePointOnTheMap) {
    struct Case {
        int16_t w, h;
        Vector3 in, out;
        bool changed;
    };
    // Device 1024 x 768: half sizes 512 and 384.
    const Case cases[] = {
        {1000, 1000, {2000, -2000, 0}, {2000, -2000, 0}, false},
        {1000, 1000, {10, -10, 0}, {512, -384, 0}, true},
        {1000, 1000, {3999, -3999, 0}, {3488, -3616, 0}, true},
        {1000, 1000, {512, -3616, 0}, {512, -3616, 0}, false},
        {100, 100, {0, -200, 0}, {512, -384, 0}, true},  // narrower and lower than the screen
        {100, 100, {5000, -200, 0}, {512, -384, 0}, true},
        {100, 100, {300, -5000, 0}, {512, -384, 0}, true},
        {100, 100, {512, -384, 0}, {512, -384, 0}, false},
        {100, 1000, {300, -2000, 0}, {512, -2000, 0}, true},
    };
    for (const auto& c : cases) {
        MapContent s;
        s.width = c.w;
        s.height = c.h;
        ASSERT_TRUE(maps->ReadMapFile(WriteMap("c.map", s)));
        Vector3 p = c.in;
        EXPECT_EQ(maps->ClampCamera(p), c.changed) << c.w << "x" << c.h << " " << c.in.x << "," << c.in.y;
        EXPECT_EQ(p, c.out) << c.w << "x" << c.h << " " << c.in.x << "," << c.in.y;
    }
}

TEST_F(MapManagerTest, ResizeRecomputesHalfViewAndBounds) {
    MapContent s;
    s.width = 1000;
    s.height = 1000;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("r.map", s), 7, 8));
    device->Resize(801.0f, 600.0f);
    // The new size reaches the manager through this call. The odd width shows the rounding: 801 /
    // 2 / 4 is cut to 100 blocks, while the camera bound keeps the exact half, 400.5.
    maps->OnResize();
    EXPECT_EQ(maps->GetHalfViewWidth(), 100);
    EXPECT_EQ(maps->GetHalfViewHeight(), 75);
    EXPECT_FLOAT_EQ(maps->GetCameraMinX(), 400.5f);
    EXPECT_FLOAT_EQ(maps->GetCameraMaxY(), -300.0f);
    // The camera stays on block (7, 8), 7 * 4 + 2 = 30, although that lies left of the new bound;
    // a resize does not clamp it.
    EXPECT_EQ(CameraPos(), Vector3(30, -34, 0));
}

TEST_F(MapManagerTest, ClearMapSceneDeletesEveryPlayer) {
    AddPlayer(1, 10, -10, true);
    AddPlayer(2);
    AddPlayer(3);
    maps->ClearMapScene();
    EXPECT_EQ(players->HasPlayer(2), 0);
    EXPECT_EQ(players->HasPlayer(3), 0);
    // The own id has to go back to -1 with the players, or it would name one that no longer
    // exists.
    EXPECT_EQ(players->GetOwnId(), -1);
    EXPECT_EQ(players->GetPoolSize(), 2u);
}

}  // namespace
}  // namespace quillon::test
