/*
 * Stores a map's walk flags with a dynamic layer on top, and works out the bounds of its open
 * blocks once, in Assign. The dynamic vector is either empty, which reads as all zero, or full
 * size, so its index needs no check beyond Contains.
 */
#include "engine/world/BlockGrid.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quillon {

void BlockGrid::Assign(int32_t width, int32_t height, std::vector<uint8_t> walkFlags) {
    if (width <= 0 || height <= 0) {
        Clear();
        return;
    }
    width_ = width;
    height_ = height;
    walk_ = std::move(walkFlags);
    // Formed in size_t because 50000 x 50000 = 2500000000 would overflow int32_t.
    const std::size_t blocks = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (walk_.size() > blocks) walk_.resize(blocks);
    dynamic_.clear();
    open_ = Area{};
    // Rounded up to count a partly filled last row: 10 flags at width 4 give (10 + 3) / 4 = 3
    // rows.
    const int32_t rows = static_cast<int32_t>((walk_.size() + static_cast<std::size_t>(width) - 1) / width);
    for (int32_t y = 0; y < rows; ++y) {
        const std::size_t begin = static_cast<std::size_t>(y) * width_;
        // The last row may be short: in that example it holds 10 - 8 = 2 flags.
        const int32_t held = static_cast<int32_t>(std::min<std::size_t>(width_, walk_.size() - begin));
        const uint8_t* row = walk_.data() + begin;
        int32_t first = 0;
        while (first < held && row[first] == kOutside) ++first;
        if (first == held) continue;
        // The backward scan needs no bound, since it stops at `first` at the latest.
        int32_t last = held - 1;
        while (row[last] == kOutside) --last;
        if (open_.Empty()) {
            open_ = Area{first, y, last, y};
        } else {
            open_.minX = std::min(open_.minX, first);
            open_.maxX = std::max(open_.maxX, last);
            // Rows are visited in rising order, so minY stays as first set and y is the largest so
            // far.
            open_.maxY = y;
        }
    }
}

void BlockGrid::Clear() {
    width_ = height_ = 0;
    walk_.clear();
    walk_.shrink_to_fit();
    dynamic_.clear();
    dynamic_.shrink_to_fit();
    open_ = Area{};
}

uint8_t BlockGrid::GetWalkFlag(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return kOutside;
    const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
    return i < walk_.size() ? walk_[i] : kOutside;
}

uint8_t BlockGrid::GetDynamicFlag(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return kOutside;
    return dynamic_.empty() ? 0 : dynamic_[static_cast<std::size_t>(y) * width_ + x];
}

void BlockGrid::SetDynamicFlag(int32_t x, int32_t y, uint8_t flags) {
    if (!Contains(x, y)) return;
    if (dynamic_.empty()) {
        // Clearing a block in an empty layer changes nothing, so no memory is taken for it.
        if (flags == 0) return;
        dynamic_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    }
    dynamic_[static_cast<std::size_t>(y) * width_ + x] = flags;
}

bool BlockGrid::IsBlocked(int32_t x, int32_t y, uint8_t mask) const {
    // Outside the grid both layers read 0xFF, so any nonzero mask is blocked there; a zero mask is
    // blocked nowhere.
    return ((GetWalkFlag(x, y) | GetDynamicFlag(x, y)) & mask) != 0;
}

}  // namespace quillon
