// The walk grid of a map: the walk flags read from the file (never changed) and a dynamic layer
// of the same size (actors near the own avatar, dynamic blocks), zeroed at each load. Blocks
// outside the grid read as fully blocked.
#pragma once

#include <cstdint>
#include <vector>

namespace quillon {

class BlockGrid {
public:
    static constexpr uint8_t kOutside = 0xFF;

    // Takes the walk flags of a width x height grid (row by row); the dynamic layer is zeroed.
    void Assign(int32_t width, int32_t height, std::vector<uint8_t> walkFlags);
    void Clear();

    bool Empty() const { return walk_.empty(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint8_t GetWalkFlag(int32_t x, int32_t y) const;
    uint8_t GetDynamicFlag(int32_t x, int32_t y) const;
    // Ignored outside the grid.
    void SetDynamicFlag(int32_t x, int32_t y, uint8_t flags);
    // Blocked for the walk-layer mask: any masked bit set in either layer.
    bool IsBlocked(int32_t x, int32_t y, uint8_t mask) const;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> walk_;
    std::vector<uint8_t> dynamic_;
};

}  // namespace quillon
