// Untextured spans of the pixel pipeline: a triangle with no texture to sample and no
// perspective (a cooldown wipe, a shaded panel, a gradient band). With one colour on all its
// corners it has one colour at every pixel, worked out once per primitive; a Gouraud one has
// its colours worked out a run at a time, four pixels at once, with the per-pixel routine's
// float operations (each channel's plane at the pixel through AttrToByte) and the stages'
// Mul255 products. The depth test takes each pixel's z as the per-pixel routine does; the runs
// of pixels that pass are blended by the same row kernels.
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/ColorMath.h"
#include "platform/gfx/PixelPipeline.h"

namespace platform::gfx {
namespace {

// Mul255 on every channel.
uint32_t MulEachChannel(uint32_t x, uint32_t y) {
    return Pack(Mul255(ChA(x), ChA(y)), Mul255(ChR(x), ChR(y)), Mul255(ChG(x), ChG(y)), Mul255(ChB(x), ChB(y)));
}

// Mul255 on each channel of four pixels.
inline __m128i MulEachChannel4(__m128i x, __m128i y) {
    const __m128i zero = _mm_setzero_si128();
    const auto lanes = [](__m128i a, __m128i b) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(lanes(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                            lanes(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
}

// AttrToByte on four values.
inline __m128i AttrsToBytes4(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
    const __m128i pos = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
    const __m128i sat = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(255.0f)));
    return _mm_or_si128(_mm_and_si128(_mm_andnot_si128(sat, pos), t), _mm_and_si128(sat, _mm_set1_epi32(255)));
}

}  // namespace

bool PixelPipeline::BeginFlat(const PrimitiveSetup& setup) {
    const MergerState& m = cfg_.merger;
    if (!span3dEligible_ || setup.perspective || (m.depthTest && !cfg_.depth)) return false;
    for (uint32_t s = 0; s < cfg_.activeStages; ++s)
        if (views_[s].texels) return false;
    // Without perspective a flat plane gives its constant at every pixel (c + 0 * d == c for a
    // finite c; -0 turns +0, the same byte).
    uint32_t channel[4];
    gouraud_ = false;
    for (uint32_t i = 0; i < 4; ++i) {
        const Plane& p = setup.attr[kAttrDiffuse + i];
        if (p.dx != 0.0f || p.dy != 0.0f || !std::isfinite(p.c)) gouraud_ = true;
        channel[i] = AttrToByte(p.c);
    }
    if (gouraud_) return true;
    const uint32_t diffuse = Pack(channel[3], channel[0], channel[1], channel[2]);
    // The stages as the 3D span routine combines them: operands texture (white: nothing to
    // sample), diffuse, current, texture factor, white.
    uint32_t current = diffuse;
    for (uint32_t s = 0; s < cfg_.activeStages; ++s) {
        const StageRecipe& r = stageRecipes_[s];
        const uint32_t operand[5] = {0xFFFFFFFFu, diffuse, current, cfg_.tfactor, 0xFFFFFFFFu};
        current = (MulEachChannel(operand[r.colorA], operand[r.colorB]) & 0x00FFFFFFu) |
                  (MulEachChannel(operand[r.alphaA], operand[r.alphaB]) & 0xFF000000u);
    }
    flatColor_ = current;
    return true;
}

void PixelPipeline::ShadeSpanFlat(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup) {
    const MergerState& m = cfg_.merger;
    if (!m.depthTest) {
        BlendFlatRun(y, x0, x1, setup);
        return;
    }
    float* depthRow = cfg_.depth->depth() + size_t(y) * cfg_.depth->width();
    const float zRow = setup.RowBase(setup.z, y);
    // z flat along the row (a screen-space quad or wipe): every pixel's z is the row's own
    // (rowBase + 0 x d; a row base of -0 could turn +0 and is left to the loop below). When all
    // the row's depths pass "less or equal", it is blended as one run.
    if (setup.z.dx == 0.0f && !(zRow == 0.0f && std::signbit(zRow)) && m.depthFunc == CmpFunc::LessEqual) {
        const __m128 z = _mm_set1_ps(zRow);
        int32_t x = x0;
        bool all = true;
        for (; x + 4 <= x1 && all; x += 4) all = _mm_movemask_ps(_mm_cmple_ps(z, _mm_loadu_ps(depthRow + x))) == 0xF;
        for (; x < x1 && all; ++x) all = zRow <= depthRow[x];
        if (all) {
            if (m.depthWrite) std::fill(depthRow + x0, depthRow + x1, zRow);
            BlendFlatRun(y, x0, x1, setup);
            return;
        }
    }
    // The runs of pixels that pass, each blended as one.
    const auto runs = [&](auto passes) {
        int32_t runStart = x0;
        for (int32_t x = x0; x < x1; ++x) {
            const float z = setup.At(setup.z, zRow, x);
            if (passes(z, depthRow[x])) {
                if (m.depthWrite) depthRow[x] = z;
                continue;
            }
            if (runStart < x) BlendFlatRun(y, runStart, x, setup);
            runStart = x + 1;
        }
        if (runStart < x1) BlendFlatRun(y, runStart, x1, setup);
    };
    if (m.depthFunc == CmpFunc::LessEqual) runs([](float z, float ref) { return z <= ref; });
    else runs([&m](float z, float ref) { return Compare(m.depthFunc, z, ref); });
}

void PixelPipeline::GouraudColours(int32_t y, int32_t x, int32_t n, const PrimitiveSetup& setup,
                                   uint32_t* out) const {
    __m128 base[4], step[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const Plane& p = setup.attr[kAttrDiffuse + i];
        base[i] = _mm_set1_ps(setup.RowBase(p, y));
        step[i] = _mm_set1_ps(p.dx);
    }
    const __m128 vx0 = _mm_set1_ps(setup.x0);
    const __m128i white = _mm_set1_epi32(-1), tfactor = _mm_set1_epi32(int32_t(cfg_.tfactor));
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF), alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    for (int32_t k = 0; k < n; k += 4) {
        const int32_t at = x + k;
        const __m128 d = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(at, at + 1, at + 2, at + 3)), vx0);
        __m128i ch[4];
        for (uint32_t i = 0; i < 4; ++i) ch[i] = AttrsToBytes4(_mm_add_ps(base[i], _mm_mul_ps(step[i], d)));
        const __m128i diffuse = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(ch[3], 24), _mm_slli_epi32(ch[0], 16)),
                                             _mm_or_si128(_mm_slli_epi32(ch[1], 8), ch[2]));
        __m128i current = diffuse;
        for (uint32_t s = 0; s < cfg_.activeStages; ++s) {
            const StageRecipe& r = stageRecipes_[s];
            const __m128i operand[5] = {white, diffuse, current, tfactor, white};
            current = _mm_or_si128(_mm_and_si128(MulEachChannel4(operand[r.colorA], operand[r.colorB]), rgbMask),
                                   _mm_and_si128(MulEachChannel4(operand[r.alphaA], operand[r.alphaB]), alphaMask));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), current);
    }
}

void PixelPipeline::BlendFlatRun(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup) {
    const MergerState& m = cfg_.merger;
    uint32_t* row = cfg_.target->row32(uint32_t(y));
    const uint32_t force = m.targetHasAlpha ? 0u : 0xFF000000u;
    const bool store = !m.blend && (m.writeMask & 0xF) == 0xF;
    const bool sourceOver = !store && IsSourceOver(m);
    if (!gouraud_ && store) {
        std::fill(row + x0, row + x1, flatColor_ | force);
        return;
    }
    RowKernelArgs args;
    args.force = force;
    constexpr int32_t kRun = 64;
    alignas(32) uint32_t colour[kRun];
    if (!gouraud_) std::fill_n(colour, std::min(kRun, (x1 - x0 + 7) & ~7), flatColor_);
    for (int32_t x = x0; x < x1; x += kRun) {
        const int32_t n = std::min(kRun, x1 - x);
        if (gouraud_) GouraudColours(y, x, n, setup, colour);
        if (store) {
            for (int32_t j = 0; j < n; ++j) row[x + j] = colour[j] | force;
            continue;
        }
        if (!sourceOver) {
            for (int32_t j = 0; j < n; ++j) row[x + j] = BlendPixel(m, colour[j], row[x + j]);
            continue;
        }
        const int32_t done = rowKernel_(colour, row + x, n, args);
        if (done < n) {  // the last few pixels on padded copies
            alignas(32) uint32_t src[8] = {}, dst[8] = {};
            const int32_t rest = n - done;
            std::copy_n(colour + done, rest, src);
            std::copy_n(row + x + done, rest, dst);
            rowKernel_(src, dst, 8, args);
            std::copy_n(dst, rest, row + x + done);
        }
    }
}

}  // namespace platform::gfx
