// Flat spans of the pixel pipeline: a triangle with no texture to sample, one colour on all its
// corners and no perspective (a cooldown wipe, a shaded panel) has one colour at every pixel.
// The 3D span routine would work it out again for each pixel; here it is worked out once per
// primitive, with the same arithmetic (the plane's constant through AttrToByte, the stages'
// Mul255 products). The depth test takes each pixel's z as the per-pixel routine does; the
// runs of pixels that pass are blended by the same row kernels.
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

}  // namespace

bool PixelPipeline::BeginFlat(const PrimitiveSetup& setup) {
    const MergerState& m = cfg_.merger;
    if (!span3dEligible_ || setup.perspective || (m.depthTest && !cfg_.depth)) return false;
    for (uint32_t s = 0; s < cfg_.activeStages; ++s)
        if (views_[s].texels) return false;
    // Without perspective a flat plane gives its constant at every pixel (c + 0 * d == c for a
    // finite c; -0 turns +0, the same byte).
    uint32_t channel[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const Plane& p = setup.attr[kAttrDiffuse + i];
        if (p.dx != 0.0f || p.dy != 0.0f || !std::isfinite(p.c)) return false;
        channel[i] = AttrToByte(p.c);
    }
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
        BlendFlatRun(y, x0, x1);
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
            BlendFlatRun(y, x0, x1);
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
            if (runStart < x) BlendFlatRun(y, runStart, x);
            runStart = x + 1;
        }
        if (runStart < x1) BlendFlatRun(y, runStart, x1);
    };
    if (m.depthFunc == CmpFunc::LessEqual) runs([](float z, float ref) { return z <= ref; });
    else runs([&m](float z, float ref) { return Compare(m.depthFunc, z, ref); });
}

void PixelPipeline::BlendFlatRun(int32_t y, int32_t x0, int32_t x1) {
    const MergerState& m = cfg_.merger;
    uint32_t* row = cfg_.target->row32(uint32_t(y));
    const uint32_t force = m.targetHasAlpha ? 0u : 0xFF000000u;
    if (!m.blend && (m.writeMask & 0xF) == 0xF) {
        std::fill(row + x0, row + x1, flatColor_ | force);
        return;
    }
    if (!IsSourceOver(m)) {
        for (int32_t x = x0; x < x1; ++x) row[x] = BlendPixel(m, flatColor_, row[x]);
        return;
    }
    RowKernelArgs args;
    args.force = force;
    constexpr int32_t kRun = 64;
    alignas(32) uint32_t colour[kRun];
    std::fill_n(colour, std::min(kRun, (x1 - x0 + 7) & ~7), flatColor_);
    for (int32_t x = x0; x < x1; x += kRun) {
        const int32_t n = std::min(kRun, x1 - x);
        const int32_t done = rowKernel_(colour, row + x, n, args);
        if (done < n) {  // the last few pixels on a padded copy
            alignas(32) uint32_t dst[8] = {};
            const int32_t rest = n - done;
            std::copy_n(row + x + done, rest, dst);
            rowKernel_(colour, dst, 8, args);
            std::copy_n(dst, rest, row + x + done);
        }
    }
}

}  // namespace platform::gfx
