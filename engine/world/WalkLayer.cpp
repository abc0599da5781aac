/*
 * Answers passability questions by masking a block's walk flag and, in IsPassable unless told to
 * ignore it, its dynamic flag.
 */
#include "engine/world/WalkLayer.h"

namespace quillon::WalkLayer {

bool IsPassable(const BlockGrid& grid, int32_t x, int32_t y, uint8_t mask, bool ignoreDynamic) {
    // The bounds test comes before the flag reads, which therefore get coordinates inside the
    // grid.
    if (grid.Empty() || !grid.Contains(x, y)) return false;
    if (grid.GetWalkFlag(x, y) & mask) return false;
    if (ignoreDynamic) return true;
    return (grid.GetDynamicFlag(x, y) & mask) == 0;
}

bool IsWalkBlocked(const BlockGrid& grid, int32_t x, int32_t y, uint8_t mask) {
    if (grid.Empty() || !grid.Contains(x, y)) return true;
    return (grid.GetWalkFlag(x, y) & mask) != 0;
}

}  // namespace quillon::WalkLayer
