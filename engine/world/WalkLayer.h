// Walk layers and the passability test over the map's walk grid. A block is blocked for a
// layer when its walk flag, or (unless dynamic blocks are ignored) its dynamic byte, has a bit
// of the layer's mask. Layer 1 also tests the dynamic-block bit 0x10.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/world/BlockGrid.h"
#include "engine/world/BlockPoint.h"

namespace quillon {

namespace WalkLayer {

constexpr uint8_t kMaskLayer1 = 0x11;
constexpr uint8_t kMaskLayer2 = 0x02;
constexpr uint8_t kMaskLayer4 = 0x04;

// False outside the grid (or without one) and when the walk flag has a bit of `mask`; then
// true when ignoring dynamic blocks, else true exactly when the dynamic byte has no bit of it.
bool IsPassable(const BlockGrid& grid, int32_t x, int32_t y, uint8_t mask, bool ignoreDynamic);
// Blocked in the walk flags alone (the dynamic layer is not consulted); outside counts as blocked.
bool IsWalkBlocked(const BlockGrid& grid, int32_t x, int32_t y, uint8_t mask);

}  // namespace WalkLayer

// The passability a search works with: the grid, the layer mask, whether dynamic blocks are
// ignored, and a block the caller wants kept out of the path.
struct WalkTest {
    const BlockGrid* grid = nullptr;
    uint8_t mask = WalkLayer::kMaskLayer1;
    bool ignoreDynamic = false;
    std::optional<BlockPoint> excluded;

    bool Passable(int32_t x, int32_t y) const { return WalkLayer::IsPassable(*grid, x, y, mask, ignoreDynamic); }
    bool IsExcluded(const BlockPoint& p) const { return excluded && *excluded == p; }
    // Passable and not the excluded block.
    bool Enterable(const BlockPoint& p) const { return Passable(p.x, p.y) && !IsExcluded(p); }
};

}  // namespace quillon
