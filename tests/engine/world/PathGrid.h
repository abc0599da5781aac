// Walk grids drawn as text for the path-finding tests ('#' walk flag 0x01, '.' free), a path
// finder over them, and checks of the paths they answer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world/BlockGrid.h"
#include "engine/world/BlockPoint.h"
#include "engine/world/PathFinder.h"

namespace quillon::test {

struct PathGrid {
    BlockGrid grid;
    PathFinder finder{grid};

    // An open width x height grid.
    PathGrid(int32_t width, int32_t height);
    // Rows of text, all of one length.
    explicit PathGrid(const std::vector<std::string>& rows);

    // Walk flags change only between loads: both of these rebuild the grid, so the dynamic
    // layer is zero again afterwards.
    void Block(int32_t x, int32_t y, uint8_t flags = 0x01);
    // Walk flags 0x01 on every block of the rectangle (bounds included).
    void BlockRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void Open(int32_t x, int32_t y) { Block(x, y, 0); }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> walk_;
};

// Start and target at the ends, one block (8-connected) per step, every block after the start
// enterable for the finder's walk layer.
::testing::AssertionResult IsWalkablePath(const PathFinder& finder, const std::vector<BlockPoint>& path,
                                          const BlockPoint& start, const BlockPoint& target, bool ignoreDynamic = false);
// How often consecutive steps change direction.
int32_t TurnCount(const std::vector<BlockPoint>& path);
std::string Describe(const std::vector<BlockPoint>& path);

}  // namespace quillon::test
