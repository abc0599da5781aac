// Buildings and parallax backgrounds of a map, made from clips of a pack that the pack writer
// makes: parts by kind, alpha and grey, names and places, backgrounds' boxes and parallax.
#include <string>

#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "tests/engine/core/Fixtures.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

// Pack 0x77 of kind 4. Clip 1 is a building: one frame per part kind (header byte 20 holds
// the kind in its high four bits), a kind without a render group and a frame of another clip
// code. Clip 2 is a background of two frames. Clip 3 has only a kind-1 frame.
const char* kTown = R"(
pack town kind=4 priority=1
  block ref=k4:0x77
    clip code=1
      frame code=0x01000011 left=10 top=20 width=8 height=4 bytes=0x10,0,0,0
        piece image=png:8x4:FF112233
      frame code=0x01000012 left=-6 top=3 width=2 height=2 bytes=0x23,1,0,0
        piece image=png:2x2:FF112233
      frame code=0x01000013 bytes=0x2F,0,0,0
        piece image=png:2x2:FF112233
      frame code=0x01000014 bytes=0x30,0,0,1 shorts=0,0,5,7
        piece image=png:2x2:FF112233
      frame code=0x01000015 bytes=0x40,0,1,1
        piece image=png:2x2:FF112233
      frame code=0x01000016 bytes=0x50,0,1,0
        piece image=png:2x2:FF112233
      frame code=0x01000017 bytes=0x00,0,0,0
        piece image=png:2x2:FF112233
      frame code=0x02000018 bytes=0x10,0,0,0
        piece image=png:2x2:FF112233
    clip code=2
      frame code=0x02000001 left=0 top=0 width=100 height=60
        piece image=png:2x2:FF445566
      frame code=0x02000002 left=50 top=10 width=80 height=40
        piece image=png:2x2:FF445566
    clip code=3
      frame code=0x03000001 bytes=0x10,0,0,0
        piece image=png:2x2:FF778899
)";

class MapBuildingPackTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteData(data.Path(), kTown);
        sources.AddSource(data.File("town.pdp").c_str(), 0, 0, 0, 0);
        sources.AddSource(data.File("town.vnp").c_str(), 0, 0, 0, 0);
    }

    SceneNode* Child(SceneNode* parent, const std::string& name) const {
        return dynamic_cast<SceneNode*>(parent ? parent->GetChild(name) : nullptr);
    }
    static SpriteEntity* EntityOf(SceneNode* node) {
        return node && node->NumAttachedObjects() == 1
                   ? dynamic_cast<SpriteEntity*>(node->GetAttachedObject(uint16_t{0}))
                   : nullptr;
    }
    static SimpleSprite* SpriteOf(SceneNode* node) {
        SpriteEntity* e = EntityOf(node);
        return e ? dynamic_cast<SimpleSprite*>(e->GetSprite()) : nullptr;
    }

    TempDir data;
    SourceFileManager sources;
};

MapContent BuildingMap(uint8_t grey, uint8_t alpha, std::vector<BuildingSpec> buildings) {
    MapContent s;
    s.greyLevel = grey;
    s.mapAlpha = alpha;
    // Clip 0: the building; clip 1: not in any pack.
    s.sectionData[2] = RefSection({Kind4ClipRef(0x77, 1), Kind4ClipRef(0x99, 1), Kind4ClipRef(0x77, 3)});
    std::vector<CellSpec> cells(1);
    cells[0].buildings = std::move(buildings);
    s.sectionData[5] = CellSection(1, 1, cells);
    return s;
}

TEST_F(MapBuildingPackTest, BuildingPartsByKind) {
    ASSERT_TRUE(maps->ChangeMap(WriteMap("b.map", BuildingMap(60, 90, {{2, 3, 0, 4000000000u}})), 1, 1));
    ASSERT_NE(maps->GetPreloadedClip(0), nullptr);
    EXPECT_EQ(maps->GetPreloadedClip(1), nullptr);

    SceneNode* building = Child(maps->GetBuildingNode(), "building_4000000000_2_3");
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->GetPosition(), Vector3(64.0f, -96.0f, 0.0f));

    struct Want {
        uint32_t code;
        uint8_t group;
        uint32_t type;
        int64_t bias;
        int32_t alphaMode;
        uint32_t tint;  // alpha, grey, grey, grey
        int32_t colorMode;
        bool noClock;
    };
    const int64_t kind3Bias = static_cast<int64_t>(static_cast<uint64_t>((5 + 7) * 2 * 65536) << 32);
    const Want wants[] = {
        {0x11, 1, 3, 0, 0, 0x003C3C3Cu, 6, false},
        {0x12, 5, 3, 0, 0, 0x003C3C3Cu, 6, true},
        {0x13, 7, 3, 0, 0, 0x003C3C3Cu, 6, false},    // 2 + 15 held at 7
        {0x14, 12, 2, kind3Bias, 3, 0xCC000000u, 0, false},  // byte 23: alpha 204; no grey from kind 3 on
        {0x15, 15, 3, 0, 3, 0x5A000000u, 0, false},   // bytes 22 and 23: the map alpha wins
        {0x16, 16, 3, 0, 3, 0x5A000000u, 0, false},
    };
    EXPECT_EQ(building->NumChildren(), std::size(wants));  // no kind-0 part, no other clip's frame
    for (const Want& w : wants) {
        const std::string name = "building_4000000000_2_3_" + std::to_string(w.code);
        SceneNode* node = Child(building, name);
        ASSERT_NE(node, nullptr) << name;
        SpriteEntity* e = EntityOf(node);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->GetName(), name);
        EXPECT_EQ(e->GetRenderGroup(), w.group) << name;
        EXPECT_EQ(e->GetTypeId(), w.type) << name;
        EXPECT_EQ(e->GetRenderOrderBias(), w.bias) << name;
        EXPECT_EQ(e->GetVisibilityFlags(), 4u) << name;
        EXPECT_EQ(e->GetQueryFlags(), 2u) << name;
        if (w.type == 3) {
            EXPECT_EQ(e->GetEffectiveRenderGroup(), w.group) << name;
        }
        SimpleSprite* sprite = SpriteOf(node);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetAlphaMode(), w.alphaMode) << name;
        EXPECT_EQ(sprite->GetColorMode(), w.colorMode) << name;
        EXPECT_EQ(sprite->GetTint(), w.tint) << name;
        EXPECT_EQ(sprite->GetStartTime() == 0, w.noClock) << name;
        EXPECT_EQ(sprite->GetPictureKey(), ResourceKey(4, 0x77ull << 16 | 1u << 12 | w.code)) << name;
    }
    // Parts stand at their frame's offsets, x right and y down, at the map's depth.
    EXPECT_EQ(Child(building, "building_4000000000_2_3_17")->GetPosition(), Vector3(10.0f, -20.0f, maps->GetMapDepth()));
    EXPECT_EQ(Child(building, "building_4000000000_2_3_18")->GetPosition(), Vector3(-6.0f, -3.0f, maps->GetMapDepth()));
}

TEST_F(MapBuildingPackTest, ClipsOutOfRangeOrMissingAndDuplicates) {
    const std::vector<BuildingSpec> buildings = {
        {0, 0, 0, 1}, {0, 0, 0, 1},  // the same building twice: one
        {1, 0, 1, 2},                // a clip in no pack: an empty node
        {2, 0, 3, 3},                // past the clip section: nothing
        {3, 0, -1, 4},               // negative: nothing
        {4, 0, 2, 5},                // clip 3: one part
    };
    ASSERT_TRUE(maps->ChangeMap(WriteMap("c.map", BuildingMap(200, 0, buildings)), 1, 1));
    SceneNode* root = maps->GetBuildingNode();
    EXPECT_EQ(root->NumChildren(), 3u);
    ASSERT_NE(Child(root, "building_1_0_0"), nullptr);
    EXPECT_EQ(Child(root, "building_1_0_0")->NumChildren(), 6u);
    ASSERT_NE(Child(root, "building_2_1_0"), nullptr);
    EXPECT_EQ(Child(root, "building_2_1_0")->NumChildren(), 0u);
    EXPECT_EQ(Child(root, "building_3_2_0"), nullptr);
    EXPECT_EQ(Child(root, "building_4_3_0"), nullptr);
    SceneNode* small = Child(Child(root, "building_5_4_0"), "building_5_4_0_1");
    ASSERT_NE(small, nullptr);
    // Grey 200 leaves the parts uncoloured.
    EXPECT_EQ(SpriteOf(small)->GetColorMode(), 0);
    EXPECT_EQ(SpriteOf(Child(Child(root, "building_1_0_0"), "building_1_0_0_17"))->GetColorMode(), 0);
    const MapCell* cell = maps->GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->buildingCount, 6);
    EXPECT_EQ(cell->buildingsCreated, 3);

    EXPECT_EQ(maps->GetSpriteCount(), 7u);
    maps->Unload();
    EXPECT_EQ(root->NumChildren(), 0u);
    EXPECT_EQ(maps->GetSpriteCount(), 0u);
    EXPECT_EQ(scene->GetSceneNode("building_1_0_0_17"), nullptr);
    EXPECT_EQ(maps->GetPreloadedClip(0), nullptr);
}

// A background of clip 2: frames reach x 130 and y 60, so its half size is 65 x 30.
MapContent BackgroundMap(float factor) {
    MapContent s;
    s.width = 200;
    s.height = 200;
    s.cellWidth = 10;
    s.cellHeight = 5;
    s.sectionData[7] = BackgroundSection({{Kind4ClipRef(0x77, 2), 20, 30, factor}, {Kind4ClipRef(0x99, 2), 0, 0, 1}});
    return s;
}

TEST_F(MapBuildingPackTest, BackgroundPlaceBoxAndParts) {
    ASSERT_TRUE(maps->ChangeMap(WriteMap("bg.map", BackgroundMap(2.0f)), 150, 150));
    ASSERT_EQ(maps->GetBackgroundCount(), 2);
    const MapBackground& bg = maps->GetBackgrounds()[0];
    EXPECT_TRUE(bg.loaded);
    EXPECT_FALSE(maps->GetBackgrounds()[1].loaded);  // its clip is in no pack
    EXPECT_EQ(maps->GetBuildingNode()->GetChild("building_Background_1"), nullptr);
    EXPECT_FLOAT_EQ(bg.halfWidth, 65.0f);
    EXPECT_FLOAT_EQ(bg.halfHeight, 30.0f);
    EXPECT_FLOAT_EQ(bg.centreX, 80.0f + 65.0f);
    EXPECT_FLOAT_EQ(bg.centreY, -(120.0f + 30.0f));
    EXPECT_FLOAT_EQ(bg.factor, 2.0f);
    // Box half extents (4 * cell size + half size) / factor.
    EXPECT_TRUE(bg.box.IsFinite());
    EXPECT_EQ(bg.box.GetMinimum(), Vector3(145.0f - 52.5f, -150.0f - 25.0f, -0.5f));
    EXPECT_EQ(bg.box.GetMaximum(), Vector3(145.0f + 52.5f, -150.0f + 25.0f, 0.5f));

    // The view (block 150, 150) is outside the box: the node stays on the centre.
    SceneNode* node = Child(maps->GetBuildingNode(), "building_Background_0");
    ASSERT_EQ(node, bg.node);
    EXPECT_EQ(node->GetPosition(), Vector3(145.0f, -150.0f, -0.5f));
    ASSERT_EQ(node->NumChildren(), 2u);
    SceneNode* part = Child(node, "building_Background_0_2");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetPosition(), Vector3(50.0f, -10.0f, maps->GetMapDepth()));
    SpriteEntity* e = EntityOf(part);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetVisibilityFlags(), 0x20000u);
    EXPECT_EQ(e->GetRenderGroup(), 0);
    EXPECT_EQ(e->GetQueryFlags(), 32u);
    EXPECT_EQ(e->GetTypeId(), 2u);
}

TEST_F(MapBuildingPackTest, ParallaxMovesTheBackgroundOnlyInsideItsBox) {
    struct Case {
        const char* what;
        float factor;
        float camX, camY;
        bool moves;
    };
    // Box (factor 2): x 92.5..197.5, y -175..-125; (factor 0 = 1): x 40..250, y -200..-100.
    const Case cases[] = {
        {"inside", 2.0f, 150.0f, -140.0f, true},
        {"on the corner", 2.0f, 197.5f, -125.0f, true},
        {"right of the box", 2.0f, 198.0f, -140.0f, false},
        {"below the box", 2.0f, 150.0f, -176.0f, false},
        {"factor 0 acts as 1", 0.0f, 240.0f, -110.0f, true},
    };
    for (const Case& c : cases) {
        const std::string file = std::string(c.what) + ".map";
        ASSERT_TRUE(maps->ChangeMap(WriteMap(file, BackgroundMap(c.factor)), 199, 199)) << c.what;
        const MapBackground& bg = maps->GetBackgrounds()[0];
        const Vector3 before = bg.node->GetPosition();
        maps->UpdateBackgrounds(c.camX, c.camY);
        const float f = c.factor > 0 ? c.factor : 1.0f;
        const Vector3 moved(c.camX - (c.camX - 145.0f) * f - 65.0f, c.camY + (-150.0f - c.camY) * f + 30.0f, -0.5f);
        EXPECT_EQ(bg.node->GetPosition(), c.moves ? moved : before) << c.what;
    }

    // Every frame: only when the camera moved.
    ASSERT_TRUE(maps->ChangeMap(WriteMap("frame.map", BackgroundMap(2.0f)), 199, 199));
    const MapBackground& bg = maps->GetBackgrounds()[0];
    scene->GetCamera()->SetPosition(Vector3(150.0f, -140.0f, 0.0f));
    maps->UpdateBackgroundsIfCameraMoved();
    const Vector3 placed = bg.node->GetPosition();
    EXPECT_EQ(placed, Vector3(150.0f - 10.0f - 65.0f, -140.0f - 20.0f + 30.0f, -0.5f));
    bg.node->SetPosition(0.0f, 0.0f, 0.0f);
    maps->UpdateBackgroundsIfCameraMoved();  // the camera stood still
    EXPECT_EQ(bg.node->GetPosition(), Vector3::ZERO);
}

TEST_F(MapBuildingPackTest, DamagedBackgroundCountIsRefused) {
    MapContent s = BackgroundMap(1.0f);
    s.sectionData[7] = BackgroundSection({{Kind4ClipRef(0x77, 2), 1, 1, 1}}, 30000);
    ASSERT_TRUE(maps->ChangeMap(WriteMap("lying.map", s), 1, 1));
    EXPECT_EQ(maps->GetBackgroundCount(), 0);
    EXPECT_EQ(maps->GetBuildingNode()->NumChildren(), 0u);
}

}  // namespace
}  // namespace quillon::test
