// Direction numbers, the split of a straight move into legs, and passability per walk layer.
#include <gtest/gtest.h>

#include "engine/world/Direction.h"
#include "engine/world/StraightPath.h"
#include "engine/world/WalkLayer.h"
#include "tests/engine/world/PathGrid.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

// Checks the geometry that movement on the block grid rests on. Directions run from 1 to 8,
// starting at one row down and turning through right, up and left, with 0 for the same block;
// steps, world offsets and the legs of a straight path must agree with that numbering. World
// points are turned into blocks of 4 x 4 units with y negated, since rows grow downwards.
// Passability is tested first on bare grids through the path finder's walk mask, then on a map
// that is opened and unloaded.
TEST(DirectionTest, DirectionOfEveryNeighbourAndFartherBlocks) {
    struct Case {
        int32_t x1, y1, x2, y2, want;
    };
    const Case cases[] = {
        {3, 3, 3, 3, 0}, {3, 3, 3, 4, 1}, {3, 3, 4, 4, 2}, {3, 3, 4, 3, 3}, {3, 3, 4, 2, 4},
        {3, 3, 3, 2, 5}, {3, 3, 2, 2, 6}, {3, 3, 2, 3, 7}, {3, 3, 2, 4, 8},
        // Not on a line: only the signs count.
        {0, 0, 9, 1, 2}, {10, 10, 4, 8, 6}, {-5, 7, -4, -100, 4}, {5, 5, 0, 6, 8}, {5, 5, 5, -30, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionOf(c.x1, c.y1, c.x2, c.y2), c.want) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(DirectionTest, StepsAndWorldOffsetsAgreeWithDirectionOf) {
    for (int32_t d = 1; d <= 8; ++d) {
        // DirectionOf must undo StepInDirection: for direction 1 the step leads from (10, 20) to
        // (10, 21), and the direction between them is 1 again.
        const BlockPoint n = StepInDirection(d, 10, 20);
        EXPECT_EQ(DirectionOf(10, 20, n.x, n.y), d) << d;
        // World y grows upwards: a step down the rows is 4 units down in the world.
        const Vector3 w = OffsetInDirection(40.0f, -80.0f, 7.0f, d);
        EXPECT_FLOAT_EQ(w.x, 40.0f + 4.0f * (n.x - 10)) << d;
        EXPECT_FLOAT_EQ(w.y, -80.0f - 4.0f * (n.y - 20)) << d;
        EXPECT_FLOAT_EQ(w.z, 7.0f) << d;
        // The block under the offset point is the neighbouring block.
        EXPECT_EQ(DirectionOfWorld(Vector3(42.0f, -82.0f, 0), Vector3(w.x + 2.0f, w.y - 2.0f, 0)), d) << d;
    }
    // Numbers outside 1 to 8 leave both the block and the world point where they were.
    for (int32_t d : {0, 9, -1, 100}) {
        EXPECT_EQ(StepInDirection(d, 10, 20), (BlockPoint{10, 20})) << d;
        const Vector3 w = OffsetInDirection(1.5f, 2.5f, 3.5f, d);
        EXPECT_FLOAT_EQ(w.x, 1.5f);
        EXPECT_FLOAT_EQ(w.y, 2.5f);
    }
}

TEST(DirectionTest, WorldPointsMapToBlocksWithFloor) {
    struct Case {
        float x, y;
        BlockPoint want;
    };
    // Rounding goes down, not towards zero: x = -0.5 is block -1, and y = 0.5 is row -1 after the
    // sign change. (10, -6) gives 2.5 and 1.5, so block (2, 1).
    const Case cases[] = {
        {0.0f, 0.0f, {0, 0}},    {3.9f, -3.9f, {0, 0}},  {4.0f, -4.0f, {1, 1}},
        {-0.5f, 0.5f, {-1, -1}}, {10.0f, -6.0f, {2, 1}}, {42.0f, -82.0f, {10, 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(BlockOfWorld(c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(DirectionOfWorld(Vector3(2, -2, 0), Vector3(3, -3, 0)), 0);  // the same block
}

TEST(StraightPathTest, AtMostTwoLegsOfOneDirectionEach) {
    struct Case {
        BlockPoint from, to;
        std::vector<PathSegment> want;
    };
    // The diagonal leg is as long as the smaller distance. It comes first when x has the larger
    // distance: (10, 10) to (4, 8) goes 2 diagonally to (8, 8), then 4 left. It comes last when y
    // has the larger one: (10, 10) to (8, 4) goes 4 up to (10, 6), then 2 diagonally. Equal
    // distances, or one of zero, give a single leg.
    const Case cases[] = {
        {{10, 10}, {4, 8}, {{10, 10, 8, 8, 6}, {8, 8, 4, 8, 7}}},
        {{10, 10}, {8, 4}, {{10, 10, 10, 6, 5}, {10, 6, 8, 4, 6}}},
        {{10, 10}, {12, 16}, {{10, 10, 10, 14, 1}, {10, 14, 12, 16, 2}}},
        {{10, 10}, {17, 11}, {{10, 10, 11, 11, 2}, {11, 11, 17, 11, 3}}},
        {{0, 0}, {0, 9}, {{0, 0, 0, 9, 1}}},
        {{5, 5}, {-3, 5}, {{5, 5, -3, 5, 7}}},
        {{5, 5}, {9, 1}, {{5, 5, 9, 1, 4}}},
        {{5, 5}, {4, 6}, {{5, 5, 4, 6, 8}}},
    };
    for (const Case& c : cases) {
        std::vector<PathSegment> got{{1, 2, 3, 4, 5}};  // emptied first
        ASSERT_TRUE(FormatStraightPath(c.from, c.to, got));
        ASSERT_EQ(got.size(), c.want.size()) << c.to.x << "," << c.to.y;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].startX, c.want[i].startX) << i;
            EXPECT_EQ(got[i].startY, c.want[i].startY) << i;
            EXPECT_EQ(got[i].endX, c.want[i].endX) << i;
            EXPECT_EQ(got[i].endY, c.want[i].endY) << i;
            EXPECT_EQ(got[i].direction, c.want[i].direction) << i;
        }
    }
    std::vector<PathSegment> none{{1, 2, 3, 4, 5}};
    // Start and end in the same block give no legs: the result is false and the list is emptied
    // all the same.
    EXPECT_FALSE(FormatStraightPath({7, 7}, {7, 7}, none));
    EXPECT_TRUE(none.empty());
    // World points go to their blocks first: (41, -41) is block (10, 10), (17, -33) block (4, 8).
    std::vector<PathSegment> world;
    ASSERT_TRUE(FormatStraightPathWorld(Vector3(41, -41, 0), Vector3(17, -33, 0), world));
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0].endX, 8);
    EXPECT_EQ(world[1].direction, 7);
    // The points differ, but 41 / 4 and 43 / 4 both round down to 10, so there is no path between
    // blocks.
    EXPECT_FALSE(FormatStraightPathWorld(Vector3(41, -41, 0), Vector3(43, -43, 0), world));
}

TEST(WalkLayerTest, PassabilityPerLayerMaskAndDynamicSwitch) {
    struct Case {
        uint8_t walk, dynamic, layer;
        bool ignoreDynamic, want;
    };
    // A block is closed when its walk flags share a bit with the layer's mask, or its dynamic
    // flags do and they are not ignored. Layer 1 has mask 0x11, so walk 0x10 closes a block and
    // 0x02 does not; layer 2 reverses both. Ignoring dynamic flags does not lift a walk flag, as
    // walk 0x01 with layer 1 shows.
    const Case cases[] = {
        {0x00, 0x00, 1, false, true},  {0x01, 0x00, 1, false, false}, {0x10, 0x00, 1, false, false},
        {0x02, 0x00, 1, false, true},  {0x00, 0x10, 1, false, false}, {0x00, 0x10, 1, true, true},
        {0x00, 0x01, 1, false, false}, {0x00, 0x06, 1, false, true},  {0x01, 0x00, 1, true, false},
        {0x00, 0x10, 2, false, true},  {0x02, 0x00, 2, false, false}, {0x00, 0x02, 2, false, false},
        {0x00, 0x02, 2, true, true},   {0x11, 0x00, 2, false, true},  {0x04, 0x00, 4, true, false},
        {0x03, 0x03, 4, false, true},  {0x00, 0x04, 4, false, false},
        // Any other layer value is the mask itself.
        {0x02, 0x00, 3, false, false}, {0x10, 0x10, 3, false, true},  {0x00, 0x01, 3, false, false},
    };
    for (const Case& c : cases) {
        PathGrid g(4, 3);
        g.Block(2, 1, c.walk);
        g.grid.SetDynamicFlag(2, 1, c.dynamic);
        g.finder.SetWalkLayer(c.layer);
        EXPECT_EQ(g.finder.IsPassable(2, 1, c.ignoreDynamic), c.want)
            << "walk " << int(c.walk) << " dynamic " << int(c.dynamic) << " layer " << int(c.layer);
        // The flags were set on (2, 1) only, so its neighbour has to stay open under every layer.
        EXPECT_TRUE(g.finder.IsPassable(1, 1, c.ignoreDynamic));
    }
    PathGrid g(4, 3);
    // One block beyond each of the four edges, with dynamic flags ignored, so only the bounds
    // check can refuse them.
    for (BlockPoint p : {BlockPoint{-1, 0}, BlockPoint{0, -1}, BlockPoint{4, 0}, BlockPoint{0, 3}})
        EXPECT_FALSE(g.finder.IsPassable(p.x, p.y, true)) << p.x << "," << p.y;
    BlockGrid empty;
    // A grid without blocks has no valid position, so even (0, 0) is refused.
    EXPECT_FALSE(WalkLayer::IsPassable(empty, 0, 0, 0x11, true));
    // This finder has had no SetWalkLayer call yet, so 0x11 is the mask it starts with.
    EXPECT_EQ(g.finder.GetWalkMask(), 0x11);
    g.finder.SetWalkLayer(4);
    EXPECT_EQ(g.finder.GetWalkMask(), 0x04);
    EXPECT_EQ(g.finder.GetActiveGraph(), 2);
    // The active graph therefore depends on earlier calls: it is still the 2 chosen by layer 4.
    g.finder.SetWalkLayer(0x30);  // only the mask changes
    EXPECT_EQ(g.finder.GetWalkMask(), 0x30);
    EXPECT_EQ(g.finder.GetActiveGraph(), 2);
}

using MapPassabilityTest = WorldFixture;

TEST_F(MapPassabilityTest, OnlyAnOpenMapHasPassableBlocks) {
    EXPECT_FALSE(maps->IsPassable(0, 0, true));
    MapContent s;
    s.width = 4;
    s.height = 2;
    // Flags are listed row by row, 4 to a row: (1, 0) has 1, (2, 0) has 0x10, (3, 0) has 2, and
    // the second row is open.
    s.flags = {0, 1, 0x10, 2, 0, 0, 0, 0};
    ASSERT_TRUE(maps->ChangeMap(WriteMap("p.map", s), 0, 0));
    EXPECT_TRUE(maps->IsPassable(0, 0, false));
    EXPECT_FALSE(maps->IsPassable(1, 0, true));
    EXPECT_FALSE(maps->IsPassable(2, 0, true));
    EXPECT_TRUE(maps->IsPassable(3, 0, false));
    // Dynamic flags are added to the open map's own grid, and they close the block only for
    // callers that do not ignore them.
    maps->GetBlockGrid().SetDynamicFlag(0, 1, 0x10);
    EXPECT_FALSE(maps->IsPassable(0, 1, false));
    EXPECT_TRUE(maps->IsPassable(0, 1, true));
    // The same map gives opposite answers under the new mask: flag 2 at (3, 0) now closes its
    // block, while 0x10 at (2, 0) no longer does.
    maps->SetWalkLayer(2);
    EXPECT_FALSE(maps->IsPassable(3, 0, false));
    EXPECT_TRUE(maps->IsPassable(2, 0, false));
    maps->Unload();
    // Block (0, 0) was open on the map, so the refusal comes from the unload.
    EXPECT_FALSE(maps->IsPassable(0, 0, true));
}

}  // namespace
}  // namespace quillon::test
