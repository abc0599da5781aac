// The dynamic layer: segments of dynamic blocks under keys, their users and ageing, and the
// footprints of the players near the own avatar.
#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/core/scene/CompositeSprite.h"
#include "engine/world/Direction.h"
#include "engine/world/DynamicBlockLayer.h"
#include "engine/world/Player.h"
#include "engine/world/SelfPlayer.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

using Blocks = std::set<std::pair<int32_t, int32_t>>;

class DynamicBlockTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(OpenEmptyMap("d.map", 64, 64));
    }
    // Every block whose dynamic byte has `bit`.
    Blocks Marked(uint8_t bit) const {
        Blocks out;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                if (maps->GetDynamicFlag(x, y) & bit) out.insert({x, y});
        return out;
    }
    // The scene files the players' nodes into its cells in its frame; then the avatar refreshes.
    void Refresh() {
        scene->UpdateAndRender();
        maps->RefreshActorBlocks();
    }
    static Blocks Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        Blocks out;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) out.insert({x, y});
        return out;
    }
};

TEST_F(DynamicBlockTest, SegmentsAreMarkedWithTheirWidth) {
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2, width;
        Blocks expected;
    };
    const Case cases[] = {
        {"row, width 2", 10, 10, 14, 10, 2, Rect(10, 10, 14, 11)},
        {"row, width 3", 10, 10, 14, 10, 3, Rect(10, 9, 14, 11)},
        {"row, width 4", 10, 10, 14, 10, 4, Rect(10, 9, 14, 12)},
        {"column backwards, width 1", 5, 8, 5, 4, 1, Rect(5, 4, 5, 8)},
        {"diagonal, width 2", 10, 10, 13, 13, 2,
         {{10, 10}, {11, 10}, {11, 11}, {12, 11}, {12, 12}, {13, 12}, {13, 13}, {14, 13}}},
        {"steep line walked at 45 degrees", 10, 10, 13, 12, 1, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
        {"single block, width 3", 20, 20, 20, 20, 3, {{20, 20}}},
        {"off the map's edge", 62, 30, 66, 30, 1, Rect(62, 30, 63, 30)},
    };
    int32_t key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maps->SetDynamicBlocks(++key, true, c.x1, c.y1, c.x2, c.y2, c.width, 5);
        EXPECT_EQ(Marked(0x10), c.expected);
        EXPECT_FALSE(maps->IsPassable(c.x1, c.y1, false));
        EXPECT_TRUE(maps->IsPassable(c.x1, c.y1, true));
        maps->SetDynamicBlocks(key, false, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(Marked(0x10).empty());
        EXPECT_TRUE(maps->GetDynamicBlocks().Blocks().empty());
    }
}

// The host's numbers are taken as they come: far ends, widths of millions and spans that overflow
// 32 bits mark just the map's part of the segment, at once.
TEST_F(DynamicBlockTest, OutlandishSegmentsMarkOnlyTheMapsPart) {
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    Blocks diagonal, wideDiagonal;
    for (int32_t i = 0; i < 64; ++i) diagonal.insert({i, i});
    for (int32_t i = 0; i <= 5; ++i) {
        for (int32_t y = i; y < 64; ++y) wideDiagonal.insert({i, y});
        for (int32_t x = i + 1; x < 64; ++x) wideDiagonal.insert({x, i});
    }
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2, width;
        Blocks expected;
    };
    const Case cases[] = {
        {"row, width 200000001", 10, 50, 20, 50, 200000001, Rect(10, 0, 20, 63)},
        {"column, width 2^31 - 1", 7, 3, 7, 9, kMax, Rect(0, 3, 63, 9)},
        {"row from -1e8 to 1e8", -100000000, 5, 100000000, 5, 1, Rect(0, 5, 63, 5)},
        {"row over the whole 32-bit range", kMin, 5, kMax, 5, 1, Rect(0, 5, 63, 5)},
        {"row backwards over the whole range", kMax, 6, kMin, 6, 2, Rect(0, 6, 63, 7)},
        {"column over the whole range", 9, kMin, 9, kMax, 1, Rect(9, 0, 9, 63)},
        {"diagonal over the whole range", kMin, kMin, kMax, kMax, 1, diagonal},
        {"diagonal from far off the map", -100000000, -100000000, 100000000, 100000000, 1, diagonal},
        {"short diagonal, width 2^31 - 2", 0, 0, 5, 5, kMax - 1, wideDiagonal},
        {"row beside the map, wide enough to reach it", 10, -3, 12, -3, 9, Rect(10, 0, 12, 1)},
        {"wholly off the map", -50, -50, -10, -10, 5, {}},
    };
    int32_t key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maps->SetDynamicBlocks(++key, true, c.x1, c.y1, c.x2, c.y2, c.width, 5);
        EXPECT_EQ(Marked(0x10), c.expected);
        EXPECT_EQ(maps->GetDynamicBlocks().Blocks().size(), c.expected.size());
        maps->SetDynamicBlocks(key, false, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(Marked(0x10).empty());
        EXPECT_TRUE(maps->GetDynamicBlocks().Blocks().empty());
    }
}

TEST_F(DynamicBlockTest, UsersAndLivesDecideWhenABlockOpens) {
    // Two keys on one block: the block stays until both are removed.
    maps->SetDynamicBlocks(1, true, 3, 3, 3, 3, 1, 10);
    maps->SetDynamicBlocks(2, true, 3, 3, 3, 3, 1, 10);
    EXPECT_EQ(maps->GetDynamicBlocks().Blocks().front().users, 2);
    maps->SetDynamicBlocks(1, false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Marked(0x10), (Blocks{{3, 3}}));
    maps->SetDynamicBlocks(2, false, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(Marked(0x10).empty());
    // One key marking a block twice needs both points removed, which one removal does.
    maps->SetDynamicBlocks(3, true, 6, 6, 6, 6, 1, 10);
    maps->SetDynamicBlocks(3, true, 6, 6, 6, 6, 1, 10);
    EXPECT_EQ(maps->GetDynamicBlocks().Blocks().front().users, 2);
    maps->SetDynamicBlocks(3, false, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(Marked(0x10).empty());
    // Removing an unknown key changes nothing.
    maps->SetDynamicBlocks(4, true, 7, 7, 7, 7, 1, 10);
    maps->SetDynamicBlocks(99, false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Marked(0x10), (Blocks{{7, 7}}));
}

TEST_F(DynamicBlockTest, BlocksAgeOncePerSecond) {
    maps->SetDynamicBlocks(1, true, 3, 3, 4, 3, 1, 2);
    maps->AgeDynamicBlocks(Now() + 999);
    EXPECT_EQ(maps->GetDynamicBlocks().Blocks().front().life, 2) << "less than a second: nothing";
    Advance(1000);
    players->Update();  // the player manager's frame ages the layer
    EXPECT_EQ(maps->GetDynamicBlocks().Blocks().front().life, 1);
    EXPECT_EQ(Marked(0x10).size(), 2u);
    Advance(1000);
    players->Update();
    EXPECT_TRUE(Marked(0x10).empty()) << "expired whatever its users";
    EXPECT_TRUE(maps->GetDynamicBlocks().Keys().empty());

    // A key whose blocks expired lowers the users of a newer block on one of its points.
    maps->SetDynamicBlocks(5, true, 8, 8, 8, 8, 1, 1);
    maps->SetDynamicBlocks(6, true, 8, 8, 8, 8, 1, 30);
    Advance(1000);
    players->Update();
    ASSERT_EQ(maps->GetDynamicBlocks().Blocks().size(), 1u);
    EXPECT_TRUE(Marked(0x10).empty() == false);
}

TEST_F(DynamicBlockTest, FootprintsAreMarkedByCodeClassAndFacingInsideTheAvatarsWindow) {
    DynamicBlockLayer layer(maps->GetBlockGrid());
    const Vector3 avatar = BlockCentre(20, 20);
    struct Case {
        int32_t code, direction, weaponClass;
        uint8_t bit;
        Blocks expected;  // offsets from the actor's block (21, 21)
    };
    Blocks rect81, rect129;
    for (int dy = -2; dy <= 0; ++dy)
        for (int dx = -1; dx <= 2; ++dx) rect81.insert({dx, dy});
    const int bound[11] = {0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5};
    for (int dx = 0; dx <= 10; ++dx)
        for (int dy = 0; dy <= bound[dx]; ++dy)
            if (21 + dx < 24 && 21 + dy < 24) rect129.insert({dx, dy});  // the window ends at block 23
    const Case cases[] = {
        {1, 1, 0, 0x01, {{0, 0}}},
        {65, 3, 0, 0x01, {{0, 0}, {-1, 0}, {0, 1}, {-1, 1}}},
        {65, 8, 1, 0x01, {{0, 0}, {1, -1}, {0, -1}, {-1, -1}, {2, 0}}},
        {65, 9, 0, 0x01, {{0, 0}}},
        {81, 1, 2, 0x01, rect81},
        {129, 1, 4, 0x01, rect129},
        {1, 1, 5, 0x04, {{0, 0}}},
        {1, 1, 6, 0x02, {{0, 0}}},
        {1, 1, 3, 0x07, {}},
        {7, 1, 0, 0x07, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " facing " << c.direction << " class "
                                          << c.weaponClass);
        layer.RefreshActors(avatar, {{BlockPoint{21, 21}, c.code, c.weaponClass, c.direction}});
        Blocks got;
        for (auto [x, y] : Marked(c.bit)) got.insert({x - 21, y - 21});
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(Marked(0x10).empty()) << "the dynamic blocks' bit is not touched";
    }
    // The next refresh clears the windows around the old and the new avatar position.
    layer.RefreshActors(BlockCentre(40, 40), {});
    EXPECT_TRUE(Marked(0x07).empty());
}

}  // namespace
}  // namespace quillon::test
