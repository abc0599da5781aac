#include "platform/gfx/RectSpan.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/gfx/BilinearRow.h"
#include "platform/gfx/ColorMath.h"
#include "platform/gfx/OutputMerger.h"
#include "platform/gfx/RowFill.h"
#include "platform/gfx/Sampler.h"
#include "platform/gfx/SpanKernels.h"

namespace platform::gfx {
namespace {

constexpr uint8_t kOpTexture = 0, kOpDiffuse = 1, kOpCurrent = 2, kOpTFactor = 3;
constexpr int32_t kRow = RectSpan::kMaxWidth + 8;  // a row's entries, padded for the vector loops

struct WhiteRow {
    alignas(16) uint32_t v[kRow];
    WhiteRow() { std::fill_n(v, kRow, 0xFFFFFFFFu); }
};
const WhiteRow kWhite;
const uint32_t* const kWhiteRow = kWhite.v;

// Mul255 on each channel of four pixels (as the 3D span routine combines).
inline __m128i MulChannels4(__m128i x, __m128i y) {
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
    const auto lanes = [&](__m128i a, __m128i b) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), k128);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(lanes(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                            lanes(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
}

// Source over of `n` colours into `dst`: the widest kernel, then four at a time, then the last
// few on copies through the four-pixel kernel.
void SourceOver(RowKernel kernel, const uint32_t* src, uint32_t* dst, int32_t n, const RowKernelArgs& args) {
    int32_t done = kernel(src, dst, n, args);
    if (done == n) return;
    done += RowKernelSse2(src + done, dst + done, n - done, args);
    const int32_t rest = n - done;
    if (rest > 0) {
        alignas(16) uint32_t s[4] = {}, d[4] = {};
        std::copy_n(src + done, rest, s);
        std::copy_n(dst + done, rest, d);
        RowKernelSse2(s, d, 4, args);
        std::copy_n(d, rest, dst + done);
    }
}

// out[i] = row[column[i]] for i < n (eight, then four at a time with AVX2).
__attribute__((target("avx2"))) void GatherColumnsAvx2(const uint32_t* row, const int32_t* column, int32_t n,
                                                       uint32_t* out) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                           _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), c, 4));
    }
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_i32gather_epi32(reinterpret_cast<const int*>(row), c, 4));
    }
    for (; i < n; ++i) out[i] = row[column[i]];
}

void GatherColumns(const uint32_t* row, const int32_t* column, int32_t n, uint32_t* out, bool avx2) {
    if (avx2) {
        GatherColumnsAvx2(row, column, n, out);
        return;
    }
    for (int32_t i = 0; i < n; ++i) out[i] = row[column[i]];
}

}  // namespace

// What one triangle's planes give over the rectangle.
struct RectSpan::Part {
    const PrimitiveSetup* setup = nullptr;
    TexelView view;
    SamplerState sampler;
    uint32_t diffuse = 0;  // the flat diffuse (and current) colour
    alignas(32) int32_t fu[kRow];  // fixed u of each column from the rectangle's left
    alignas(16) int32_t column[kMaxWidth];  // its texel column when inside the texture, else -1 (point sampling)
    bool allColumnsInside = false;
};

RectSpan::RectSpan(const PixelPipeline& pixels)
    : px_(pixels), rowKernel_(BestRowKernel()), rowsKernel_(BestRowsKernel()), filterRow_(BestFilterRow()) {
    avx2_ = __builtin_cpu_supports("avx2");
    const PixelConfig& c = pixels.config();
    const MergerState& m = c.merger;
    eligible_ = c.allowFastSpans && !c.distortion && !c.specularAdd && c.target && c.target->isRenderable() &&
                c.activeStages == 1 && c.sampling[0].projectDivisor < 0 &&
                (c.stages[0].resultArg & TextureArg::SelectMask) != TextureArg::Temp &&
                StageRecipeOf(c.stages[0], &recipe_) && (!m.depthTest || c.depth);
    textured_ = c.sampling[0].texture != nullptr;
    const bool depthTest = m.depthTest && m.depthFunc != CmpFunc::Always;
    const bool depthWrite = m.depthTest && m.depthWrite;
    const bool floorKnown = depthTest && !depthWrite && c.depthFloor == c.depthFloor &&
                            (m.depthFunc == CmpFunc::Less || m.depthFunc == CmpFunc::LessEqual);
    quickDepth_ = floorKnown ? m.depthFunc : 0;
    quick_ = eligible_ && textured_ && m.blend && IsSourceOver(m) && !(m.alphaTest && m.alphaFunc != CmpFunc::Always) &&
             (floorKnown || (!depthTest && !depthWrite));
    // The texel passes unchanged over the diffuse colours white in these channels (PassesTexel),
    // or over none.
    quickWhite_ = 0;
    const auto texTimes = [&](uint8_t a, uint8_t b, uint32_t mask) {
        if ((a == kOpTexture) == (b == kOpTexture)) return false;
        const uint8_t other = a == kOpTexture ? b : a;
        if (other == kOpDiffuse || other == kOpCurrent) quickWhite_ |= mask;
        else if (other == kOpTFactor) return (c.tfactor & mask) == mask;
        return true;
    };
    const bool colour = texTimes(recipe_.colorA, recipe_.colorB, 0x00FFFFFFu);
    const bool alpha = texTimes(recipe_.alphaA, recipe_.alphaB, 0xFF000000u);
    quick_ = quick_ && colour && alpha;
}

// The level and filter of an affine part follow from its texture slopes alone: the last choice
// stands while they stay the same.
void RectSpan::Sampling(const PrimitiveSetup& s, TexelView* view, SamplerState* sampler) {
    const Plane& pu = s.attr[kAttrTex];
    const Plane& pv = s.attr[kAttrTex + 1];
    const uint32_t slopes[4] = {std::bit_cast<uint32_t>(pu.dx), std::bit_cast<uint32_t>(pu.dy),
                                std::bit_cast<uint32_t>(pv.dx), std::bit_cast<uint32_t>(pv.dy)};
    if (!(last_.valid && last_.slopes[0] == slopes[0] && last_.slopes[1] == slopes[1] &&
          last_.slopes[2] == slopes[2] && last_.slopes[3] == slopes[3])) {
        px_.ChooseSampling(0, &s, &last_.view, &last_.sampler);
        std::copy_n(slopes, 4, last_.slopes);
        last_.valid = true;
    }
    *view = last_.view;
    *sampler = last_.sampler;
}


bool RectSpan::Prepare(const PrimitiveSetup& s, int32_t left, int32_t right, int32_t top, Part* p) {
    if (s.perspective) return false;
    for (uint32_t i = 0; i < 4; ++i) {
        const Plane& d = s.attr[kAttrDiffuse + i];
        if (d.dx != 0.0f || d.dy != 0.0f) return false;
    }
    p->setup = &s;
    // A flat plane has one value everywhere (but for the sign of a zero, which gives the same byte).
    float d[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const Plane& pl = s.attr[kAttrDiffuse + i];
        d[i] = s.At(pl, s.RowBase(pl, top), left);
    }
    p->diffuse = Pack(AttrToByte(d[3]), AttrToByte(d[0]), AttrToByte(d[1]), AttrToByte(d[2]));
    if (!textured_) return true;
    if (s.attrCount < kAttrTex + 2) return false;
    const Plane& pu = s.attr[kAttrTex];
    const Plane& pv = s.attr[kAttrTex + 1];
    if (pu.dy != 0.0f || pv.dx != 0.0f) return false;  // u along x only, v along y only
    // The second triangle of a rectangle, and the rectangles of one draw, mostly share the level
    // and filter of the last one.
    Sampling(s, &p->view, &p->sampler);
    // u does not change down a column (its row base is the same on every row, but for the sign
    // of a zero, which gives the same fixed value).
    const float ru = s.RowBase(pu, top);
    const int32_t n = right - left;
    const int32_t limU = int32_t(p->view.width) << 8;
    // Eight columns at a time (the same arithmetic), one by one when a value leaves the range.
    if (!FixedRowU(s.x0, ru, pu.dx, float(p->view.width), left, (n + 7) & ~7, p->fu))
        for (int32_t i = 0; i < n; ++i) p->fu[i] = ToFixedTexel(s.At(pu, ru, left + i), p->view.width);
    // The filter routines read whole groups of eight from any column: up to seven past n.
    std::fill(p->fu + n, p->fu + std::min(kRow, n + 8), n > 0 ? p->fu[n - 1] : 0);
    // Texel columns, four at a time (the lanes past n count as inside).
    const __m128i zero = _mm_setzero_si128(), lim = _mm_set1_epi32(limU), lane = _mm_setr_epi32(0, 1, 2, 3);
    __m128i allInside = _mm_set1_epi32(-1);
    for (int32_t i = 0; i < n; i += 4) {
        const __m128i fu = _mm_load_si128(reinterpret_cast<const __m128i*>(p->fu + i));
        const __m128i inside = _mm_andnot_si128(_mm_cmpgt_epi32(zero, fu), _mm_cmpgt_epi32(lim, fu));
        const __m128i past = _mm_cmpgt_epi32(_mm_add_epi32(lane, _mm_set1_epi32(i)), _mm_set1_epi32(n - 1));
        allInside = _mm_and_si128(allInside, _mm_or_si128(inside, past));
        const __m128i column = _mm_or_si128(_mm_and_si128(inside, _mm_srai_epi32(fu, 8)), _mm_andnot_si128(inside, _mm_set1_epi32(-1)));
        _mm_store_si128(reinterpret_cast<__m128i*>(p->column + i), column);
    }
    p->allColumnsInside = _mm_movemask_epi8(allInside) == 0xFFFF;
    return true;
}

namespace {

// ToFixedTexel(s.At(p, s.RowBase(p, y + k), x), size) of the rows y .. y + 3 (the same float
// operations in the same order, four rows at a time).
inline __m128i FixedTexelRows4(const PrimitiveSetup& s, const Plane& p, int32_t y, int32_t x, uint32_t size) {
    const __m128 rowY = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y), _mm_setr_epi32(0, 1, 2, 3)));
    const __m128 rowBase = _mm_add_ps(_mm_set1_ps(p.c), _mm_mul_ps(_mm_set1_ps(p.dy), _mm_sub_ps(rowY, _mm_set1_ps(s.y0))));
    const __m128 at = _mm_add_ps(rowBase, _mm_set1_ps(p.dx * (float(x) - s.x0)));
    const __m128 f = _mm_mul_ps(_mm_mul_ps(at, _mm_set1_ps(float(size))), _mm_set1_ps(256.0f));
    const __m128i rounded = _mm_cvtps_epi32(f);  // to nearest, ties to even
    const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(f, _mm_set1_ps(-1.0e9f)));  // false for NaN
    const __m128i high = _mm_castps_si128(_mm_cmpgt_ps(f, _mm_set1_ps(1.0e9f)));
    const __m128i inRange = _mm_or_si128(_mm_and_si128(above, rounded), _mm_andnot_si128(above, _mm_set1_epi32(-1000000000)));
    return _mm_or_si128(_mm_andnot_si128(high, inRange), _mm_and_si128(high, _mm_set1_epi32(1000000000)));
}

// The texel rows of the pixel rows y .. y + 3 of a pair of triangles (the row of the first
// triangle's texture, in `texelRow`), and how many of them, from the first on, lie inside both
// textures (of heights h0 and h1) on the same texel row for both triangles.
inline int32_t SharedTexelRows4(const PrimitiveSetup& s0, const Plane& v0, uint32_t h0, const PrimitiveSetup& s1,
                                const Plane& v1, uint32_t h1, int32_t y, int32_t x, int32_t texelRow[4]) {
    const __m128i fv0 = FixedTexelRows4(s0, v0, y, x, h0);
    const __m128i fv1 = FixedTexelRows4(s1, v1, y, x, h1);
    const __m128i row0 = _mm_srai_epi32(fv0, 8);
    // Unsigned comparisons as signed ones on values with the top bit flipped.
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    const __m128i lim0 = _mm_xor_si128(_mm_set1_epi32(int32_t(h0 << 8)), flip);
    const __m128i lim1 = _mm_xor_si128(_mm_set1_epi32(int32_t(h1 << 8)), flip);
    const __m128i ok = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(lim0, _mm_xor_si128(fv0, flip)), _mm_cmpgt_epi32(lim1, _mm_xor_si128(fv1, flip))),
        _mm_cmpeq_epi32(row0, _mm_srai_epi32(fv1, 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(texelRow), row0);
    return std::countr_one(uint32_t(_mm_movemask_ps(_mm_castsi128_ps(ok))));
}

// The depth test of four pixels as Compare does it (NaN fails all but "not equal" and "always").
inline int DepthMask4(uint32_t func, __m128 z, __m128 ref) {
    switch (func) {
        case CmpFunc::Never: return 0;
        case CmpFunc::Less: return _mm_movemask_ps(_mm_cmplt_ps(z, ref));
        case CmpFunc::Equal: return _mm_movemask_ps(_mm_cmpeq_ps(z, ref));
        case CmpFunc::LessEqual: return _mm_movemask_ps(_mm_cmple_ps(z, ref));
        case CmpFunc::Greater: return _mm_movemask_ps(_mm_cmpgt_ps(z, ref));
        case CmpFunc::NotEqual: return _mm_movemask_ps(_mm_cmpneq_ps(z, ref));
        case CmpFunc::GreaterEqual: return _mm_movemask_ps(_mm_cmpge_ps(z, ref));
        default: return 0xF;
    }
}

// The alpha test of four pixels as CompareInt does it (alpha and reference 0..255).
inline int AlphaMask4(uint32_t func, __m128i color, __m128i ref) {
    const __m128i a = _mm_srli_epi32(color, 24);
    const auto mask = [](__m128i m) { return _mm_movemask_ps(_mm_castsi128_ps(m)); };
    switch (func) {
        case CmpFunc::Never: return 0;
        case CmpFunc::Less: return mask(_mm_cmplt_epi32(a, ref));
        case CmpFunc::Equal: return mask(_mm_cmpeq_epi32(a, ref));
        case CmpFunc::LessEqual: return 0xF & ~mask(_mm_cmpgt_epi32(a, ref));
        case CmpFunc::Greater: return mask(_mm_cmpgt_epi32(a, ref));
        case CmpFunc::NotEqual: return 0xF & ~mask(_mm_cmpeq_epi32(a, ref));
        case CmpFunc::GreaterEqual: return 0xF & ~mask(_mm_cmplt_epi32(a, ref));
        default: return 0xF;
    }
}
}  // namespace

bool RectSpan::FillOpaque(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& leftPart,
                          const PrimitiveSetup& rightPart) {
    const PixelConfig& cfg = px_.config();
    const MergerState& m = cfg.merger;
    if (!eligible_ || textured_ || left >= right || top >= bottom) return false;
    if (m.blend ? !IsSourceOver(m) : (m.writeMask & 0xF) != 0xF) return false;
    Part parts[2];
    if (!Prepare(leftPart, left, left + 1, top, &parts[0]) || !Prepare(rightPart, left, left + 1, top, &parts[1]) ||
        parts[0].diffuse != parts[1].diffuse)
        return false;
    // One flat depth for both triangles (the value the per-pixel routine works out at every pixel).
    const Plane &z0 = leftPart.z, &z1 = rightPart.z;
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    if (m.depthTest && (z0.dx != 0.0f || z0.dy != 0.0f || z1.dx != 0.0f || z1.dy != 0.0f || bits(z0.c) != bits(z1.c)))
        return false;
    // The combiner on one pixel, as Fill does it: no texture reads as white.
    const uint32_t diffuse = parts[0].diffuse;
    const auto valueOf = [&](uint8_t op) -> uint32_t {
        switch (op) {
            case kOpDiffuse:
            case kOpCurrent: return diffuse;
            case kOpTFactor: return cfg.tfactor;
            default: return 0xFFFFFFFFu;
        }
    };
    const StageRecipe& r = recipe_;
    const auto times = [](uint32_t a, uint32_t b) {
        return uint32_t(_mm_cvtsi128_si32(MulChannels4(_mm_cvtsi32_si128(int32_t(a)), _mm_cvtsi32_si128(int32_t(b)))));
    };
    const uint32_t colour = (times(valueOf(r.colorA), valueOf(r.colorB)) & 0x00FFFFFFu) |
                            (times(valueOf(r.alphaA), valueOf(r.alphaB)) & 0xFF000000u);
    if (m.blend && colour >> 24 != 0xFF) return false;
    // What lies below must not show through: one value to store.
    const uint32_t store = BlendPixel(m, colour, 0);
    if (store != BlendPixel(m, colour, 0xFFFFFFFFu) || store != BlendPixel(m, colour, 0x807F01FEu)) return false;
    if (m.alphaTest && !CompareInt(m.alphaFunc, colour >> 24, m.alphaRef & 0xFF)) return true;  // none passes

    const int32_t n = right - left;
    const bool depthTest = m.depthTest && m.depthFunc != CmpFunc::Always;
    const bool depthWrite = m.depthTest && m.depthWrite;
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = cfg.target->row32(uint32_t(y)) + left;
        if (!m.depthTest) {
            FillRow32(row, n, store);
            continue;
        }
        float* depthRow = cfg.depth->depth() + size_t(y) * cfg.depth->width() + left;
        const float z = leftPart.At(z0, leftPart.RowBase(z0, y), left);
        // The row whole when every depth passes, else pixel by pixel.
        bool all = true;
        if (depthTest) {
            const __m128 zz = _mm_set1_ps(z);
            int32_t j = 0;
            for (; j + 4 <= n && all; j += 4) all = DepthMask4(m.depthFunc, zz, _mm_loadu_ps(depthRow + j)) == 0xF;
            for (; j < n && all; ++j) all = Compare(m.depthFunc, z, depthRow[j]);
        }
        if (all) {
            FillRow32(row, n, store);
            if (depthWrite) FillRow32(reinterpret_cast<uint32_t*>(depthRow), n, bits(z));
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (!Compare(m.depthFunc, z, depthRow[i])) continue;
            row[i] = store;
            if (depthWrite) depthRow[i] = z;
        }
    }
    return true;
}

bool RectSpan::Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, const RectDiagonal& diagonal,
                    const PrimitiveSetup& leftPart, const PrimitiveSetup& rightPart) {
    const int32_t n = right - left;
    if (!eligible_ || n <= 0 || n > kMaxWidth || bottom - top > kMaxHeight) return false;
    Part parts[2];
    if (!Prepare(leftPart, left, right, top, &parts[0]) || !Prepare(rightPart, left, right, top, &parts[1]))
        return false;

    const PixelConfig& cfg = px_.config();
    const MergerState& m = cfg.merger;
    const bool sourceOver = m.blend && IsSourceOver(m);
    const bool alphaTest = m.alphaTest && m.alphaFunc != CmpFunc::Always;
    const bool depthTest = m.depthTest && m.depthFunc != CmpFunc::Always;
    const bool depthWrite = m.depthTest && m.depthWrite;
    const bool floorKnown = depthTest && !depthWrite && cfg.depthFloor == cfg.depthFloor &&
                            (m.depthFunc == CmpFunc::Less || m.depthFunc == CmpFunc::LessEqual);
    const __m128i alphaRef = _mm_set1_epi32(int32_t(m.alphaRef & 0xFF));
    RowKernelArgs blendArgs;
    blendArgs.force = m.targetHasAlpha ? 0u : 0xFF000000u;
    const RowKernel kernel = rowKernel_;

    // The operands of the combiner: texel, diffuse, current (the diffuse at stage 0), texture
    // factor, white. A texel passes through unchanged when the other operands are white.
    alignas(16) uint32_t tex[kRow], dif[kRow], tfactor[kRow], cur[kRow], dst[kRow];
    const StageRecipe& r = recipe_;
    const bool usesTFactor = r.colorA == kOpTFactor || r.colorB == kOpTFactor || r.alphaA == kOpTFactor ||
                             r.alphaB == kOpTFactor;
    if (usesTFactor) std::fill_n(tfactor, std::min(kRow, n + 8), cfg.tfactor);
    const auto valueOf = [&](uint8_t op, uint32_t diffuse) -> uint32_t {
        switch (op) {
            case kOpDiffuse:
            case kOpCurrent: return diffuse;
            case kOpTFactor: return cfg.tfactor;
            default: return 0xFFFFFFFFu;
        }
    };
    bool passThrough = textured_;
    for (const Part& p : parts) {
        const auto texTimesWhite = [&](uint8_t a, uint8_t b, uint32_t mask) {
            if (a == kOpTexture && b == kOpTexture) return false;
            if (a == kOpTexture) return (valueOf(b, p.diffuse) & mask) == mask;
            if (b == kOpTexture) return (valueOf(a, p.diffuse) & mask) == mask;
            return false;
        };
        passThrough = passThrough && texTimesWhite(r.colorA, r.colorB, 0x00FFFFFFu) &&
                      texTimesWhite(r.alphaA, r.alphaB, 0xFF000000u);
    }
    const uint32_t* operand[5] = {tex, dif, dif, tfactor, kWhiteRow};
    const int32_t padded = (n + 3) & ~3;
    if (!textured_) std::fill_n(tex, padded, 0xFFFFFFFFu);
    // Point sampling inside the texture: a column table per triangle.
    bool pointInside = textured_;
    for (const Part& p : parts) pointInside = pointInside && p.view.texels && !p.sampler.linear && p.allColumnsInside;
    const uint64_t full = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    // Both triangles on the same run of texel columns, one texel a pixel (a sprite or particle
    // drawn at its size): a row's texels are read where they lie, not gathered (the alpha test
    // reads whole groups of four, past the run).
    // Four columns at a time; the lanes past n (their tables are written up to the next four)
    // are dropped.
    bool oneRun = pointInside && passThrough && !alphaTest;
    if (oneRun) {
        const __m128i run = _mm_add_epi32(_mm_set1_epi32(parts[0].column[0]), _mm_setr_epi32(0, 1, 2, 3));
        for (int32_t i = 0; i < n && oneRun; i += 4) {
            const __m128i c0 = _mm_load_si128(reinterpret_cast<const __m128i*>(parts[0].column + i));
            const __m128i c1 = _mm_load_si128(reinterpret_cast<const __m128i*>(parts[1].column + i));
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(c0, _mm_add_epi32(run, _mm_set1_epi32(i))),
                                               _mm_cmpeq_epi32(c1, c0));
            oneRun = (_mm_movemask_ps(_mm_castsi128_ps(same)) | ((0xF << std::min(4, n - i)) & 0xF)) == 0xF;
        }
    }
    // Flat depth planes below the floor (billboards facing the view): no depth is read. z is then
    // the plane's value at every pixel (what it adds is zero).
    bool passesAll = false;
    if (floorKnown) {
        const Plane &z0 = parts[0].setup->z, &z1 = parts[1].setup->z;
        const float f = cfg.depthFloor;
        if (z0.dx == 0.0f && z0.dy == 0.0f && z1.dx == 0.0f && z1.dy == 0.0f)
            passesAll = m.depthFunc == CmpFunc::Less ? z0.c < f && z1.c < f : z0.c <= f && z1.c <= f;
    }

    // The common particle and sprite row: its texels read where they lie, blended over the row
    // whole (every pixel passes), with nothing else to work out.
    const bool quickRows = oneRun && passThrough && !alphaTest && sourceOver &&
                           (passesAll || (!depthTest && !depthWrite));

    // Every row such a one (a particle drawn at its size): the rows blended in one call.
    if (quickRows) {
        const uint32_t* from[kMaxHeight];
        uint32_t* to[kMaxHeight];
        int32_t rows = 0;
        const Part &p0 = parts[0], &p1 = parts[1];
        const PrimitiveSetup &s0 = *p0.setup, &s1 = *p1.setup;
        const Plane &v0 = s0.attr[kAttrTex + 1], &v1 = s1.attr[kAttrTex + 1];
        bool rowsInside = true;
        const uint32_t* texels = p0.view.texels + p0.column[0];
        for (int32_t y = top; y < bottom && rowsInside; y += 4) {
            int32_t texelRow[4];
            const int32_t count = std::min<int32_t>(4, bottom - y);
            const int32_t good = std::min<int32_t>(
                count, SharedTexelRows4(s0, v0, p0.view.height, s1, v1, p1.view.height, y, left, texelRow));
            for (int32_t k = 0; k < good; ++k, ++rows) {
                from[rows] = texels + size_t(texelRow[k]) * p0.view.pitch;
                to[rows] = cfg.target->row32(uint32_t(y + k)) + left;
            }
            rowsInside = good == count;
        }
        if (rows == bottom - top) {
            const int32_t done = rowsKernel_(from, to, rows, n, blendArgs);
            if (done < n)
                for (int32_t r = 0; r < rows; ++r) SourceOver(kernel, from[r] + done, to[r] + done, n - done, blendArgs);
            return true;
        }
    }

    // Nearest texels off the pixel grid (a magnified particle), every pixel passing: both
    // triangles on one table of texel columns and, row by row, on one texel row. Each texel row
    // is gathered once through the table, the rows that repeat it (a magnification) take the
    // same gathered row, and the rows are blended in one call.
    const Part &g0 = parts[0], &g1 = parts[1];
    bool gatherRows = !quickRows && pointInside && passThrough && !alphaTest && sourceOver &&
                      (passesAll || (!depthTest && !depthWrite)) && g0.view.texels == g1.view.texels &&
                      g0.view.pitch == g1.view.pitch && g0.view.height == g1.view.height;
    for (int32_t i = 0; i < n && gatherRows; i += 4) {  // the tables are written up to the next four
        const __m128i same = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(g0.column + i)),
                                             _mm_load_si128(reinterpret_cast<const __m128i*>(g1.column + i)));
        gatherRows = (_mm_movemask_ps(_mm_castsi128_ps(same)) | ((0xF << std::min(4, n - i)) & 0xF)) == 0xF;
    }
    if (gatherRows) {
        alignas(16) int32_t texelRow[kMaxHeight + 4];
        const PrimitiveSetup &s0 = *g0.setup, &s1 = *g1.setup;
        const Plane &v0 = s0.attr[kAttrTex + 1], &v1 = s1.attr[kAttrTex + 1];
        int32_t rows = 0;
        for (int32_t y = top; y < bottom; y += 4, rows += 4) {
            const int32_t count = std::min<int32_t>(4, bottom - y);
            if (SharedTexelRows4(s0, v0, g0.view.height, s1, v1, g1.view.height, y, left, texelRow + rows) < count) break;
        }
        if (rows >= bottom - top) {
            GatheredRows(g0.view, g0.column, texelRow, left, top, n, bottom - top, blendArgs.force);
            return true;
        }
    }

    // Rows shaded part by part: where the diagonal cuts each.
    int32_t split[kMaxHeight];
    diagonal.Splits(bottom - top, left, right, split);
    alignas(16) int32_t cv[kRow];
    alignas(16) float z[kRow];
    for (int32_t y = top; y < bottom; ++y) {
        if (quickRows) {
            const Part &p0 = parts[0], &p1 = parts[1];
            const PrimitiveSetup &s0 = *p0.setup, &s1 = *p1.setup;
            const Plane &v0 = s0.attr[kAttrTex + 1], &v1 = s1.attr[kAttrTex + 1];
            const int32_t fv0 = ToFixedTexel(s0.At(v0, s0.RowBase(v0, y), left), p0.view.height);
            const int32_t fv1 = ToFixedTexel(s1.At(v1, s1.RowBase(v1, y), left), p1.view.height);
            if (uint32_t(fv0) < (p0.view.height << 8) && uint32_t(fv1) < (p1.view.height << 8) && fv0 >> 8 == fv1 >> 8) {
                const uint32_t* texels = p0.view.texels + size_t(fv0 >> 8) * p0.view.pitch + p0.column[0];
                SourceOver(kernel, texels, cfg.target->row32(uint32_t(y)) + left, n, blendArgs);
                continue;
            }
        }
        const int32_t cut = split[y - top] - left;
        const int32_t from[2] = {0, cut}, count[2] = {cut, n - cut};
        // Texels.
        const uint32_t* texels = tex;
        if (textured_) {
            int32_t fv[2];
            for (int k = 0; k < 2; ++k) {
                const Part& p = parts[k];
                const PrimitiveSetup& s = *p.setup;
                const Plane& pv = s.attr[kAttrTex + 1];
                fv[k] = ToFixedTexel(s.At(pv, s.RowBase(pv, y), left), p.view.height);
            }
            const bool rowsInside = uint32_t(fv[0]) < (parts[0].view.height << 8) &&
                                    uint32_t(fv[1]) < (parts[1].view.height << 8);
            if (oneRun && rowsInside && fv[0] >> 8 == fv[1] >> 8) {
                texels = parts[0].view.texels + size_t(fv[0] >> 8) * parts[0].view.pitch + parts[0].column[0];
            } else if (pointInside && rowsInside) {
                for (int k = 0; k < 2; ++k) {
                    const Part& p = parts[k];
                    const uint32_t* texelRow = p.view.texels + size_t(fv[k] >> 8) * p.view.pitch;
                    for (int32_t i = from[k]; i < from[k] + count[k]; ++i) tex[i] = texelRow[p.column[i]];
                }
            } else {
                for (int k = 0; k < 2; ++k) {
                    if (count[k] == 0) continue;
                    const Part& p = parts[k];
                    uint32_t* out = tex + from[k];
                    if (!p.view.texels) {
                        std::fill_n(out, count[k], 0xFFFFFFFFu);
                    } else if (!p.sampler.linear) {
                        const bool rowInside = uint32_t(fv[k]) < (p.view.height << 8);
                        const uint32_t* texelRow = p.view.texels + (rowInside ? size_t(fv[k] >> 8) * p.view.pitch : 0);
                        for (int32_t i = 0; i < count[k]; ++i) {
                            const int32_t c = p.column[from[k] + i];
                            out[i] = rowInside && c >= 0 ? texelRow[c]
                                                         : SampleFixed(p.view, p.sampler, p.fu[from[k] + i], fv[k]);
                        }
                    } else if (!FilterRowConstantV(p.view, p.sampler, p.fu + from[k], fv[k], count[k], out)) {
                        std::fill_n(cv, std::min(kRow, count[k] + 8), fv[k]);
                        filterRow_(p.view, p.sampler, p.fu + from[k], cv, count[k], out);
                    }
                }
            }
        }
        // Combining.
        const uint32_t* color = texels;
        if (!passThrough) {
            std::fill_n(dif, cut, parts[0].diffuse);
            std::fill(dif + cut, dif + padded, parts[1].diffuse);
            const uint32_t *ca = operand[r.colorA], *cb = operand[r.colorB];
            const uint32_t *aa = operand[r.alphaA], *ab = operand[r.alphaB];
            const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF), alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
            for (int32_t j = 0; j < padded; j += 4) {
                const auto load = [j](const uint32_t* q) { return _mm_load_si128(reinterpret_cast<const __m128i*>(q + j)); };
                const __m128i rgb = _mm_and_si128(MulChannels4(load(ca), load(cb)), rgbMask);
                const __m128i alpha = _mm_and_si128(MulChannels4(load(aa), load(ab)), alphaMask);
                _mm_store_si128(reinterpret_cast<__m128i*>(cur + j), _mm_or_si128(rgb, alpha));
            }
            color = cur;
        }
        // Depth and alpha tests: the pixels that pass, four at a time (the lanes past n are
        // dropped by `full`).
        uint32_t* row = cfg.target->row32(uint32_t(y)) + left;
        float* depthRow = m.depthTest ? cfg.depth->depth() + size_t(y) * cfg.depth->width() + left : nullptr;
        uint64_t pass = full;
        if ((depthTest || depthWrite) && !passesAll) {
            // z as PrimitiveSetup::At works it out, each pixel with its own triangle's plane.
            __m128 zRow[2], zdx[2], x0[2];
            for (int k = 0; k < 2; ++k) {
                const PrimitiveSetup& s = *parts[k].setup;
                zRow[k] = _mm_set1_ps(s.RowBase(s.z, y));
                zdx[k] = _mm_set1_ps(s.z.dx);
                x0[k] = _mm_set1_ps(s.x0);
            }
            const __m128i vcut = _mm_set1_epi32(cut);
            for (int32_t j = 0; j < padded; j += 4) {
                const __m128i lane = _mm_add_epi32(_mm_set1_epi32(j), _mm_setr_epi32(0, 1, 2, 3));
                const __m128 x = _mm_cvtepi32_ps(_mm_add_epi32(lane, _mm_set1_epi32(left)));
                const __m128 z0 = _mm_add_ps(zRow[0], _mm_mul_ps(zdx[0], _mm_sub_ps(x, x0[0])));
                const __m128 z1 = _mm_add_ps(zRow[1], _mm_mul_ps(zdx[1], _mm_sub_ps(x, x0[1])));
                const __m128 onLeft = _mm_castsi128_ps(_mm_cmpgt_epi32(vcut, lane));  // lane < cut
                _mm_store_ps(z + j, _mm_or_ps(_mm_and_ps(onLeft, z0), _mm_andnot_ps(onLeft, z1)));
            }
            // Depths at or above the floor need not be read when every z lies below it (or at
            // it, for "less or equal").
            bool belowFloor = floorKnown;
            for (int32_t j = 0; j < n && belowFloor; j += 4) {
                const __m128 zj = _mm_load_ps(z + j), f = _mm_set1_ps(cfg.depthFloor);
                const int lanes = _mm_movemask_ps(m.depthFunc == CmpFunc::Less ? _mm_cmplt_ps(zj, f) : _mm_cmple_ps(zj, f));
                belowFloor = (lanes | ((0xF << std::min(4, n - j)) & 0xF)) == 0xF;  // lanes past n pass
            }
            if (depthTest && !belowFloor) {
                uint64_t ok = 0;
                int32_t j = 0;
                for (; j + 4 <= n; j += 4)
                    ok |= uint64_t(DepthMask4(m.depthFunc, _mm_load_ps(z + j), _mm_loadu_ps(depthRow + j))) << j;
                for (; j < n; ++j) ok |= uint64_t(Compare(m.depthFunc, z[j], depthRow[j])) << j;
                pass &= ok;
            }
        }
        if (alphaTest) {
            uint64_t ok = 0;
            for (int32_t j = 0; j < padded; j += 4)
                ok |= uint64_t(AlphaMask4(m.alphaFunc, _mm_load_si128(reinterpret_cast<const __m128i*>(color + j)),
                                          alphaRef))
                      << j;
            pass &= ok;
        }
        if (pass == 0) continue;
        if (depthWrite)
            for (int32_t i = 0; i < n; ++i)
                if (pass >> i & 1) depthRow[i] = z[i];
        // Blending.
        if (sourceOver && pass == full) {
            SourceOver(kernel, color, row, n, blendArgs);
        } else if (sourceOver) {
            std::copy_n(row, n, dst);
            SourceOver(kernel, color, dst, n, blendArgs);
            for (int32_t i = 0; i < n; ++i)
                if (pass >> i & 1) row[i] = dst[i];
        } else {
            for (int32_t i = 0; i < n; ++i)
                if (pass >> i & 1) row[i] = BlendPixel(m, color[i], row[i]);
        }
    }
    return true;
}

namespace {

// The texel columns of both triangles' u (FixedRowU of each over `n` columns from `left`, as
// RectSpan::Prepare works them out) into `column`, when both triangles share every one and each
// lies inside [0, limU) (fixed); false otherwise.
bool SharedColumns(float x0a, float rua, float dua, float x0b, float rub, float dub, float width, int32_t left,
                   int32_t n, int32_t limU, int32_t* column) {
    alignas(32) int32_t fu[2][kRow];
    const int32_t count = (n + 7) & ~7;
    if (!FixedRowU(x0a, rua, dua, width, left, count, fu[0])) return false;
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    if (bits(rua) == bits(rub) && bits(x0a) == bits(x0b) && bits(dua) == bits(dub))  // the same values
        std::copy_n(fu[0], count, fu[1]);
    else if (!FixedRowU(x0b, rub, dub, width, left, count, fu[1]))
        return false;
    const __m128i zero = _mm_setzero_si128(), lim = _mm_set1_epi32(limU), lane = _mm_setr_epi32(0, 1, 2, 3);
    __m128i good = _mm_set1_epi32(-1);
    for (int32_t i = 0; i < n; i += 4) {
        const __m128i u0 = _mm_load_si128(reinterpret_cast<const __m128i*>(fu[0] + i));
        const __m128i u1 = _mm_load_si128(reinterpret_cast<const __m128i*>(fu[1] + i));
        const __m128i inside = _mm_and_si128(_mm_andnot_si128(_mm_cmpgt_epi32(zero, u0), _mm_cmpgt_epi32(lim, u0)),
                                             _mm_andnot_si128(_mm_cmpgt_epi32(zero, u1), _mm_cmpgt_epi32(lim, u1)));
        const __m128i c = _mm_srai_epi32(u0, 8);
        const __m128i past = _mm_cmpgt_epi32(_mm_add_epi32(lane, _mm_set1_epi32(i)), _mm_set1_epi32(n - 1));
        good = _mm_and_si128(good, _mm_or_si128(_mm_and_si128(inside, _mm_cmpeq_epi32(c, _mm_srai_epi32(u1, 8))), past));
        _mm_store_si128(reinterpret_cast<__m128i*>(column + i), _mm_andnot_si128(past, c));
    }
    return _mm_movemask_epi8(good) == 0xFFFF;
}

// SharedColumns's columns when they are one run from the first (a texel a pixel): true, with the
// first column in `start`.
bool QuickRun(float x0a, float rua, float dua, float x0b, float rub, float dub, float width, int32_t left, int32_t n,
              int32_t limU, int32_t* start) {
    alignas(16) int32_t column[kRow];
    if (!SharedColumns(x0a, rua, dua, x0b, rub, dub, width, left, n, limU, column)) return false;
    *start = column[0];
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    __m128i good = _mm_set1_epi32(-1);
    for (int32_t i = 0; i < n; i += 4) {
        const __m128i run = _mm_add_epi32(_mm_set1_epi32(*start + i), lane);
        const __m128i same = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(column + i)), run);
        const __m128i past = _mm_cmpgt_epi32(_mm_add_epi32(lane, _mm_set1_epi32(i)), _mm_set1_epi32(n - 1));
        good = _mm_and_si128(good, _mm_or_si128(same, past));
    }
    return _mm_movemask_epi8(good) == 0xFFFF;
}

// FixedRowU's AVX2 arithmetic over eight columns from the lanes of `x`: false when one leaves
// the range.
__attribute__((target("avx2"))) inline bool FixedEightAvx2(__m256 x, float x0, float ru, float du, float width,
                                                           __m256i* out) {
    const __m256 d = _mm256_sub_ps(x, _mm256_set1_ps(x0));
    const __m256 f = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(ru), _mm256_mul_ps(_mm256_set1_ps(du), d)), _mm256_set1_ps(width)),
        _mm256_set1_ps(256.0f));
    const __m256 in = _mm256_and_ps(_mm256_cmp_ps(f, _mm256_set1_ps(1.0e9f), _CMP_LT_OQ),
                                    _mm256_cmp_ps(f, _mm256_set1_ps(-1.0e9f), _CMP_GT_OQ));
    *out = _mm256_cvtps_epi32(f);
    return _mm256_movemask_ps(in) == 0xFF;
}

// QuickRun for n <= 8 in one register of eight.
__attribute__((target("avx2"))) bool QuickRunAvx2(float x0a, float rua, float dua, float x0b, float rub, float dub,
                                                  float width, int32_t left, int32_t n, int32_t limU, int32_t* start) {
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(left), step));
    __m256i ua, ub;
    if (!FixedEightAvx2(x, x0a, rua, dua, width, &ua) || !FixedEightAvx2(x, x0b, rub, dub, width, &ub)) return false;
    *start = _mm256_cvtsi256_si32(ua) >> 8;
    const __m256i zero = _mm256_setzero_si256(), lim = _mm256_set1_epi32(limU);
    const __m256i inside = _mm256_and_si256(
        _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, ua), _mm256_cmpgt_epi32(lim, ua)),
        _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, ub), _mm256_cmpgt_epi32(lim, ub)));
    const __m256i column = _mm256_srai_epi32(ua, 8);
    const __m256i run = _mm256_add_epi32(_mm256_set1_epi32(*start), step);
    const __m256i ok = _mm256_and_si256(
        inside, _mm256_and_si256(_mm256_cmpeq_epi32(column, run), _mm256_cmpeq_epi32(column, _mm256_srai_epi32(ub, 8))));
    const uint32_t wanted = (1u << n) - 1;
    return (uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(ok))) & wanted) == wanted;
}

// FixedTexelRows4 of eight rows (the same float operations, eight rows at a time).
__attribute__((target("avx2"))) inline __m256i FixedTexelRows8Avx2(const PrimitiveSetup& s, const Plane& p, int32_t y,
                                                                   int32_t x, uint32_t size) {
    const __m256 rowY = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256 rowBase =
        _mm256_add_ps(_mm256_set1_ps(p.c), _mm256_mul_ps(_mm256_set1_ps(p.dy), _mm256_sub_ps(rowY, _mm256_set1_ps(s.y0))));
    const __m256 at = _mm256_add_ps(rowBase, _mm256_set1_ps(p.dx * (float(x) - s.x0)));
    const __m256 f = _mm256_mul_ps(_mm256_mul_ps(at, _mm256_set1_ps(float(size))), _mm256_set1_ps(256.0f));
    const __m256i rounded = _mm256_cvtps_epi32(f);  // to nearest, ties to even
    const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(-1.0e9f), _CMP_GT_OQ));  // false for NaN
    const __m256i high = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(1.0e9f), _CMP_GT_OQ));
    const __m256i inRange =
        _mm256_or_si256(_mm256_and_si256(above, rounded), _mm256_andnot_si256(above, _mm256_set1_epi32(-1000000000)));
    return _mm256_or_si256(_mm256_andnot_si256(high, inRange), _mm256_and_si256(high, _mm256_set1_epi32(1000000000)));
}

// The texel rows of `rows` <= 8 rows from `top` when every one lies on one texel row of both
// triangles' v, inside [0, height): into `texelRow` (eight entries written).
__attribute__((target("avx2"))) bool QuickRowsAvx2(const PrimitiveSetup& a, const PrimitiveSetup& b, int32_t top,
                                                   int32_t left, int32_t rows, uint32_t height, int32_t* texelRow) {
    const __m256i fa = FixedTexelRows8Avx2(a, a.attr[kAttrTex + 1], top, left, height);
    const __m256i fb = FixedTexelRows8Avx2(b, b.attr[kAttrTex + 1], top, left, height);
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const __m256i limV = _mm256_xor_si256(_mm256_set1_epi32(int32_t(height << 8)), flip);
    const __m256i row = _mm256_srai_epi32(fa, 8);
    const __m256i ok = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(limV, _mm256_xor_si256(fa, flip)),
                                                         _mm256_cmpgt_epi32(limV, _mm256_xor_si256(fb, flip))),
                                        _mm256_cmpeq_epi32(row, _mm256_srai_epi32(fb, 8)));
    const uint32_t wanted = (1u << rows) - 1;
    if ((uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(ok))) & wanted) != wanted) return false;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texelRow), row);
    return true;
}

}  // namespace

// Each texel row gathered once through the column table, the pixel rows that repeat it taking the
// same gathered row, the rows blended in one call (as Fill blends a magnified particle).
void RectSpan::GatheredRows(const TexelView& view, const int32_t* column, const int32_t* texelRow, int32_t left,
                            int32_t top, int32_t n, int32_t rows, uint32_t force) {
    const PixelConfig& cfg = px_.config();
    alignas(32) uint32_t gathered[kMaxHeight][kRow];
    const uint32_t* from[kMaxHeight];
    uint32_t* to[kMaxHeight];
    int32_t slots = 0, lastRow = -1;
    for (int32_t r = 0; r < rows; ++r) {
        if (texelRow[r] != lastRow) {
            lastRow = texelRow[r];
            GatherColumns(view.texels + size_t(lastRow) * view.pitch, column, n, gathered[slots++], avx2_);
        }
        from[r] = gathered[slots - 1];
        to[r] = cfg.target->row32(uint32_t(top + r)) + left;
    }
    BlendRows(from, to, rows, n, force);
}

// Source over of `rows` rows of `n` colours: with AVX2 eight at a time and a masked tail; else
// the rows kernel, the next four of every row in one call too, then the rest row by row.
void RectSpan::BlendRows(const uint32_t* const* from, uint32_t* const* to, int32_t rows, int32_t n, uint32_t force) {
    if (avx2_) {
        SourceOverRowsAvx2(from, to, rows, n, force);
        return;
    }
    RowKernelArgs blendArgs;
    blendArgs.force = force;
    int32_t done = rowsKernel_(from, to, rows, n, blendArgs);
    if (n - done >= 4) {
        const uint32_t* restFrom[kMaxHeight];
        uint32_t* restTo[kMaxHeight];
        for (int32_t r = 0; r < rows; ++r) {
            restFrom[r] = from[r] + done;
            restTo[r] = to[r] + done;
        }
        done += RowsKernelSse2(restFrom, restTo, rows, n - done, blendArgs);
    }
    if (done < n)
        for (int32_t r = 0; r < rows; ++r) SourceOver(rowKernel_, from[r] + done, to[r] + done, n - done, blendArgs);
}

bool RectSpan::FillQuick(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& first,
                         const PrimitiveSetup& second, const uint32_t diffuse[2], const float z[2]) {
    const int32_t n = right - left, rows = bottom - top;
    if (!quick_ || n <= 0 || n > kMaxWidth || rows <= 0 || rows > kMaxHeight) return false;
    if (first.perspective || second.perspective || first.attrCount < kAttrTex + 2 || second.attrCount < kAttrTex + 2)
        return false;
    // The texel unchanged: the texel times operands white in the channels they touch.
    if ((diffuse[0] & quickWhite_) != quickWhite_ || (diffuse[1] & quickWhite_) != quickWhite_) return false;
    const PixelConfig& cfg = px_.config();
    if (quickDepth_ != 0) {
        const float f = cfg.depthFloor;
        const bool below = quickDepth_ == CmpFunc::Less ? z[0] < f && z[1] < f : z[0] <= f && z[1] <= f;
        if (!below) return false;
    }
    const PrimitiveSetup* const setup[2] = {&first, &second};
    TexelView view[2];
    SamplerState sampler[2];
    for (int k = 0; k < 2; ++k) {
        const PrimitiveSetup& s = *setup[k];
        if (s.attr[kAttrTex].dy != 0.0f || s.attr[kAttrTex + 1].dx != 0.0f) return false;  // u along x only, v along y only
        Sampling(s, &view[k], &sampler[k]);
        if (!view[k].texels || sampler[k].linear) return false;
    }
    if (view[0].texels != view[1].texels || view[0].pitch != view[1].pitch || view[0].width != view[1].width ||
        view[0].height != view[1].height)
        return false;
    // Both triangles on one run of texel columns inside the texture, one a pixel.
    const int32_t limU = int32_t(view[0].width) << 8;
    const Plane &u0 = first.attr[kAttrTex], &u1 = second.attr[kAttrTex];
    const float ru0 = first.RowBase(u0, top), ru1 = second.RowBase(u1, top);
    int32_t start = -1;
    bool oneRun = true;
    if (n <= 8 && avx2_) {
        oneRun = QuickRunAvx2(first.x0, ru0, u0.dx, second.x0, ru1, u1.dx, float(view[0].width), left, n, limU, &start);
    } else {
        oneRun = QuickRun(first.x0, ru0, u0.dx, second.x0, ru1, u1.dx, float(view[0].width), left, n, limU, &start);
    }
    // Else nearest texels off the pixel grid (a magnified particle): one table of texel columns
    // for both triangles, inside the texture.
    alignas(16) int32_t column[kRow];
    if (!oneRun && !SharedColumns(first.x0, ru0, u0.dx, second.x0, ru1, u1.dx, float(view[0].width), left, n, limU,
                                  column))
        return false;
    // Every row on one texel row of both triangles, inside the texture.
    alignas(32) int32_t texelRow[kMaxHeight + 4];
    if (rows <= 8 && avx2_) {
        if (!QuickRowsAvx2(first, second, top, left, rows, view[0].height, texelRow)) return false;
    } else {
        const Plane &v0 = first.attr[kAttrTex + 1], &v1 = second.attr[kAttrTex + 1];
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m128i limV = _mm_xor_si128(_mm_set1_epi32(int32_t(view[0].height << 8)), flip);
        for (int32_t y = top; y < bottom; y += 4) {
            const __m128i fv0 = FixedTexelRows4(first, v0, y, left, view[0].height);
            const __m128i fv1 = FixedTexelRows4(second, v1, y, left, view[1].height);
            const __m128i row0 = _mm_srai_epi32(fv0, 8);
            const __m128i ok = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(limV, _mm_xor_si128(fv0, flip)),
                                                           _mm_cmpgt_epi32(limV, _mm_xor_si128(fv1, flip))),
                                             _mm_cmpeq_epi32(row0, _mm_srai_epi32(fv1, 8)));
            const int32_t count = std::min<int32_t>(4, bottom - y);
            if ((_mm_movemask_ps(_mm_castsi128_ps(ok)) & ((1 << count) - 1)) != (1 << count) - 1) return false;
            _mm_store_si128(reinterpret_cast<__m128i*>(texelRow + (y - top)), row0);
        }
    }
    const uint32_t force = cfg.merger.targetHasAlpha ? 0u : 0xFF000000u;
    if (!oneRun) {
        GatheredRows(view[0], column, texelRow, left, top, n, rows, force);
        return true;
    }
    const uint32_t* texels = view[0].texels + start;
    if (avx2_ && n % 8 == 0) {  // whole vectors: the block at once, no row tables
        uint8_t* first = reinterpret_cast<uint8_t*>(cfg.target->row32(uint32_t(top)) + left);
        SourceOverBlockAvx2(texels, view[0].pitch, texelRow, first, size_t(cfg.target->pitch()), rows, n, force);
        return true;
    }
    const uint32_t* from[kMaxHeight];
    uint32_t* to[kMaxHeight];
    for (int32_t r = 0; r < rows; ++r) {
        from[r] = texels + size_t(texelRow[r]) * view[0].pitch;
        to[r] = cfg.target->row32(uint32_t(top + r)) + left;
    }
    RowKernelArgs blendArgs;
    blendArgs.force = force;
    const int32_t done = rowsKernel_(from, to, rows, n, blendArgs);
    if (done < n)
        for (int32_t r = 0; r < rows; ++r) SourceOver(rowKernel_, from[r] + done, to[r] + done, n - done, blendArgs);
    return true;
}

namespace {

// FixedEightAvx2's value of column j (0..7) of eight lanes: ((ru + du * (x - x0)) * width) * 256.
__attribute__((target("avx2"), always_inline)) inline __m256 FixedColumnLanes(__m256 x, __m256 x0, __m256 ru,
                                                                              __m256 du, __m256 width) {
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(ru, _mm256_mul_ps(du, _mm256_sub_ps(x, x0))), width),
                         _mm256_set1_ps(256.0f));
}

// FixedTexelRows8Avx2's value of one row of eight lanes (`across`: dx * (left - x0) of each).
__attribute__((target("avx2"), always_inline)) inline __m256i FixedRowLanes(__m256 rowY, __m256 c, __m256 dy, __m256 y0,
                                                                           __m256 across, __m256 size) {
    const __m256 at = _mm256_add_ps(_mm256_add_ps(c, _mm256_mul_ps(dy, _mm256_sub_ps(rowY, y0))), across);
    const __m256 f = _mm256_mul_ps(_mm256_mul_ps(at, size), _mm256_set1_ps(256.0f));
    const __m256i rounded = _mm256_cvtps_epi32(f);
    const __m256i above = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(-1.0e9f), _CMP_GT_OQ));
    const __m256i high = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(1.0e9f), _CMP_GT_OQ));
    const __m256i inRange =
        _mm256_or_si256(_mm256_and_si256(above, rounded), _mm256_andnot_si256(above, _mm256_set1_epi32(-1000000000)));
    return _mm256_or_si256(_mm256_andnot_si256(high, inRange), _mm256_and_si256(high, _mm256_set1_epi32(1000000000)));
}

__attribute__((target("avx2"), always_inline)) inline __m256 LoadLanes(const float* f) { return _mm256_load_ps(f); }
__attribute__((target("avx2"), always_inline)) inline __m256i LoadLanesI(const int32_t* v) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

}  // namespace

__attribute__((target("avx2"))) uint32_t RectSpan::PrepareQuickLanes(const QuickLanes& in, uint32_t lanes) {
    if (!quick_ || !avx2_ || lanes == 0) return 0;
    const PixelConfig& cfg = px_.config();
    enum { kX0, kY0, kUc, kUdx, kUdy, kVc, kVdx, kVdy };
    // The covered pixels inside the scissor, at most 8 x 8.
    const Rect& sc = cfg.scissor;
    const __m256i left = _mm256_max_epi32(LoadLanesI(in.rect[0]), _mm256_set1_epi32(sc.left));
    const __m256i top = _mm256_max_epi32(LoadLanesI(in.rect[1]), _mm256_set1_epi32(sc.top));
    const __m256i right = _mm256_min_epi32(LoadLanesI(in.rect[2]), _mm256_set1_epi32(sc.right));
    const __m256i bottom = _mm256_min_epi32(LoadLanesI(in.rect[3]), _mm256_set1_epi32(sc.bottom));
    const __m256i n = _mm256_sub_epi32(right, left), rows = _mm256_sub_epi32(bottom, top);
    const __m256i zero = _mm256_setzero_si256(), nine = _mm256_set1_epi32(9);
    __m256i ok = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(n, zero), _mm256_cmpgt_epi32(nine, n)),
                                  _mm256_and_si256(_mm256_cmpgt_epi32(rows, zero), _mm256_cmpgt_epi32(nine, rows)));
    // u along x only, v along y only, on both triangles; the texel unchanged by the diffuse.
    const __m256 fzero = _mm256_setzero_ps();
    for (int t = 0; t < 2; ++t) {
        const __m256 flat = _mm256_and_ps(_mm256_cmp_ps(LoadLanes(in.planes[t][kUdy]), fzero, _CMP_EQ_OQ),
                                          _mm256_cmp_ps(LoadLanes(in.planes[t][kVdx]), fzero, _CMP_EQ_OQ));
        ok = _mm256_and_si256(ok, _mm256_castps_si256(flat));
    }
    const __m256i white = _mm256_set1_epi32(int32_t(quickWhite_));
    ok = _mm256_and_si256(ok, _mm256_cmpeq_epi32(_mm256_and_si256(LoadLanesI(reinterpret_cast<const int32_t*>(in.diffuse)), white), white));
    if (quickDepth_ != 0) {
        const __m256 f = _mm256_set1_ps(cfg.depthFloor);
        const int cmp = quickDepth_ == CmpFunc::Less ? _CMP_LT_OQ : _CMP_LE_OQ;
        for (int t = 0; t < 2; ++t)
            ok = _mm256_and_si256(ok, _mm256_castps_si256(cmp == _CMP_LT_OQ ? _mm256_cmp_ps(LoadLanes(in.z[t]), f, _CMP_LT_OQ)
                                                                            : _mm256_cmp_ps(LoadLanes(in.z[t]), f, _CMP_LE_OQ)));
    }
    lanes &= uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(ok)));
    if (lanes == 0) return 0;
    // One sampling choice: that of the first lane's slopes, for the lanes of the same slopes.
    const int k0 = std::countr_zero(lanes);
    PrimitiveSetup& probe = settled_.probe;
    probe.x0 = in.planes[0][kX0][k0];
    probe.y0 = in.planes[0][kY0][k0];
    probe.attrCount = in.attrs;
    probe.perspective = false;
    probe.attr[kAttrTex] = Plane{in.planes[0][kUc][k0], in.planes[0][kUdx][k0], in.planes[0][kUdy][k0]};
    probe.attr[kAttrTex + 1] = Plane{in.planes[0][kVc][k0], in.planes[0][kVdx][k0], in.planes[0][kVdy][k0]};
    TexelView view;
    SamplerState sampler;
    Sampling(probe, &view, &sampler);
    if (!view.texels || sampler.linear) return 0;
    const __m256i slopes[4] = {_mm256_set1_epi32(std::bit_cast<int32_t>(probe.attr[kAttrTex].dx)),
                               _mm256_set1_epi32(std::bit_cast<int32_t>(probe.attr[kAttrTex].dy)),
                               _mm256_set1_epi32(std::bit_cast<int32_t>(probe.attr[kAttrTex + 1].dx)),
                               _mm256_set1_epi32(std::bit_cast<int32_t>(probe.attr[kAttrTex + 1].dy))};
    const int which[4] = {kUdx, kUdy, kVdx, kVdy};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 4; ++i)
            ok = _mm256_and_si256(ok, _mm256_cmpeq_epi32(LoadLanesI(reinterpret_cast<const int32_t*>(in.planes[t][which[i]])), slopes[i]));
    // One run of texel columns, a texel a pixel, inside the texture (QuickRunAvx2 on each lane).
    const __m256 width = _mm256_set1_ps(float(view.width)), height = _mm256_set1_ps(float(view.height));
    const __m256 leftF = _mm256_cvtepi32_ps(left), topF = _mm256_cvtepi32_ps(top);
    __m256 ru[2], du[2], x0[2];
    for (int t = 0; t < 2; ++t) {
        x0[t] = LoadLanes(in.planes[t][kX0]);
        du[t] = LoadLanes(in.planes[t][kUdx]);
        ru[t] = _mm256_add_ps(LoadLanes(in.planes[t][kUc]),
                              _mm256_mul_ps(LoadLanes(in.planes[t][kUdy]), _mm256_sub_ps(topF, LoadLanes(in.planes[t][kY0]))));
    }
    const __m256i limU = _mm256_set1_epi32(int32_t(view.width) << 8);
    const __m256 big = _mm256_set1_ps(1.0e9f), small = _mm256_set1_ps(-1.0e9f);
    __m256i start = zero;
    for (int j = 0; j < 8; ++j) {
        const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(left, _mm256_set1_epi32(j)));
        __m256i column[2];
        __m256i inside = _mm256_set1_epi32(-1);
        for (int t = 0; t < 2; ++t) {
            const __m256 f = FixedColumnLanes(x, x0[t], ru[t], du[t], width);
            // Every one of the eight columns in range (as FixedEightAvx2 asks).
            ok = _mm256_and_si256(ok, _mm256_castps_si256(_mm256_and_ps(_mm256_cmp_ps(f, big, _CMP_LT_OQ),
                                                                        _mm256_cmp_ps(f, small, _CMP_GT_OQ))));
            const __m256i fu = _mm256_cvtps_epi32(f);
            inside = _mm256_and_si256(inside, _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, fu), _mm256_cmpgt_epi32(limU, fu)));
            column[t] = _mm256_srai_epi32(fu, 8);
        }
        if (j == 0) start = column[0];
        const __m256i good = _mm256_and_si256(inside, _mm256_and_si256(_mm256_cmpeq_epi32(column[0], _mm256_add_epi32(start, _mm256_set1_epi32(j))),
                                                                       _mm256_cmpeq_epi32(column[0], column[1])));
        const __m256i past = _mm256_cmpgt_epi32(_mm256_set1_epi32(j + 1), n);  // j >= n
        ok = _mm256_and_si256(ok, _mm256_or_si256(good, past));
    }
    // Every row on one texel row of both triangles, inside the texture (QuickRowsAvx2 on each).
    __m256 across[2], vc[2], vdy[2], y0[2];
    for (int t = 0; t < 2; ++t) {
        across[t] = _mm256_mul_ps(LoadLanes(in.planes[t][kVdx]), _mm256_sub_ps(leftF, LoadLanes(in.planes[t][kX0])));
        vc[t] = LoadLanes(in.planes[t][kVc]);
        vdy[t] = LoadLanes(in.planes[t][kVdy]);
        y0[t] = LoadLanes(in.planes[t][kY0]);
    }
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const __m256i limV = _mm256_xor_si256(_mm256_set1_epi32(int32_t(view.height << 8)), flip);
    for (int r = 0; r < 8; ++r) {
        const __m256 rowY = _mm256_cvtepi32_ps(_mm256_add_epi32(top, _mm256_set1_epi32(r)));
        const __m256i fa = FixedRowLanes(rowY, vc[0], vdy[0], y0[0], across[0], height);
        const __m256i fb = FixedRowLanes(rowY, vc[1], vdy[1], y0[1], across[1], height);
        const __m256i row = _mm256_srai_epi32(fa, 8);
        const __m256i good = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(limV, _mm256_xor_si256(fa, flip)),
                                                               _mm256_cmpgt_epi32(limV, _mm256_xor_si256(fb, flip))),
                                              _mm256_cmpeq_epi32(row, _mm256_srai_epi32(fb, 8)));
        const __m256i past = _mm256_cmpgt_epi32(_mm256_set1_epi32(r + 1), rows);  // r >= rows
        ok = _mm256_and_si256(ok, _mm256_or_si256(good, past));
        _mm256_store_si256(reinterpret_cast<__m256i*>(settled_.texelRow[r]), row);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(settled_.left), left);
    _mm256_store_si256(reinterpret_cast<__m256i*>(settled_.top), top);
    _mm256_store_si256(reinterpret_cast<__m256i*>(settled_.n), n);
    _mm256_store_si256(reinterpret_cast<__m256i*>(settled_.rows), rows);
    _mm256_store_si256(reinterpret_cast<__m256i*>(settled_.start), start);
    settled_.texels = view.texels;
    settled_.pitch = view.pitch;
    return lanes & uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(ok)));
}

void RectSpan::PrefetchQuickLane(uint32_t k) const {
    const PixelConfig& cfg = px_.config();
    const QuickSettled& q = settled_;
    const uint32_t* row = cfg.target->row32(uint32_t(q.top[k])) + q.left[k];
    const size_t pitch = size_t(cfg.target->pitch());
    for (int32_t r = 0; r < q.rows[k]; ++r) {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(row) + r * pitch;
        __builtin_prefetch(at, 1);
        __builtin_prefetch(at + 4 * (q.n[k] - 1), 1);
    }
}

void RectSpan::FillQuickLane(uint32_t k) {
    const PixelConfig& cfg = px_.config();
    const QuickSettled& q = settled_;
    const int32_t n = q.n[k], rows = q.rows[k], left = q.left[k], top = q.top[k];
    const uint32_t* texels = q.texels + q.start[k];
    const uint32_t force = cfg.merger.targetHasAlpha ? 0u : 0xFF000000u;
    if (n == 8) {
        uint8_t* first = reinterpret_cast<uint8_t*>(cfg.target->row32(uint32_t(top)) + left);
        SourceOverEightAvx2(texels, q.pitch, &q.texelRow[0][k], 8, first, size_t(cfg.target->pitch()), rows, force);
        return;
    }
    int32_t texelRow[8];
    for (int32_t r = 0; r < rows; ++r) texelRow[r] = q.texelRow[r][k];
    const uint32_t* from[8] = {};
    uint32_t* to[8] = {};
    for (int32_t r = 0; r < rows; ++r) {
        from[r] = texels + size_t(texelRow[r]) * q.pitch;
        to[r] = cfg.target->row32(uint32_t(top + r)) + left;
    }
    RowKernelArgs blendArgs;
    blendArgs.force = force;
    const int32_t done = rowsKernel_(from, to, rows, n, blendArgs);
    if (done < n)
        for (int32_t r = 0; r < rows; ++r) SourceOver(rowKernel_, from[r] + done, to[r] + done, n - done, blendArgs);
}

}  // namespace platform::gfx
