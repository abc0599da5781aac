// Direction numbers shared by every actor: 0 none, 1 down, 2 down right, 3 right, 4 up right,
// 5 up, 6 up left, 7 left, 8 down left (block rows grow downwards). Odd numbers are straight
// steps, even numbers diagonal ones; any other number steps by (0, 0).
#pragma once

#include <cstdint>

#include "engine/core/scene/Vector3.h"
#include "engine/world/BlockPoint.h"

namespace quillon {

// The block step (dx, dy) of a direction number; (0, 0) outside 1..8.
BlockPoint DirectionStep(int32_t direction);

// The direction from block (x1, y1) towards block (x2, y2); 0 for the same block.
int32_t DirectionOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// DirectionOf of the blocks under two world points.
int32_t DirectionOfWorld(const Vector3& a, const Vector3& b);
// The block that lies under world point (x, y): (floor(x / 4), floor(-y / 4)).
BlockPoint BlockOfWorld(float x, float y);
// The world point at the centre of block (x, y): (4x + 2, -(4y + 2), 0).
Vector3 BlockCentre(float x, float y);

// The neighbouring block in `direction` (the same block for numbers outside 1..8).
BlockPoint StepInDirection(int32_t direction, int32_t x, int32_t y);
// The world point one block (4 units) away in `direction`; world y grows upwards, so
// direction 1 subtracts 4 from y.
Vector3 OffsetInDirection(float x, float y, float z, int32_t direction);

}  // namespace quillon
