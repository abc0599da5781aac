#include "engine/world/BlockGrid.h"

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
    walk_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kOutside);
    dynamic_.assign(walk_.size(), 0);
}

void BlockGrid::Clear() {
    width_ = height_ = 0;
    walk_.clear();
    walk_.shrink_to_fit();
    dynamic_.clear();
    dynamic_.shrink_to_fit();
}

uint8_t BlockGrid::GetWalkFlag(int32_t x, int32_t y) const {
    return Contains(x, y) ? walk_[static_cast<std::size_t>(y) * width_ + x] : kOutside;
}

uint8_t BlockGrid::GetDynamicFlag(int32_t x, int32_t y) const {
    return Contains(x, y) ? dynamic_[static_cast<std::size_t>(y) * width_ + x] : kOutside;
}

void BlockGrid::SetDynamicFlag(int32_t x, int32_t y, uint8_t flags) {
    if (Contains(x, y)) dynamic_[static_cast<std::size_t>(y) * width_ + x] = flags;
}

bool BlockGrid::IsBlocked(int32_t x, int32_t y, uint8_t mask) const {
    return ((GetWalkFlag(x, y) | GetDynamicFlag(x, y)) & mask) != 0;
}

}  // namespace quillon
