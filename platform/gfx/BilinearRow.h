// Bilinear texels for a run of pixels from fixed-point coordinates (texel units x 256, as from
// ToFixedTexel). Pixels whose four taps lie inside the texture are filtered several at a time
// (SSE2: four, AVX2: eight) with the sampler's own integer arithmetic; the others go through
// SampleFixed and its addressing modes. Every result equals SampleFixed's.
#pragma once

#include <cstdint>

#include "platform/gfx/Sampler.h"
#include "platform/gfx/Texture.h"

namespace platform::gfx {

// `fu`, `fv` and `out` hold `n` rounded up to a multiple of eight entries (the coordinates past
// `n` are read and must be set; the texels past `n` are scratch).
using FilterRow = void (*)(const TexelView& view, const SamplerState& s, const int32_t* fu, const int32_t* fv,
                           int32_t n, uint32_t* out);
void FilterRowSse2(const TexelView& view, const SamplerState& s, const int32_t* fu, const int32_t* fv, int32_t n,
                   uint32_t* out);
void FilterRowAvx2(const TexelView& view, const SamplerState& s, const int32_t* fu, const int32_t* fv, int32_t n,
                   uint32_t* out);

// The routine for this processor.
FilterRow BestFilterRow();

}  // namespace platform::gfx
