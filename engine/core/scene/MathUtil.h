// Float utilities and the engine's one pseudo-random generator.
#pragma once

#include <cstdint>
#include <limits>

namespace quillon {

class MathUtil {
public:
    // Constants, fixed at compile time so that other globals may use them during start-up
    // (PI is 4 * atan(1) taken to float; HALF_PI is exactly half of it).
    static constexpr float PI = static_cast<float>(3.14159265358979323846);
    static constexpr float HALF_PI = PI / 2.0f;
    static constexpr float TWO_PI = 6.2831855f;
    static constexpr float POS_INFINITY = std::numeric_limits<float>::infinity();
    static constexpr float NEG_INFINITY = -std::numeric_limits<float>::infinity();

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
