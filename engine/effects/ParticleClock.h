// The clock and the random draws of the particle code. Time is the engine clock in
// milliseconds (32-bit, wrapping); without an engine it is the system millisecond clock, which
// tests replace with their own. Random numbers are the engine's one locked sequence.
#pragma once

#include <cstdint>

namespace quillon::ParticleClock {

uint32_t Now();
// (now - from) as an unsigned count, times `scale`, truncated.
uint32_t Scaled(uint32_t from, uint32_t now, float scale);
// A draw in [0, 1) and a + r * (b - a).
float Unit();
float Lerp(float a, float b);
// A drawn float as an unsigned count: truncated, 0 below 0 (and for NaN), the largest count
// above it.
uint32_t ToU32(float v);

}  // namespace quillon::ParticleClock
