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

// A run whose pixels all share one fixed v (`fv`, as an axis-aligned span has): the two texel
// rows are blended once per texel column, then each pixel blends two neighbouring columns. The
// same integer sums as SampleFixed regrouped (vertical first), so the same pixels to the bit.
// Serves runs whose u is monotonic over `n` entries and spans at most kConstantVColumns texel
// columns; taps that leave the texture (a scaled sprite's edges) take the columns and rows
// SampleFixed's addressing gives them. Answers false otherwise (then the caller filters the run
// another way).
constexpr int32_t kConstantVColumns = 256;
bool FilterRowConstantV(const TexelView& view, const SamplerState& s, const int32_t* fu, int32_t fv, int32_t n,
                        uint32_t* out);

// The texel columns such a run reads, from its u alone: the same for every row of a scaled
// sprite, so worked out once (with the addressing of the columns that leave the texture) and
// used for each row by the form of FilterRowConstantV below. `ok` false: the run is not served
// (the rows then go another way).
struct ConstantVColumns {
    bool ok = false;
    int32_t lo = 0, hi = 0;      // the first and last column the taps reach
    int32_t inLo = 0, inHi = 0;  // the part of them inside the texture (inLo > inHi: none)
    uint32_t width = 0, addressU = 0;  // what the addressing below was worked out for
    int32_t address[kConstantVColumns];  // column lo + k as addressed (-1: the border colour)
};
void PlanConstantVColumns(const TexelView& view, const SamplerState& s, const int32_t* fu, int32_t n,
                          ConstantVColumns* plan);
// FilterRowConstantV's pixels for a run whose u are those the plan was made from.
bool FilterRowConstantV(const TexelView& view, const SamplerState& s, const ConstantVColumns& plan,
                        const int32_t* fu, int32_t fv, int32_t n, uint32_t* out);

// Fixed-point u (texel units x 256) of `count` pixels from column x: ((ru + du * (x - x0)) * width)
// * 256 rounded to nearest, the arithmetic of the span routine. False (entries unspecified) when
// some value leaves +-1e9 (or is not a number); then the caller converts one by one. `count` is a
// multiple of eight.
bool FixedRowU(float x0, float ru, float du, float width, int32_t x, int32_t count, int32_t* out);

}  // namespace platform::gfx
