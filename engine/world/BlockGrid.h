// The walk grid of a map: the walk flags read from the file (never changed) and a dynamic layer
// of the same size (actors near the own avatar, dynamic blocks), zeroed at each load. Blocks
// outside the grid read as fully blocked. Only what the file holds is kept: blocks past the
// flags it gave read as fully blocked, and the dynamic layer takes memory only once a block in
// it is set, so a grid costs what its map really contains, not the size it claims.
#pragma once

#include <cstdint>
#include <vector>

namespace quillon {

class BlockGrid {
public:
    static constexpr uint8_t kOutside = 0xFF;

    // Takes the walk flags of a width x height grid (row by row; fewer than width x height
    // leave the rest fully blocked); the dynamic layer is zeroed.
    void Assign(int32_t width, int32_t height, std::vector<uint8_t> walkFlags);
    void Clear();

    bool Empty() const { return width_ == 0; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint8_t GetWalkFlag(int32_t x, int32_t y) const;
    uint8_t GetDynamicFlag(int32_t x, int32_t y) const;
    // Ignored outside the grid.
    void SetDynamicFlag(int32_t x, int32_t y, uint8_t flags);
    // Blocked for the walk-layer mask: any masked bit set in either layer.
    bool IsBlocked(int32_t x, int32_t y, uint8_t mask) const;

    // The smallest rectangle (inclusive) holding every block whose walk flag is not fully
    // blocked. Outside it no block can be entered on any layer, so searches for open blocks
    // stay within what the map really holds, whatever size it claims. Empty: none is open.
    struct Area {
        int32_t minX = 0, minY = 0, maxX = -1, maxY = -1;
        bool Empty() const { return maxX < minX || maxY < minY; }
    };
    const Area& OpenArea() const { return open_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> walk_;
    std::vector<uint8_t> dynamic_;
    Area open_;
};

}  // namespace quillon
