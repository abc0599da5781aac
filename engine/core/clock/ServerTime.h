// Conversions between engine time and the game server's clock through the server offset
// (server time minus engine time, in milliseconds). Engine times and elapsed values are read
// as unsigned 32-bit numbers wherever they enter a double.
#pragma once

#include <cstdint>

namespace quillon::ServerTime {

// The new server offset: server - engine + elapsed.
double AdjustOffset(int32_t engineMs, uint32_t elapsedMs, double serverMs);
// Server time now: low 32 bits of trunc(engine + offset), unsigned.
double NowServerTime(int32_t engineMs, double offset);
// Engine time of a server time: low 32 bits of trunc(low32(trunc(server)) - offset), unsigned.
double ServerToEngine(double serverMs, double offset);
// An engine time as the exports give it (unsigned 32-bit to double).
double EngineTime(int32_t engineMs);

}  // namespace quillon::ServerTime
