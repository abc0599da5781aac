// Movement angles and the eight walking directions (or sixteen sectors).
// Directions: 0 none, 1 down, 2 down-right, 3 right, 4 up-right, 5 up, 6 up-left, 7 left,
// 8 down-left, for coordinates growing rightward and downward.
#pragma once

namespace quillon {

class DirectionMath {
public:
    // Angle from +x towards +y in [0, 2pi).
    static float AngleFromTo(float x1, float y1, float x2, float y2);
    // 800.0 is the "none" marker and gives 0.
    static int AngleToDirection8(float angle);
    static void AngleToDirection16(float angle, int& direction, int& half);
    static float DirectionToAngle(int direction);
};

}  // namespace quillon
