// A block of the map grid: x to the right, y downwards (rows), 4 x 4 world units each.
#pragma once

#include <cstdint>

namespace quillon {

struct BlockPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr bool operator==(const BlockPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const BlockPoint& o) const { return !(*this == o); }
};

}  // namespace quillon
