/*
 * Keeps a row-major copy of the walk flags and hands the whole copy to the grid after each change,
 * so the finder, which refers to that grid, sees the new flags. The path checks take a finished
 * path and judge it step by step, asking the finder only whether a block can be entered. A failed
 * check prints the path as text.
 */
#include "tests/engine/world/PathGrid.h"

#include <cstdlib>
#include <sstream>

#include "engine/world/Direction.h"

namespace quillon::test {

PathGrid::PathGrid(int32_t width, int32_t height) : width_(width), height_(height) {
    walk_.assign(static_cast<size_t>(width) * height, 0);
    grid.Assign(width_, height_, walk_);
}

PathGrid::PathGrid(const std::vector<std::string>& rows) {
    height_ = static_cast<int32_t>(rows.size());
    // No rows gives a 0 by 0 grid. The first row sets the width, so a row of another length would
    // shift all blocks after it.
    width_ = height_ ? static_cast<int32_t>(rows[0].size()) : 0;
    for (const std::string& row : rows)
        for (char c : row) walk_.push_back(c == '#' ? 0x01 : 0);
    grid.Assign(width_, height_, walk_);
}

void PathGrid::Block(int32_t x, int32_t y, uint8_t flags) {
    // In a grid 5 wide, block (2,3) is index 3 * 5 + 2 = 17. The index is not checked, so the
    // block must lie inside the grid.
    walk_[static_cast<size_t>(y) * width_ + x] = flags;
    grid.Assign(width_, height_, walk_);
}

void PathGrid::BlockRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) walk_[static_cast<size_t>(y) * width_ + x] = 0x01;
    grid.Assign(width_, height_, walk_);
}

std::string Describe(const std::vector<BlockPoint>& path) {
    std::ostringstream s;
    for (const BlockPoint& p : path) s << "(" << p.x << "," << p.y << ")";
    return s.str();
}

::testing::AssertionResult IsWalkablePath(const PathFinder& finder, const std::vector<BlockPoint>& path,
                                          const BlockPoint& start, const BlockPoint& target, bool ignoreDynamic) {
    if (path.size() < 2) return ::testing::AssertionFailure() << "too short: " << Describe(path);
    if (path.front() != start || path.back() != target)
        return ::testing::AssertionFailure() << "wrong ends: " << Describe(path);
    // Begins at 1, so the start block itself may be blocked.
    for (size_t i = 1; i < path.size(); ++i) {
        const int32_t dx = std::abs(path[i].x - path[i - 1].x), dy = std::abs(path[i].y - path[i - 1].y);
        if (dx > 1 || dy > 1 || (dx == 0 && dy == 0))
            return ::testing::AssertionFailure() << "not one step at " << i << ": " << Describe(path);
        if (!finder.IsPassable(path[i].x, path[i].y, ignoreDynamic))
            return ::testing::AssertionFailure() << "blocked block at " << i << ": " << Describe(path);
    }
    return ::testing::AssertionSuccess();
}

int32_t TurnCount(const std::vector<BlockPoint>& path) {
    int32_t turns = 0, last = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const int32_t d = DirectionOf(path[i - 1].x, path[i - 1].y, path[i].x, path[i].y);
        // The first step has no step before it to differ from: two steps east and one south count
        // one turn.
        if (i > 1 && d != last) ++turns;
        last = d;
    }
    return turns;
}

}  // namespace quillon::test
