// The fused road of the 3D span routine, for the most common 3D state set: one linearly
// filtered texture stage that selects or modulates texture, diffuse and texture factor, the
// depth test "less or equal" (or none), source-over blending (or a plain store). Eight pixels
// (AVX2) or sixteen (AVX-512) at a time go from the planes to the target row without leaving the
// registers: depth test, exact perspective, diffuse, fixed coordinates, bilinear taps, combining
// and blending, each with the arithmetic of the per-pixel routine, so the same pixels to the bit.
// Pixels whose taps leave the texture go through the sampler and its addressing modes (those
// of a texture clamped both ways have their taps clamped in the vectors, as the sampler would).
#pragma once

#include <cstdint>

#include "platform/gfx/Interpolants.h"
#include "platform/gfx/Sampler.h"
#include "platform/gfx/Texture.h"

namespace platform::gfx {

// A primitive's planes as the fused road reads them.
struct FusedPlanes {
    float x0 = 0, y0 = 0;
    Plane z, rhw, diffuse[4], u, v;
};

// The draw's constants and the current primitive's (its planes the base).
struct Span3dFused : FusedPlanes {
    // Per draw call.
    uint8_t colorA = 0, colorB = 1, alphaA = 0, alphaB = 1;  // operands as in StageRecipe
    bool textureTimesDiffuse = false;  // colour and alpha both texture x diffuse
    uint32_t tfactor = 0xFFFFFFFFu;
    bool sourceOver = false;  // otherwise a plain store
    uint32_t force = 0;       // OR-ed into stored pixels (targets without alpha)
    bool depthWrite = false;  // with a depth row given
    // Per primitive.
    bool perspective = false;
    bool sharedDiffuse = false;  // the four channel planes are the same plane
    // Affine primitives whose diffuse planes are flat (no slope, finite): every pixel's diffuse
    // is `flatDiffuse`, worked out once; white then skips the modulate.
    bool flatDiffuseOn = false;
    uint32_t flatDiffuse = 0;
    TexelView view;
    SamplerState sampler;
    int32_t wrapMaskU = -1, wrapMaskV = -1;  // fixed-coordinate masks of power-of-two wrapping
};

// True when the texture suits the fused road's taps (two texels at least each way, 32-bit
// offsets, fixed coordinates far from the clamps).
bool FusedTapsFit(const TexelView& view);

// One span: pixels [x0, split) of row y with the planes `first`, [split, x1) with `second` (two
// primitives side by side on the row, of the same constants otherwise); `depthRow` is null
// without the depth test. The same columns of `rowAhead` and `depthAhead` (when not null) are
// fetched into the cache.
struct FusedSpan {
    int32_t y, x0, x1, split;
    const FusedPlanes* first;
    const FusedPlanes* second;
    uint32_t* row;
    float* depthRow;
    const uint32_t* rowAhead;
    const float* depthAhead;
};

// Shades `count` spans of one primitive (or of two side by side), in order (the constants are
// set up once for all of them). AVX2 processors.
void ShadeSpans3dFusedAvx2(const Span3dFused& f, const FusedSpan* spans, uint32_t count);
// The same sixteen pixels at a time, on processors with AVX-512 (foundation, byte and word).
void ShadeSpans3dFusedAvx512(const Span3dFused& f, const FusedSpan* spans, uint32_t count);
bool HasFused3dAvx512();

// The affine road for rows of constant v (screen-aligned quads) with a flat diffuse, depth-tested
// or not (untested quads mostly take the pixel pipeline's 2D road before this one): the texels
// of up to kAffineRowChunk pixels from column x come from the column blends of BilinearRow (the
// same sums regrouped, so the same texels). `uRow` is u's value on the row at the planes' x0,
// `fv` the row's fixed v (from AffineRowV). False when the run does not suit (then the routines
// filter it pixel group by pixel group).
constexpr int32_t kAffineRowChunk = 128;
bool AffineRowV(const Span3dFused& f, float vRow, int32_t* fv);
bool AffineRowTexels(const Span3dFused& f, const FusedPlanes& p, float uRow, int32_t fv, int32_t x, int32_t n,
                     uint32_t* out);

// Fetches into the cache texel rows `row` and `row + 1` from `column` over `count` texels and a
// line more (where they lie inside the texture): the rows that the next rows of a magnified
// triangle read; the AVX2 routine calls it at the first pixels of each run, two texel rows down
// (the AVX-512 routine fetches one row, four rows down).
void PrefetchTexelRows(const TexelView& view, int32_t column, int32_t row, int32_t count);

}  // namespace platform::gfx
