/*
 * Stateless float helpers sit beside one process-wide random generator. Its two 32-bit halves live
 * behind a mutex: UnitRandom seeds them from the clock on first use, steps them and scales the
 * result, which RangeRandom stretches onto an interval.
 */
#include "engine/core/scene/MathUtil.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>

namespace quillon {

static_assert(MathUtil::PI == static_cast<float>(3.141592653589793), "pi as 4 * atan(1) in float");

// The upper bound is applied first, so low wins when the bounds cross: Clamp(5, 4, 2) takes 2,
// then returns 4.
float MathUtil::Clamp(float value, float low, float high) {
    float v = value < high ? value : high;
    return low > v ? low : v;
}

bool MathUtil::RealEqual(float a, float b, float tolerance) { return std::fabs(b - a) <= tolerance; }

float MathUtil::RoundNearest(float x) {
    float f = std::floor(x);
    float c = std::ceil(x);
    return (x - f) <= (c - x) ? f : c;
}

float MathUtil::SafeAcos(float x) {
    if (x <= -1.0f) return PI;
    if (x >= 1.0f) return 0.0f;
    return std::acos(x);
}

int MathUtil::FloorToInt(float x) { return static_cast<int>(std::floor(x)); }

namespace {
// One process-wide state; both threads of the engine draw numbers, so it is locked.
std::mutex g_randomMutex;
bool g_seeded = false;
uint32_t g_low = 0;
uint32_t g_high = 0;
}  // namespace

void MathUtil::SetRandomStateForTest(uint32_t low, uint32_t high) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    g_low = low;
    g_high = high;
    // Without this mark the next draw would overwrite the given state with the clock.
    g_seeded = true;
}

float MathUtil::UnitRandom() {
    uint64_t state;
    {
        std::lock_guard<std::mutex> lock(g_randomMutex);
        if (!g_seeded) {
            int64_t t = static_cast<int64_t>(std::time(nullptr));
            g_low = static_cast<uint32_t>(t);
            g_high = static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32);
            g_seeded = true;
        }
        uint32_t low = g_low, high = g_high;
        // Swaps the 16-bit halves of low: from low 1, high 0, rot is 0x10000 and the new state is
        // low 1, high 0x10000.
        uint32_t rot = (low << 16) | (low >> 16);
        g_low = low + high;
        g_high = high + rot;
        state = (static_cast<uint64_t>(g_high) << 32) | g_low;
    }
    // In float the divisor rounds to 2^64, and so do the highest states, which is how 1.0 can come
    // out.
    return static_cast<float>(state) / static_cast<float>(UINT64_MAX);
}

float MathUtil::RangeRandom(float low, float high) {
    long double r = static_cast<long double>(low) +
                    static_cast<long double>(UnitRandom()) * (static_cast<long double>(high) - low);
    return static_cast<float>(r);
}

}  // namespace quillon
