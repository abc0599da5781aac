// Float utilities and the engine's one pseudo-random generator.
#pragma once

#include <cstdint>

namespace quillon {

class MathUtil {
public:
    static const float PI;
    static const float HALF_PI;
    static const float TWO_PI;  // 6.2831855
    static const float POS_INFINITY;
    static const float NEG_INFINITY;

    static float Clamp(float value, float low, float high);
    static bool RealEqual(float a, float b, float tolerance);
    // The nearer of floor(x) and ceil(x); ties go to floor.
    static float RoundNearest(float x);
    static float SafeAcos(float x);
    static int FloorToInt(float x) ;

    // Random number in [0, 1] (1.0 is possible). Safe to call from several threads.
    static float UnitRandom();
    static float RangeRandom(float low, float high);

    // The generator's 64-bit state as (low, high); for tests of the sequence.
    static void SetRandomStateForTest(uint32_t low, uint32_t high);
};

}  // namespace quillon
