/*
 * Moves times between the engine's and the server's clock by adding or subtracting the offset,
 * then wraps the result to unsigned 32 bits.
 */
#include "engine/core/clock/ServerTime.h"

#include <cmath>

namespace quillon::ServerTime {

namespace {
// Truncates toward zero to 64 bits and keeps the low 32 bits, unsigned.
double Low32(double v) {
    // Casting NaN or a value outside the 64-bit range is undefined, so these give 0.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0.0;
    int64_t t = static_cast<int64_t>(v);
    // Negative values wrap: -1 becomes 4294967295.
    return static_cast<double>(static_cast<uint32_t>(static_cast<uint64_t>(t)));
}
}  // namespace

double EngineTime(int32_t engineMs) { return static_cast<double>(static_cast<uint32_t>(engineMs)); }

double AdjustOffset(int32_t engineMs, uint32_t elapsedMs, double serverMs) {
    return serverMs - EngineTime(engineMs) + static_cast<double>(elapsedMs);
}

double NowServerTime(int32_t engineMs, double offset) { return Low32(EngineTime(engineMs) + offset); }

double ServerToEngine(double serverMs, double offset) { return Low32(Low32(serverMs) - offset); }

}  // namespace quillon::ServerTime
