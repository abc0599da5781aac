// The map's ground tiles and cell grid: names, places and flags of the tiles, the grey level,
// duplicates, indexes outside their section, damaged counts, and the cleanup at unload.
#include <string>

#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

using MapContentTest = WorldFixture;

// Ground picture i of the test maps: kind 2, words 1, 2, 3, 4, picture number 10 + i.
PictureRef Ground(uint16_t i) { return Kind2PictureRef(1, 2, 3, 4, static_cast<uint16_t>(10 + i)); }

// Packs the four words of Ground(i) 12 bits apart, the first on top, with the picture number in
// the low 16 bits: for i = 1 the low bits hold 11 and the word 4 starts at bit 16.
uint64_t GroundId(uint16_t i) {
    const uint64_t pack = (1ull << 36) | (2ull << 24) | (3ull << 12) | 4ull;
    return pack << 16 | (10u + i);
}

// Node and entity of a tile share this name. It uses the coordinates as stored in the map, not the
// scene position, so the same picture on the same place gives the same name and counts as one
// tile.
std::string GroundName(uint16_t i, int x, int y) {
    return "map_" + std::to_string(GroundId(i)) + "_" + std::to_string(x) + "_" + std::to_string(y);
}

SpriteEntity* EntityOf(SceneNode* node) {
    return node && node->NumAttachedObjects() == 1 ? dynamic_cast<SpriteEntity*>(node->GetAttachedObject(uint16_t{0}))
                                                   : nullptr;
}

// Section 1 lists two pictures, so 0 and 1 are the picture indexes that a tile record can use
// here.
MapContent TileMap(uint8_t grey, std::vector<CellSpec> cells, int16_t rows, int16_t columns) {
    MapContent s;
    s.greyLevel = grey;
    s.sectionData[1] = RefSection({Ground(0), Ground(1)});
    s.sectionData[5] = CellSection(rows, columns, cells);
    return s;
}

TEST_F(MapContentTest, TilesAreNamedPlacedAndFlaggedOncePerName) {
    std::vector<CellSpec> cells(2);
    // A record is x, y and picture index. The second repeats the first, index 2 lies one past the
    // two pictures and -1 before them, which leaves (1, 2) and (3, -1) to be made.
    cells[0].tiles = {{1, 2, 0}, {1, 2, 0}, {3, -1, 1}, {0, 0, 2}, {0, 0, -1}};
    cells[0].buildings = {{0, 0, 0, 9}};  // no building clips in this map
    cells[1].tiles = {{4, 5, 1}, {1, 2, 1}};
    ASSERT_TRUE(maps->ChangeMap(WriteMap("tiles.map", TileMap(0, cells, 1, 2)), 3, 3));

    struct Want {
        uint16_t picture;
        std::string name;
        float x, y;
    };
    // One tile step is 32 units and y is turned round, so tile (3, -1) stands at (96, 32) and tile
    // (4, 5) at (128, -160).
    const Want wants[] = {
        {0, GroundName(0, 1, 2), 32.0f, -64.0f},
        {1, GroundName(1, 3, -1), 96.0f, 32.0f},
        {1, GroundName(1, 4, 5), 128.0f, -160.0f},
        {1, GroundName(1, 1, 2), 32.0f, -64.0f},  // another picture on the same spot is another tile
    };
    SceneNode* mapNode = maps->GetMapNode();
    EXPECT_EQ(mapNode->NumChildren(), std::size(wants));
    EXPECT_EQ(maps->GetSpriteCount(), std::size(wants));
    EXPECT_EQ(maps->GetBuildingNode()->NumChildren(), 0u);
    for (const Want& w : wants) {
        auto* node = dynamic_cast<SceneNode*>(mapNode->GetChild(w.name));
        ASSERT_NE(node, nullptr) << w.name;
        EXPECT_EQ(node->GetPosition(), Vector3(w.x, w.y, maps->GetMapDepth())) << w.name;
        SpriteEntity* e = EntityOf(node);
        ASSERT_NE(e, nullptr) << w.name;
        EXPECT_EQ(e->GetName(), w.name);
        EXPECT_EQ(e->GetTypeId(), 3u);
        EXPECT_EQ(e->GetRenderGroup(), 1);
        EXPECT_EQ(e->GetEffectiveRenderGroup(), 1);
        EXPECT_EQ(e->GetQueryFlags(), 1u);
        EXPECT_EQ(e->GetVisibilityFlags(), 2u);
        auto* sprite = dynamic_cast<SimpleSprite*>(e->GetSprite());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetOwnerEntity(), e);
        EXPECT_EQ(sprite->GetPictureKey(), ResourceKey(2, GroundId(w.picture))) << w.name;
        EXPECT_EQ(sprite->GetColorMode(), 0);
    }

    // Cells: read as stored, every one created; the duplicate and the out-of-range records
    // create nothing.
    EXPECT_EQ(maps->GetCellRows(), 1);
    EXPECT_EQ(maps->GetCellColumns(), 2);
    EXPECT_EQ(maps->GetCellCount(), 2);
    EXPECT_EQ(maps->GetCreatedCellCount(), 2);
    const MapCell* first = maps->GetCell(0, 0);
    ASSERT_NE(first, nullptr);
    // The plain counts tell what the file stores, the created counts what came of it: five records
    // gave two tiles here.
    EXPECT_EQ(first->tileCount, 5);
    EXPECT_EQ(first->tilesCreated, 2);
    EXPECT_EQ(first->buildingCount, 1);
    EXPECT_EQ(first->buildingsCreated, 0);
    EXPECT_EQ(first->state, MapCell::kStateCreated);
    EXPECT_EQ(maps->GetCell(0, 1)->tilesCreated, 2);
    EXPECT_EQ(maps->GetCell(1, 0), nullptr);
    EXPECT_EQ(maps->GetCell(0, 2), nullptr);
}

// The tint repeats the grey byte in its three low bytes and leaves the top byte 0: 60 is 0x3C and
// gives 0x003C3C3C. Outside the range both colour mode and tint stay 0.
TEST_F(MapContentTest, GreyLevelColoursOnlyFromOneTo127) {
    struct Case {
        uint8_t grey;
        int32_t wantMode;
        uint32_t wantTint;
    };
    const Case cases[] = {{60, 6, 0x003C3C3Cu}, {1, 6, 0x00010101u}, {127, 6, 0x007F7F7Fu},
                          {0, 0, 0u},           {128, 0, 0u},        {200, 0, 0u}};
    for (const Case& c : cases) {
        std::vector<CellSpec> cells(1);
        cells[0].tiles = {{2, 2, 0}};
        // Each case needs its own file name: ChangeMap does not load again when the name equals
        // the last one, and the checks would then see the tile of the previous grey level.
        const std::string file = "grey" + std::to_string(c.grey) + ".map";
        ASSERT_TRUE(maps->ChangeMap(WriteMap(file, TileMap(c.grey, cells, 1, 1)), 1, 1)) << int(c.grey);
        SpriteEntity* e = EntityOf(dynamic_cast<SceneNode*>(maps->GetMapNode()->GetChild(GroundName(0, 2, 2))));
        ASSERT_NE(e, nullptr) << int(c.grey);
        auto* sprite = dynamic_cast<SimpleSprite*>(e->GetSprite());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetColorMode(), c.wantMode) << int(c.grey);
        EXPECT_EQ(sprite->GetTint(), c.wantTint) << int(c.grey);
    }
}

TEST_F(MapContentTest, UnloadAndReloadLeaveNoObjectBehind) {
    std::vector<CellSpec> cells(4);
    // Two tiles per cell with the cell number as x make eight different names, so none is dropped
    // as a duplicate. Tile (3, 0) comes from the last cell.
    for (int16_t i = 0; i < 4; ++i) cells[i].tiles = {{i, 0, 0}, {i, 1, 1}};
    const std::string full = WriteMap("full.map", TileMap(0, cells, 2, 2));
    ASSERT_TRUE(maps->ChangeMap(full, 1, 1));
    EXPECT_EQ(maps->GetMapNode()->NumChildren(), 8u);
    EXPECT_NE(scene->GetSceneNode(GroundName(0, 3, 0)), nullptr);

    // Another map without content: nothing of the first is left in the scene.
    ASSERT_TRUE(maps->ChangeMap(WriteMap("empty.map", MapContent{}), 1, 1));
    EXPECT_EQ(maps->GetMapNode()->NumChildren(), 0u);
    EXPECT_EQ(maps->GetSpriteCount(), 0u);
    // Asks the scene itself, since a node that was only detached would leave the child count at 0
    // and still be found by name.
    EXPECT_EQ(scene->GetSceneNode(GroundName(0, 3, 0)), nullptr);
    EXPECT_EQ(maps->GetCellCount(), 0);
    EXPECT_TRUE(maps->GetGroundRefs().empty());

    // Reading the same file twice in a row makes its tiles again, once.
    ASSERT_TRUE(maps->ReadMapFile(full));
    ASSERT_TRUE(maps->ReadMapFile(full));
    EXPECT_EQ(maps->GetMapNode()->NumChildren(), 8u);
    EXPECT_EQ(maps->GetSpriteCount(), 8u);

    // A refused file after a loaded one.
    MapContent bad;
    bad.version = 2;
    EXPECT_FALSE(maps->ChangeMap(WriteMap("bad.map", bad), 1, 1));
    EXPECT_EQ(maps->GetMapNode()->NumChildren(), 0u);
    EXPECT_EQ(maps->GetSpriteCount(), 0u);
    // The destructor frees the rest (checked by the leak sanitizer).
    ASSERT_TRUE(maps->ChangeMap(full, 1, 1));
}

// Counts that the file cannot hold are refused before anything is allocated for them (a
// bigger allocation than the machine has would end the test).
TEST_F(MapContentTest, DamagedCountsCreateNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> ground;
        std::vector<uint8_t> cells;
        size_t wantGround;
        int32_t wantCells;
        size_t wantTiles;
    };
    // The tile uses picture 0, so it appears only if both sections were accepted.
    std::vector<CellSpec> one(1);
    one[0].tiles = {{0, 0, 0}};
    const std::vector<uint8_t> goodCells = CellSection(1, 1, one);
    const std::vector<uint8_t> goodGround = RefSection({Ground(0)});
    // The two sections are judged apart: a bad ground count leaves no pictures but the cell is
    // still read, and a bad grid leaves the pictures in place. -1 x -1 is 1, so a check of the
    // product alone would let two negative counts pass.
    const Case cases[] = {
        {"sound", goodGround, goodCells, 1, 1, 1},
        {"ground count past the file", RefSection({Ground(0)}, 0x7FFFFFFF), goodCells, 0, 1, 0},
        {"negative ground count", RefSection({Ground(0)}, -5), goodCells, 0, 1, 0},
        {"zero ground count", RefSection({Ground(0)}, 0), goodCells, 0, 1, 0},
        {"cell grid past the file", goodGround, CellSection(32767, 32767, one), 1, 0, 0},
        {"two negative cell counts", goodGround, CellSection(-1, -1, one), 1, 0, 0},
        {"no cells", goodGround, CellSection(0, 5, one), 1, 0, 0},
    };
    for (const Case& c : cases) {
        MapContent s;
        s.sectionData[1] = c.ground;
        s.sectionData[5] = c.cells;
        ASSERT_TRUE(maps->ChangeMap(WriteMap(std::string(c.what) + ".map", s), 0, 0)) << c.what;
        EXPECT_EQ(maps->GetGroundRefs().size(), c.wantGround) << c.what;
        EXPECT_EQ(maps->GetCellCount(), c.wantCells) << c.what;
        EXPECT_EQ(maps->GetMapNode()->NumChildren(), c.wantTiles) << c.what;
    }
}

TEST_F(MapContentTest, CellWhoseRecordsRunPastTheEndEndsTheGrid) {
    std::vector<CellSpec> cells(2);
    cells[0].tiles = {{0, 0, 0}};
    cells[1].tiles = {{1, 0, 0}, {2, 0, 0}};
    std::vector<uint8_t> body = CellSection(1, 3, cells);
    // Cell 1 claims 100 tiles (the third cell is missing altogether).
    const size_t cell1 = 4 + 2 + 8 + 2;
    // cell1 is 16, where the tile count of cell 1 starts behind the grid's head and cell 0 with
    // its one tile; another tile in cell 0 would move it. Only one byte changes, from 2 to 100.
    body[cell1] = 100;
    MapContent s;
    s.sectionData[1] = RefSection({Ground(0)});
    s.sectionData[5] = body;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("cut.map", s), 0, 0));
    // The grid keeps the size it claims. Cells that could not be read exist empty and count as
    // created, so GetCell gives no null for them.
    EXPECT_EQ(maps->GetCellCount(), 3);
    EXPECT_EQ(maps->GetCreatedCellCount(), 3);
    EXPECT_EQ(maps->GetCell(0, 0)->tilesCreated, 1);
    // Cell 1 does hold two complete records, but its tiles are dropped as a whole, not kept up to
    // the point where the data ends.
    EXPECT_TRUE(maps->GetCell(0, 1)->tiles.empty());
    EXPECT_TRUE(maps->GetCell(0, 2)->tiles.empty());
    EXPECT_EQ(maps->GetMapNode()->NumChildren(), 1u);
    EXPECT_NE(maps->GetMapNode()->GetChild(GroundName(0, 0, 0)), nullptr);
}

}  // namespace
}  // namespace quillon::test
