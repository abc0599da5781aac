/*
 * Converts between direction numbers, block steps and world points, where a block is 4 world units
 * wide and block rows grow against world y. Steps and offsets read one table, while DirectionOf
 * looks at the signs of the differences alone, so distant blocks still give one of the eight
 * numbers: (0, 0) to (5, 1) is 2.
 */
#include "engine/world/Direction.h"

#include <cmath>

namespace quillon {

namespace {

constexpr BlockPoint kSteps[9] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

}  // namespace

BlockPoint DirectionStep(int32_t direction) {
    return direction >= 1 && direction <= 8 ? kSteps[direction] : kSteps[0];
}

int32_t DirectionOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2) {
        if (y2 < y1) return 5;
        if (y2 > y1) return 1;
        return 0;
    }
    if (y1 == y2) return x2 < x1 ? 7 : 3;
    if (x2 < x1) return y2 < y1 ? 6 : 8;
    return y2 < y1 ? 4 : 2;
}

Vector3 BlockCentre(float x, float y) { return Vector3(4.0f * x + 2.0f, -(4.0f * y + 2.0f), 0.0f); }

BlockPoint BlockOfWorld(float x, float y) {
    // floor, not a plain cast, keeps negative coordinates right: x = -1 lies in block -1, while
    // truncation would give 0.
    return {static_cast<int32_t>(std::floor(x / 4.0f)), static_cast<int32_t>(std::floor(-y / 4.0f))};
}

int32_t DirectionOfWorld(const Vector3& a, const Vector3& b) {
    const BlockPoint p = BlockOfWorld(a.x, a.y);
    const BlockPoint q = BlockOfWorld(b.x, b.y);
    return DirectionOf(p.x, p.y, q.x, q.y);
}

BlockPoint StepInDirection(int32_t direction, int32_t x, int32_t y) {
    const BlockPoint s = DirectionStep(direction);
    return {x + s.x, y + s.y};
}

Vector3 OffsetInDirection(float x, float y, float z, int32_t direction) {
    const BlockPoint s = DirectionStep(direction);
    return Vector3(x + 4.0f * static_cast<float>(s.x), y - 4.0f * static_cast<float>(s.y), z);
}

}  // namespace quillon
