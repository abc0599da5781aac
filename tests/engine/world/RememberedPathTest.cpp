// The remembered path: kept from long paths, continued step by step, rejoined after a detour.
#include <gtest/gtest.h>

#include "tests/engine/world/PathGrid.h"

namespace quillon::test {
namespace {

using Points = std::vector<BlockPoint>;

// Builds the straight rows, both ends included, that the tests compare with the finder's results;
// an x1 below x0 gives an empty row. Each test starts from a remembered path along row 10 and
// calls FindPathRemembered again with another start, target or obstacle. It then checks two
// things: the blocks handed out for this call and the points kept for the next one. The calls
// build on each other, so their order within a test matters.
Points RememberedRow(int32_t y, int32_t x0, int32_t x1) {
    Points p;
    for (int32_t x = x0; x <= x1; ++x) p.push_back({x, y});
    return p;
}

class RememberedPathTest : public ::testing::Test {
protected:
    // Row 10 from 10 to 40 is 31 blocks. A failed ASSERT here keeps the test body from running on
    // a wrong starting path.
    void SetUp() override {
        Points path;
        ASSERT_EQ(g.finder.FindPathRemembered({10, 10}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
        ASSERT_EQ(path, RememberedRow(10, 10, 40));
    }
    const Points& Remembered() const { return g.finder.GetRememberedPath(); }

    // The grid is open at first, and each test gets a new fixture object, so blocks set in one
    // test do not reach another.
    PathGrid g{60, 30};
};

TEST_F(RememberedPathTest, LongPathsAreKeptWithoutTheirFirstBlock) {
    EXPECT_TRUE(g.finder.IsRememberedPathValid());
    // The first block is where the walk already stands, so the 31 blocks found leave 30 to go, 11
    // to 40.
    EXPECT_EQ(Remembered(), RememberedRow(10, 11, 40));

    // A path of two blocks is not kept.
    Points path;
    EXPECT_EQ(g.finder.FindPathRemembered({10, 20}, {11, 20}, path, false, std::nullopt), PathFinder::kLocalPath);
    EXPECT_EQ(path.size(), 2u);
    // The short search also wipes the long path kept by SetUp.
    EXPECT_FALSE(g.finder.IsRememberedPathValid());
    EXPECT_TRUE(Remembered().empty());
}

TEST_F(RememberedPathTest, ContinuingHandsOutOneStepAtATime) {
    Points path;
    EXPECT_EQ(g.finder.FindPathRemembered({11, 10}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    // The start is the first remembered block, so the result is just that block and its successor,
    // and the start is dropped from the kept points.
    EXPECT_EQ(path, (Points{{11, 10}, {12, 10}}));
    EXPECT_EQ(Remembered(), RememberedRow(10, 12, 40));
    EXPECT_EQ(g.finder.FindPathRemembered({12, 10}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    EXPECT_EQ(path, (Points{{12, 10}, {13, 10}}));
    EXPECT_EQ(Remembered(), RememberedRow(10, 13, 40));
}

TEST_F(RememberedPathTest, AnOffPathStartRejoinsAtTheNearestBlock) {
    Points path;
    EXPECT_EQ(g.finder.FindPathRemembered({20, 14}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    // The nearest block of the old path is (20, 10), four rows away. The old blocks 11 to 19 are
    // skipped.
    EXPECT_EQ(path, (Points{{20, 14}, {20, 13}, {20, 12}, {20, 11}, {20, 10}}));
    // The way back to the old path goes in front of it, from its third block on.
    Points want{{20, 12}, {20, 11}};
    for (const BlockPoint& p : RememberedRow(10, 20, 40)) want.push_back(p);
    EXPECT_EQ(Remembered(), want);
    EXPECT_TRUE(g.finder.IsRememberedPathValid());
}

TEST_F(RememberedPathTest, ABlockedStepIsWalkedAround) {
    Points path;
    ASSERT_EQ(g.finder.FindPathRemembered({11, 10}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    // The next step from (12, 10) is now blocked. The detour may pass on either side, so the test
    // checks for a walkable path of three blocks and not for exact points.
    g.grid.SetDynamicFlag(13, 10, 0x10);
    EXPECT_EQ(g.finder.FindPathRemembered({12, 10}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    ASSERT_EQ(path.size(), 3u) << Describe(path);
    EXPECT_TRUE(IsWalkablePath(g.finder, path, {12, 10}, {14, 10}));
    EXPECT_EQ(Remembered(), RememberedRow(10, 14, 40));

    // The excluded block is walked around the same way.
    g.grid.SetDynamicFlag(13, 10, 0);
    // (13, 9) is off the path but touches (14, 10) diagonally, so rejoining takes a single step.
    ASSERT_EQ(g.finder.FindPathRemembered({13, 9}, {40, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    EXPECT_EQ(path, (Points{{13, 9}, {14, 10}}));
    EXPECT_EQ(g.finder.FindPathRemembered({14, 10}, {40, 10}, path, false, BlockPoint{15, 10}), PathFinder::kLocalPath);
    EXPECT_TRUE(IsWalkablePath(g.finder, path, {14, 10}, {16, 10}));
    EXPECT_EQ(path.size(), 3u);
}

TEST_F(RememberedPathTest, OtherTargetsAndClearingSearchAfresh) {
    Points path;
    // The target is one block beyond the remembered end, which is enough to search anew and hand
    // out the whole path instead of one step.
    EXPECT_EQ(g.finder.FindPathRemembered({11, 10}, {41, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    EXPECT_EQ(path, RememberedRow(10, 11, 41));
    EXPECT_EQ(Remembered(), RememberedRow(10, 12, 41));

    g.finder.ClearRememberedPath();
    EXPECT_FALSE(g.finder.IsRememberedPathValid());
    EXPECT_TRUE(Remembered().empty());
    // Start and target fit the path just cleared, yet all 30 blocks come back, so nothing was
    // continued.
    EXPECT_EQ(g.finder.FindPathRemembered({12, 10}, {41, 10}, path, false, std::nullopt), PathFinder::kLocalPath);
    EXPECT_EQ(path, RememberedRow(10, 12, 41));

    // A failed search leaves the old points but no valid path.
    g.BlockRect(50, 20, 52, 22);
    // The one open block is ringed by blocked ones, so the target can be stood on but not reached.
    g.Open(51, 21);
    EXPECT_EQ(g.finder.FindPathRemembered({45, 21}, {51, 21}, path, false, std::nullopt), PathFinder::kNoPath);
    EXPECT_FALSE(g.finder.IsRememberedPathValid());
    // The points alone do not tell whether they may be used; IsRememberedPathValid has to be asked
    // first.
    EXPECT_EQ(Remembered(), RememberedRow(10, 13, 41));
    // Ends outside the map, or the same block.
    EXPECT_EQ(g.finder.FindPathRemembered({-1, 10}, {41, 10}, path, false, std::nullopt), PathFinder::kNoPath);
    EXPECT_EQ(g.finder.FindPathRemembered({41, 10}, {41, 10}, path, false, std::nullopt), PathFinder::kNoPath);
}

}  // namespace
}  // namespace quillon::test
