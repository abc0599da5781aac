// Splits an actor's straight move between two blocks into at most two legs of one direction
// each: a diagonal leg then a straight one when the move is wider than tall, a straight leg
// then a diagonal one when it is taller than wide.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/scene/Vector3.h"
#include "engine/world/BlockPoint.h"

namespace quillon {

struct PathSegment {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    int32_t direction = 0;
};

// Fills `segments` (emptied first) with the legs from `from` to `to`; false, with no leg, for
// the same block.
bool FormatStraightPath(const BlockPoint& from, const BlockPoint& to, std::vector<PathSegment>& segments);
// The same between the blocks under two world points.
bool FormatStraightPathWorld(const Vector3& from, const Vector3& to, std::vector<PathSegment>& segments);

}  // namespace quillon
