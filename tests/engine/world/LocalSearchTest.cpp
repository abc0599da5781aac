// The local search in its window, the substitute for a target that cannot be entered, and
// FindPath's answers for short distances.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include "engine/world/Direction.h"
#include "tests/engine/world/PathGrid.h"

namespace quillon::test {
namespace {

using Points = std::vector<BlockPoint>;

// The search rule written plainly (an ordered list and a map instead of slot tables), for
// grids small enough that no two blocks share a slot.
int32_t PlainSearch(const PathFinder& f, const BlockPoint& start, const BlockPoint& target, Points& out) {
    // An open block with its estimated total fv, the cost g so far and the direction dir of the
    // step that entered it.
    struct Open {
        BlockPoint p;
        uint32_t fv;
        int32_t g;
        int32_t dir;
    };
    // The start has direction 0, which no step has, so the first step pays the turn cost whichever
    // way it goes.
    std::vector<Open> open{{start, 0, 0, 0}};
    // Holds for each finished block the direction it was entered by, which is all the way back to
    // the start needs.
    std::map<std::pair<int32_t, int32_t>, int32_t> closed;
    // The window reaches 32 blocks to each side and is cut at 0. The upper cap of 1 << 20 lies far
    // beyond these grids, so their right and lower edges are left to IsPassable.
    const SearchWindow w{std::max(start.x - 32, 0), std::min(start.x + 32, 1 << 20), std::max(start.y - 32, 0),
                         std::min(start.y + 32, 1 << 20)};
    while (!open.empty()) {
        size_t best = 0;
        // The strict comparison takes the earliest entry among equals. The order of the list is
        // therefore part of the rule, and the exact comparison of paths depends on it.
        for (size_t i = 1; i < open.size(); ++i)
            if (open[i].fv < open[best].fv) best = i;
        // A copy is needed because push_back below may move the list's storage.
        const Open cur = open[best];
        int32_t reachedDir = 0;
        for (int32_t d = 1; d <= 8 && !reachedDir; ++d) {
            const BlockPoint n = StepInDirection(d, cur.p.x, cur.p.y);
            if (!w.Contains(n.x, n.y)) continue;
            // The target is recognised before the passability test and before any cost is
            // computed. The search ends at the first expanded block that touches it, even if
            // another way in would be cheaper.
            if (n == target) {
                reachedDir = d;
                break;
            }
            // A finished block is not opened again, even if a cheaper way to it turns up later.
            if (!f.IsPassable(n.x, n.y, false) || closed.count({n.x, n.y})) continue;
            // Odd directions cost 10, even ones 14, and a change of direction 15 more: going on
            // straight costs 10, turning into a diagonal 29.
            const int32_t g = cur.g + ((d & 1) ? 10 : 14) + (d != cur.dir ? 15 : 0);
            // The estimate can exceed the real cost: 3 blocks off in both x and y it adds 60,
            // while three diagonal steps cost 42. Found paths thus need not be the cheapest, and
            // the finder has to match this exact formula.
            const uint32_t fv = static_cast<uint32_t>(g + 10 * (std::abs(n.x - target.x) + std::abs(n.y - target.y)));
            auto it = std::find_if(open.begin(), open.end(), [&](const Open& o) { return o.p == n; });
            // New blocks go to the end; a better entry overwrites the old one in place and so
            // keeps its rank among equals.
            if (it == open.end()) open.push_back({n, fv, g, d});
            else if (it->fv > fv) *it = {n, fv, g, d};
        }
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
        // This has to come before the walk back, which looks up the direction of the block next to
        // the target here.
        closed[{cur.p.x, cur.p.y}] = cur.dir;
        if (reachedDir) {
            Points back{target};
            BlockPoint at = target;
            int32_t dir = reachedDir;
            // Walks from the target to the start by undoing each step. The start ends the loop
            // before its direction 0 is looked up.
            while (true) {
                const BlockPoint s = DirectionStep(dir);
                at = {at.x - s.x, at.y - s.y};
                back.push_back(at);
                if (at == start) break;
                dir = closed[{at.x, at.y}];
            }
            out.assign(back.rbegin(), back.rend());
            return 0;
        }
    }
    return -5;
}

TEST(LocalSearchTest, OpenGroundPathsAreStraightAndPreferFewTurns) {
    struct Case {
        BlockPoint start, target;
        int32_t steps, turns;
    };
    // The steps equal the larger of the two distances, and one turn is enough to join a diagonal
    // and a straight part: (20, 5) to (2, 17) is 18 by 12, so 12 diagonal and 6 straight steps.
    const Case cases[] = {
        {{10, 10}, {15, 10}, 5, 0}, {{10, 10}, {15, 15}, 5, 0}, {{10, 10}, {10, 3}, 7, 0},
        {{10, 10}, {14, 12}, 4, 1}, {{20, 5}, {2, 17}, 18, 1},  {{3, 3}, {4, 4}, 1, 0},
    };
    for (const Case& c : cases) {
        PathGrid g(40, 30);
        Points path{{99, 99}};  // appended to, not replaced
        ASSERT_EQ(g.finder.SearchLocal(c.start, c.target, path, false, false, std::nullopt), 0);
        path.erase(path.begin());
        EXPECT_TRUE(IsWalkablePath(g.finder, path, c.start, c.target));
        EXPECT_EQ(static_cast<int32_t>(path.size()) - 1, c.steps) << Describe(path);
        EXPECT_EQ(TurnCount(path), c.turns) << Describe(path);
    }
    PathGrid g(40, 30);
    Points path;
    ASSERT_EQ(g.finder.SearchLocal({10, 10}, {15, 10}, path, false, false, std::nullopt), 0);
    EXPECT_EQ(path, (Points{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}, {15, 10}}));
}

TEST(LocalSearchTest, AroundWallsTheSearchFollowsItsRuleExactly) {
    const std::vector<std::vector<std::string>> maps = {
        {
            "....................",
            "..........#.........",
            "..........#.........",
            "..........#.........",
            "..........#.........",
            "..........#.........",
            "....................",
        },
        {
            "....................",
            ".######.............",
            "......#.....####....",
            "......#........#....",
            "..#####........#....",
            "...............#....",
            "..........######....",
        },
    };
    const std::pair<BlockPoint, BlockPoint> ends[] = {{{5, 3}, {15, 3}}, {{0, 3}, {19, 4}}, {{8, 4}, {3, 2}}};
    for (const auto& rows : maps) {
        PathGrid g(rows);
        for (const auto& [start, target] : ends) {
            // In the second ground (15, 3) is a wall, so the first pair is skipped there.
            if (!g.finder.IsPassable(start.x, start.y, false) || !g.finder.IsPassable(target.x, target.y, false)) continue;
            Points got, want;
            ASSERT_EQ(g.finder.SearchLocal(start, target, got, false, false, std::nullopt), 0);
            ASSERT_EQ(PlainSearch(g.finder, start, target, want), 0);
            EXPECT_EQ(got, want) << Describe(got) << " vs " << Describe(want);
            EXPECT_TRUE(IsWalkablePath(g.finder, got, start, target));
        }
    }
}

TEST(LocalSearchTest, RandomGroundsMatchThePlainRule) {
    std::mt19937 rng(1234);
    int32_t found = 0;
    for (int32_t round = 0; round < 40; ++round) {
        // 48 x 40 gives 1920 blocks, fewer than the 4224 slots, so no two share one.
        std::vector<std::string> rows(40, std::string(48, '.'));
        for (std::string& row : rows)
            for (char& c : row)
                if (rng() % 100 < 28) c = '#';
        const BlockPoint start{static_cast<int32_t>(rng() % 48), static_cast<int32_t>(rng() % 40)};
        const BlockPoint target{static_cast<int32_t>(rng() % 48), static_cast<int32_t>(rng() % 40)};
        if (start == target) continue;
        // Both ends are opened so that a round ends in a path or in -5, not in a blocked start or
        // a replaced target.
        rows[static_cast<size_t>(start.y)][static_cast<size_t>(start.x)] = '.';
        rows[static_cast<size_t>(target.y)][static_cast<size_t>(target.x)] = '.';
        PathGrid g(rows);
        Points got, want;
        const int32_t r = g.finder.SearchLocal(start, target, got, false, false, std::nullopt);
        const int32_t plain = PlainSearch(g.finder, start, target, want);
        ASSERT_EQ(r, plain) << "round " << round;
        EXPECT_EQ(got, want) << "round " << round;
        if (r == 0) {
            ++found;
            EXPECT_TRUE(IsWalkablePath(g.finder, got, start, target));
        }
    }
    EXPECT_GT(found, 10);
}

TEST(LocalSearchTest, FailureResults) {
    // The ring of walls encloses (2, 2), which is free itself. As a target it is therefore not
    // replaced, and the search runs until nothing is open, giving -5.
    PathGrid g({
        ".........",
        ".###.....",
        ".#.#.....",
        ".###.....",
        ".........",
    });
    struct Case {
        const char* what;
        BlockPoint start, target;
        int32_t want;
    };
    const Case cases[] = {
        {"start outside", {-1, 0}, {4, 4}, -1},
        {"target outside", {0, 0}, {9, 0}, -1},
        {"same block", {4, 4}, {4, 4}, -1},
        {"start blocked", {1, 1}, {6, 4}, -2},
        {"walled-in free target", {2, 0}, {2, 2}, -5},
        {"walled-in start", {2, 2}, {8, 4}, -5},
    };
    for (const Case& c : cases) {
        Points path;
        EXPECT_EQ(g.finder.SearchLocal(c.start, c.target, path, false, false, std::nullopt), c.want) << c.what;
        EXPECT_TRUE(path.empty()) << c.what;
    }
}

// Every block of one parity shares 2112 slots. With an even map height a block's parity is
// its row's: closing the whole 65 x 65 window (33 even rows) runs out of closed slots before
// the open list runs dry. With an odd height the parities take turns and both halves fit.
TEST(LocalSearchTest, ExhaustingTheWindowRunsOutOfClosedSlots) {
    // The window spans 18 to 82 in x and y. At height 100 its even rows hold 33 x 65 = 2145
    // blocks; without the three of the ring's middle row 2142 are left, more than 2112. At height
    // 101 the parity follows x + y, and without the ring and its centre each half holds 2108.
    for (auto [height, want] : {std::pair{100, LocalSearch::kNoClosedSlot}, std::pair{101, LocalSearch::kOpenEmpty}}) {
        PathGrid g(100, height);
        // The target stands free inside a ring of walls.
        g.BlockRect(59, 59, 61, 61);
        g.Open(60, 60);
        Points path;
        EXPECT_EQ(g.finder.SearchLocal({50, 50}, {60, 60}, path, false, false, std::nullopt), want) << height;
        EXPECT_TRUE(path.empty());
        // No graph to fall back on.
        EXPECT_EQ(g.finder.FindPath({50, 50}, {60, 60}, path, false, std::nullopt), PathFinder::kNoPath);
    }
}

TEST(LocalSearchTest, SlotsStepTwoAtATime) {
    EXPECT_EQ(LocalSearch::FirstSlot(0, 0, 50), 1);
    EXPECT_EQ(LocalSearch::FirstSlot(2, 3, 50), 104);
    // 100 * 42 + 23 is 4223, which still fits and gives the last slot, 4224.
    EXPECT_EQ(LocalSearch::FirstSlot(100, 23, 42), (100 * 42 + 23) % 4224 + 1);
    EXPECT_EQ(LocalSearch::NextSlot(1), 3);
    EXPECT_EQ(LocalSearch::NextSlot(4222), 4224);
    // Going past the end wraps within the same parity, so stepping on from an odd slot never
    // reaches an even one.
    EXPECT_EQ(LocalSearch::NextSlot(4223), 1);
    EXPECT_EQ(LocalSearch::NextSlot(4224), 2);
}

TEST(LocalSearchTest, DynamicBlocksAndTheExcludedBlock) {
    PathGrid g(20, 5);
    for (int32_t y = 0; y < 5; ++y)
        if (y != 2) g.Block(10, y);
    g.grid.SetDynamicFlag(10, 2, 0x10);  // the one gap holds a dynamic block
    Points path;
    EXPECT_EQ(g.finder.SearchLocal({5, 2}, {15, 2}, path, false, false, std::nullopt), -5);
    EXPECT_EQ(g.finder.SearchLocal({5, 2}, {15, 2}, path, true, false, std::nullopt), 0);
    EXPECT_TRUE(IsWalkablePath(g.finder, path, {5, 2}, {15, 2}, true));
    g.grid.SetDynamicFlag(10, 2, 0);
    path.clear();
    // The gap is free again, but naming it as the excluded block closes it, and with it the only
    // way through.
    EXPECT_EQ(g.finder.SearchLocal({5, 2}, {15, 2}, path, false, false, BlockPoint{10, 2}), -5);
    // The start is judged by its walk flags only.
    g.grid.SetDynamicFlag(5, 2, 0x10);
    EXPECT_EQ(g.finder.SearchLocal({5, 2}, {15, 2}, path, false, false, std::nullopt), 0);
}

TEST(SubstituteTargetTest, BlockedSquareAroundTheTarget) {
    PathGrid g(20, 10);
    g.BlockRect(4, 3, 6, 5);
    BlockPoint got{-9, -9};
    // Ring 1 is all wall. On ring 2 (x 3 to 7, y 2 to 6), (3, 4) is nearest to the start.
    EXPECT_EQ(g.finder.FindSubstituteTarget({0, 4}, {5, 4}, false, std::nullopt, got), 1);
    EXPECT_EQ(got, (BlockPoint{3, 4}));
    Points path;
    EXPECT_EQ(g.finder.SearchLocal({0, 4}, {5, 4}, path, false, false, std::nullopt), 1);
    EXPECT_EQ(path, (Points{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    EXPECT_EQ(g.finder.FindPath({0, 4}, {5, 4}, path, false, std::nullopt), PathFinder::kReplacedTarget);
    EXPECT_EQ(path.back(), (BlockPoint{3, 4}));

    // From (4, 2) the best block of the nearest ring is the start itself: no nearer block.
    EXPECT_EQ(g.finder.FindSubstituteTarget({4, 2}, {5, 4}, false, std::nullopt, got), -1);
    path.clear();
    EXPECT_EQ(g.finder.SearchLocal({4, 2}, {5, 4}, path, false, false, std::nullopt), -3);
    EXPECT_EQ(g.finder.FindPath({4, 2}, {5, 4}, path, false, std::nullopt), PathFinder::kNoPath);
    EXPECT_TRUE(path.empty());

    // A free target needs no substitute; one next to the start gets none; outside: none.
    EXPECT_EQ(g.finder.FindSubstituteTarget({0, 4}, {9, 9}, false, std::nullopt, got), 0);
    EXPECT_EQ(g.finder.FindSubstituteTarget({3, 4}, {4, 4}, false, std::nullopt, got), -1);
    EXPECT_EQ(g.finder.FindSubstituteTarget({0, 4}, {20, 4}, false, std::nullopt, got), -1);
}

TEST(SubstituteTargetTest, RingOrderDecidesBetweenEquallyNearBlocks) {
    struct Case {
        const char* what;
        std::vector<BlockPoint> open;  // the free blocks of ring 2 around (9, 5)
        BlockPoint start, want;
    };
    const Case cases[] = {
        {"lower row before upper row", {{8, 3}, {8, 7}}, {2, 5}, {8, 7}},
        {"right column before left column", {{7, 5}, {11, 5}}, {9, 0}, {11, 5}},
        {"upper block before lower block", {{11, 6}, {11, 4}}, {15, 5}, {11, 4}},
        {"nearest to the start wins over order", {{7, 3}, {11, 7}}, {15, 9}, {11, 7}},
    };
    for (const Case& c : cases) {
        PathGrid g(20, 12);
        // All of rings 1 and 2 is closed, then the listed blocks are opened. The blocks just
        // outside are free as well but lose to ring 2: in the first case (6, 5) is nearer to the
        // start than (8, 7) and still not chosen.
        g.BlockRect(7, 3, 11, 7);
        for (const BlockPoint& p : c.open) g.Open(p.x, p.y);
        BlockPoint got{-9, -9};
        EXPECT_EQ(g.finder.FindSubstituteTarget(c.start, {9, 5}, false, std::nullopt, got), 1) << c.what;
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(SubstituteTargetTest, DynamicAndExcludedTargetsAreReplaced) {
    PathGrid g(20, 10);
    g.grid.SetDynamicFlag(10, 4, 0x10);
    BlockPoint got;
    EXPECT_EQ(g.finder.FindSubstituteTarget({2, 4}, {10, 4}, true, std::nullopt, got), 0);
    // Counted as an obstacle, the dynamic block makes its free neighbours candidates, and (9, 4)
    // is the one nearest to (2, 4).
    EXPECT_EQ(g.finder.FindSubstituteTarget({2, 4}, {10, 4}, false, std::nullopt, got), 1);
    EXPECT_EQ(got, (BlockPoint{9, 4}));
    EXPECT_EQ(g.finder.FindSubstituteTarget({2, 4}, {12, 4}, true, BlockPoint{12, 4}, got), 1);
    EXPECT_EQ(got, (BlockPoint{11, 4}));
    Points path;
    EXPECT_EQ(g.finder.FindPath({2, 4}, {10, 4}, path, false, std::nullopt), PathFinder::kReplacedTarget);
    EXPECT_EQ(path.back(), (BlockPoint{9, 4}));
    EXPECT_EQ(g.finder.FindPath({2, 4}, {10, 4}, path, true, std::nullopt), PathFinder::kLocalPath);
    EXPECT_EQ(path.back(), (BlockPoint{10, 4}));
}

TEST(FindPathTest, ShortDistanceAnswers) {
    PathGrid g(100, 60);
    g.Block(3, 3);
    struct Case {
        const char* what;
        BlockPoint start, target;
        int32_t want;
    };
    const Case cases[] = {
        {"local path", {10, 10}, {40, 30}, PathFinder::kLocalPath},
        {"blocked start, free target", {3, 3}, {10, 10}, PathFinder::kNoPath},
        {"same block", {10, 10}, {10, 10}, PathFinder::kNoPath},
        {"outside", {10, 10}, {100, 10}, PathFinder::kNoPath},
        // Beyond the local reach and no graph.
        {"far in x", {0, 10}, {64, 10}, PathFinder::kNoPath},
        {"far in y", {10, 0}, {10, 32}, PathFinder::kNoPath},
        // Within the limits but outside the +-32 window: the local search cannot reach it.
        {"outside the window", {0, 0}, {40, 0}, PathFinder::kNoPath},
    };
    for (const Case& c : cases) {
        // FindPath starts with an emptied path, unlike SearchLocal: the old point must be gone in
        // each case.
        Points path{{1, 1}};
        EXPECT_EQ(g.finder.FindPath(c.start, c.target, path, false, std::nullopt), c.want) << c.what;
        if (c.want == PathFinder::kNoPath) EXPECT_TRUE(path.empty()) << c.what;
        else EXPECT_TRUE(IsWalkablePath(g.finder, path, c.start, c.target)) << c.what;
    }
}

}  // namespace
}  // namespace quillon::test
