// 8-bit channel arithmetic shared by the combiners, the blender and their fast paths.
// Every product is rounded to nearest exactly, so the vector paths can match the scalar ones.
#pragma once

#include <cstdint>

namespace platform::gfx {

// round(x / 255) for 0 <= x <= 255 * 255 * 4.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
inline uint32_t Mul255(uint32_t a, uint32_t b) { return Div255(a * b); }
inline uint32_t Clamp255(int32_t v) { return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v); }

inline uint32_t ChA(uint32_t c) { return c >> 24; }
inline uint32_t ChR(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t ChG(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t ChB(uint32_t c) { return c & 0xFF; }
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Interpolated channel (0..255 nominal) to 8 bits, rounded and saturated.
inline uint32_t AttrToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint32_t(v + 0.5f);
}

// Float channel (0..1 nominal) to 8 bits, rounded and saturated.
constexpr uint32_t FloatToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint32_t(v * 255.0f + 0.5f);
}

}  // namespace platform::gfx
