/*
 * Turns the line between two points into an angle in radians, an angle into a numbered direction,
 * and a direction back into the angle at the middle of its sector. Direction numbers fall as the
 * angle grows.
 */
#include "engine/core/scene/DirectionMath.h"

#include <cmath>

#include "engine/core/scene/MathUtil.h"

namespace quillon {

namespace {
const float kTwoPi = 6.2831855f;

// Reduces a non-negative angle below 2pi.
float Reduce(float a) {
    if (a >= kTwoPi) a -= std::floor(a / kTwoPi) * kTwoPi;
    return a;
}
}  // namespace

float DirectionMath::AngleFromTo(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    const float pi = MathUtil::PI;
    // Near-vertical lines are settled before the division by dx. Two equal points also end here
    // and give 3pi/2.
    if (std::fabs(dx) <= 0.00001f) return dy > 0 ? pi / 2 : 3 * pi / 2;
    if (std::fabs(dy) <= 0.00001f) return dx > 0 ? 0.0f : pi;
    float a = std::atan(std::fabs(dy / dx));
    if (dy > 0 && dx > 0) return a;
    if (dy > 0 && dx < 0) return pi - a;
    if (dy < 0 && dx < 0) return pi + a;
    return 2 * pi - a;
}

int DirectionMath::AngleToDirection8(float angle) {
    if (angle == 800.0f) return 0;
    float c = angle;
    if (c >= kTwoPi) c = Reduce(c);
    if (c < 0) {
        float r = Reduce(-c);
        // Without this, c would become exactly 2pi, which no sector below contains, and the result
        // would be 1.
        if (std::fabs(r) <= 0.00001f) return 3;
        c = kTwoPi - r;
    }
    // Each sector is pi/4 wide, and direction 3 straddles zero. An angle of -0.5 becomes 5.78 and
    // gives 4.
    if (c > 1.1780972f && c <= 1.9634955f) return 1;
    if (c > 0.3926991f && c <= 1.1780972f) return 2;
    if ((c >= 0.0f && c <= 0.3926991f) || (c > 5.8904862f && c < kTwoPi)) return 3;
    if (c > 5.105088f && c <= 5.8904862f) return 4;
    if (c > 4.31969f && c <= 5.105088f) return 5;
    if (c > 3.5342917f && c <= 4.31969f) return 6;
    if (c > 2.7488937f && c <= 3.5342917f) return 7;
    if (c > 1.9634955f && c <= 2.7488937f) return 8;
    return 1;
}

void DirectionMath::AngleToDirection16(float angle, int& direction, int& half) {
    float a = -angle;
    if (a >= kTwoPi) a = Reduce(a);
    if (a < 0) {
        float r = Reduce(-a);
        a = std::fabs(r) <= 0.00001f ? 0.0f : kTwoPi - r;
    }
    // The offset of 9pi/16 centres angle pi/2 in sector 0. Angle 0 gives c = 1.767, sector 4, so
    // direction 3 with half 0.
    float c = a + 1.7671459f;
    if (c >= kTwoPi) c -= kTwoPi;
    int s = static_cast<int>(c / 0.3926991f);
    if (s < 0) s = 0;
    if (s > 15) s = 15;
    direction = s / 2 + 1;
    half = s % 2;
}

float DirectionMath::DirectionToAngle(int direction) {
    switch (direction) {
        case 2: return 0.7853982f;
        case 3: return 0.0f;
        case 4: return 5.4977875f;
        case 5: return 4.712389f;
        case 6: return 3.926991f;
        case 7: return MathUtil::PI;
        case 8: return 2.3561945f;
        default: return 1.5707964f;
    }
}

}  // namespace quillon
