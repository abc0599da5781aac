// Texture sampling: addressing (wrap, mirror, clamp, border, mirror once) and point or bilinear
// filtering on A8R8G8B8 texels. Coordinates become fixed point with 8 fractional bits per
// texel before anything else, so equal coordinates always give equal texels.
// Texel i covers [i, i + 1) in texel units; a coordinate u of the texture maps to u * size.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "platform/gfx/Texture.h"

namespace platform::gfx {

struct SamplerState {
    uint32_t addressU = 1;  // TextureAddress values
    uint32_t addressV = 1;
    uint32_t border = 0;    // ARGB
    bool linear = false;    // bilinear instead of point
};

// Texture coordinate to fixed point (texel units x 256), saturated to a safe range.
inline int32_t ToFixedTexel(float coord, uint32_t size) {
    const float f = coord * float(size) * 256.0f;
    if (!(f > -1.0e9f)) return -1000000000;  // also catches NaN
    if (f > 1.0e9f) return 1000000000;
    return _mm_cvtss_si32(_mm_set_ss(f));  // to nearest, ties to even, as lrintf (no library call)
}

// Maps a texel index to [0, size) by the addressing mode; -1 means "border".
int32_t AddressTexel(int32_t i, uint32_t size, uint32_t mode);

// Samples at fixed coordinates (from ToFixedTexel).
uint32_t SampleFixed(const TexelView& view, const SamplerState& s, int32_t fu, int32_t fv);

inline uint32_t Sample(const TexelView& view, const SamplerState& s, float u, float v) {
    return SampleFixed(view, s, ToFixedTexel(u, view.width), ToFixedTexel(v, view.height));
}

}  // namespace platform::gfx
