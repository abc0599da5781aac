// The 3D span routine of the pixel pipeline: triangles with perspective, a depth test, Gouraud
// colour and one or two texture stages that select or modulate. A run of pixels is shaded in
// three passes: the depth test and the per-pixel values of the pixels that pass (the same
// float expressions as the per-pixel routine, so the same values), the texels of every stage
// in one batch (the vector bilinear routine, which equals the sampler), then combining and
// blending.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/ColorMath.h"
#include "platform/gfx/PixelPipeline.h"

namespace platform::gfx {
namespace {

// These indices are positions in the `operand` table of ShadeSpan3d and are also copied into the
// fused road's recipe, so the order must agree in all of them. The defaults of StageRecipe (0, 4,
// 2, 4) read as texture x white for colour and current x white for alpha.
constexpr uint8_t kOpTexture = 0, kOpDiffuse = 1, kOpCurrent = 2, kOpTFactor = 3, kOpWhite = 4;

// The white operand for select operations: 72 entries cover a chunk of 64 pixels plus 8 spare. The
// 32-byte alignment is needed because the combining loop reads its operands with aligned loads.
struct WhiteRun {
    alignas(32) uint32_t v[72];
    WhiteRun() { std::fill_n(v, 72, 0xFFFFFFFFu); }
};
const WhiteRun kWhiteRun;
const uint32_t* const kWhite = kWhiteRun.v;

// On false *out is left untouched, so a caller must not read it then.
bool OperandOf(uint32_t arg, uint8_t* out) {
    switch (arg) {  // complemented or replicated arguments do not fit
        case TextureArg::Texture: *out = kOpTexture; return true;
        case TextureArg::Diffuse: *out = kOpDiffuse; return true;
        case TextureArg::Current: *out = kOpCurrent; return true;
        case TextureArg::TFactor: *out = kOpTFactor; return true;
        default: return false;
    }
}

// select arg1 / arg2 -> arg x white; modulate -> arg1 x arg2.
bool OperationOf(uint32_t op, uint32_t arg1, uint32_t arg2, uint8_t* a, uint8_t* b) {
    // A select becomes a multiply by white because Mul255 by 255 gives back the same byte: for
    // 200, 200 x 255 + 128 = 51128, plus 51128 >> 8 = 199 makes 51327, and >> 8 gives 200. The
    // combining loop therefore needs no branch per operation.
    if (op == TextureOp::SelectArg1 || op == TextureOp::SelectArg2) {
        *b = kOpWhite;
        return OperandOf(op == TextureOp::SelectArg1 ? arg1 : arg2, a);
    }
    // If the second operand does not fit, *a has already been written; StageRecipeOf passes a
    // local recipe, so its caller never sees such a half-filled one.
    if (op == TextureOp::Modulate) return OperandOf(arg1, a) && OperandOf(arg2, b);
    return false;
}

// Mul255 on each channel of two pixels held as 16-bit lanes.
inline __m128i MulLanes(__m128i x, __m128i y) {
    // A rounded division by 255 without a divide. The largest sum, 255 x 255 + 128 = 65153, and
    // then + 254 = 65407, still fits an unsigned 16-bit lane, which is why the shifts must be
    // logical. Example: 128 x 128 + 128 = 16512, + 64 = 16576, >> 8 = 64.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Mul255 on each channel of four pixels.
inline __m128i MulChannels4(__m128i x, __m128i y) {
    // Bytes are widened to 16 bits by interleaving with zero, two pixels to a half. The products
    // are at most 255, so the saturating pack changes no value and puts the pixels back in their
    // order.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = MulLanes(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i hi = MulLanes(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    return _mm_packus_epi16(lo, hi);
}

// A fixed coordinate moved by whole texture repeats into [0, size x 256): the wrapped taps, and
// so the filtered texel, stay the same.
inline int32_t WrapFixed(int32_t f, uint32_t size) {
    // The size must be below 2^23 for the period to fit int32_t; ShadeSpan3d only wraps sizes
    // below 2^22. C++ remainders take the sign of the dividend, hence the correction: with size 3
    // the period is 768, so 1000 becomes 232 and -100 becomes 668.
    const int32_t period = int32_t(size) << 8;
    const int32_t r = f % period;
    return r < 0 ? r + period : r;
}

// What the eight-pixel value pass needs of a row (the planes' steps along x and their values at
// the row start), and where it puts the values of the passing pixels.
struct RowValues {  // filled field by field for each row (no zeroing: it is made per span)
    // The x the planes are measured from, not the first pixel of the span: each value is the row
    // value plus its step times (x - x0).
    float x0;
    bool persp;
    float zRow, zdx, rhwRow, rhwdx;
    float dRow[4], ddx[4];
    uint32_t stages;
    bool coords[2];  // the stage samples a texture
    float uRow[2], udx[2], vRow[2], vdx[2];
    float width[2], height[2];
    // Indexed by the absolute column, whereas the output arrays below are indexed by the count of
    // passing pixels; `column` links the two.
    float* depthRow;  // depth test "less or equal" when set
    bool depthWrite;
    uint32_t* diffuse;
    int32_t* cu[2];
    int32_t* cv[2];
    int32_t* column;
};

// The target attribute lets these helpers use AVX2 without building the whole file for it. They
// may only be reached through RowValuesAvx2, which the caller runs only when avx2_ is set.
#define QX_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The multiply and the add round separately, as in the four-pixel form. A fused multiply-add
// rounds once and could change the last bit, so the same pixel could differ depending on which
// pass reached it.
QX_AVX2 __m256 AtAvx2(float base, float dx, __m256 d) {
    return _mm256_add_ps(_mm256_set1_ps(base), _mm256_mul_ps(_mm256_set1_ps(dx), d));
}

// Adds a half and truncates, so 127.5 gives 128. Zero, negative and NaN inputs fail the `pos`
// compare and give 0; from 255 up `sat` replaces the converted value, which also hides the
// conversion's result for numbers too large for an int.
QX_AVX2 __m256i ToByteAvx2(__m256 v) {  // AttrToByte
    const __m256i t = _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
    const __m256i pos = _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i sat = _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_set1_ps(255.0f), _CMP_GE_OQ));
    return _mm256_or_si256(_mm256_and_si256(_mm256_andnot_si256(sat, pos), t),
                           _mm256_and_si256(sat, _mm256_set1_epi32(255)));
}

// Texture coordinate to texels with 8 fraction bits: 0.5 on a 64-texel side gives 0.5 x 64 x 256 =
// 8192, which is texel 32 with fraction 0. The clamp to +-1e9 is needed because the conversion
// gives one fixed bit pattern for everything outside int32_t. NaN fails the `low` compare and so
// ends at -1e9.
QX_AVX2 __m256i ToFixedAvx2(__m256 c, float size) {  // ToFixedTexel
    const __m256 f = _mm256_mul_ps(_mm256_mul_ps(c, _mm256_set1_ps(size)), _mm256_set1_ps(256.0f));
    const __m256i low = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(-1.0e9f), _CMP_GT_OQ));  // false for NaN
    const __m256i high = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(1.0e9f), _CMP_GT_OQ));
    __m256i v = _mm256_cvtps_epi32(f);
    v = _mm256_or_si256(_mm256_and_si256(low, v), _mm256_andnot_si256(low, _mm256_set1_epi32(-1000000000)));
    return _mm256_or_si256(_mm256_andnot_si256(high, v), _mm256_and_si256(high, _mm256_set1_epi32(1000000000)));
}

// The value pass eight pixels at a time over whole groups of eight from x; answers the first
// column it left (the caller goes on four at a time) and adds the passing pixels to *k.
__attribute__((target("avx2"))) int32_t RowValuesAvx2(const RowValues& r, int32_t x, int32_t end, int32_t* k) {
    const __m256 vx0 = _mm256_set1_ps(r.x0);
    // Only whole groups are taken, so the depth loads and stores below never touch a column at or
    // beyond `end`.
    for (; x + 8 <= end; x += 8) {
        const __m256 d = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x),
                                                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
                                       vx0);
        const __m256 z = AtAvx2(r.zRow, r.zdx, d);
        int mask = 0xFF;
        if (r.depthRow) {
            // The ordered compare is false when either depth is NaN, so such a pixel fails. A
            // group with no passing pixel leaves before the division and the texture coordinates
            // are worked out.
            mask = _mm256_movemask_ps(_mm256_cmp_ps(z, _mm256_loadu_ps(r.depthRow + x), _CMP_LE_OQ));
            if (mask == 0) continue;
        }
        __m256 w = _mm256_set1_ps(1.0f);
        if (r.persp) {
            const __m256 rhw = AtAvx2(r.rhwRow, r.rhwdx, d);
            // Where rhw is 0 the mask turns the infinite quotient into 0, so the attributes of
            // that pixel become 0 rather than infinity or NaN. The compare is the unordered one,
            // so a NaN rhw is not masked, the same as in the four-pixel form.
            w = _mm256_and_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), rhw),
                              _mm256_cmp_ps(rhw, _mm256_setzero_ps(), _CMP_NEQ_UQ));
        }
        __m256i ch[4];
        for (int i = 0; i < 4; ++i) {
            const __m256 a = AtAvx2(r.dRow[i], r.ddx[i], d);
            ch[i] = ToByteAvx2(r.persp ? _mm256_mul_ps(a, w) : a);
        }
        // Packs the pixel as alpha, red, green, blue from the top byte down; the attributes come
        // as red, green, blue, alpha, hence channel 3 in the top byte.
        const __m256i color = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(ch[3], 24), _mm256_slli_epi32(ch[0], 16)),
                                              _mm256_or_si256(_mm256_slli_epi32(ch[1], 8), ch[2]));
        // Zeroed because the packing branch below copies the coordinates of each stage, including
        // those of a stage without a texture, which the loop skips.
        __m256i fu[2] = {}, fv[2] = {};
        for (uint32_t s = 0; s < r.stages; ++s) {
            if (!r.coords[s]) continue;
            const __m256 u = AtAvx2(r.uRow[s], r.udx[s], d), v = AtAvx2(r.vRow[s], r.vdx[s], d);
            fu[s] = ToFixedAvx2(r.persp ? _mm256_mul_ps(u, w) : u, r.width[s]);
            fv[s] = ToFixedAvx2(r.persp ? _mm256_mul_ps(v, w) : v, r.height[s]);
        }
        // With all eight passing, the group is stored whole at the packed position. *k never
        // exceeds the number of columns already visited, so the store stays inside the chunk's
        // arrays.
        if (mask == 0xFF) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.diffuse + *k), color);
            for (uint32_t s = 0; s < r.stages; ++s) {
                if (!r.coords[s]) continue;
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.cu[s] + *k), fu[s]);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.cv[s] + *k), fv[s]);
            }
            if (r.depthRow && r.depthWrite) _mm256_storeu_ps(r.depthRow + x, z);
            for (int i = 0; i < 8; ++i) r.column[*k + i] = x + i;
            *k += 8;
        } else {
            alignas(32) float zs[8];
            alignas(32) uint32_t lc[8];
            alignas(32) int32_t lu[2][8], lv[2][8];
            _mm256_store_ps(zs, z);
            _mm256_store_si256(reinterpret_cast<__m256i*>(lc), color);
            for (uint32_t s = 0; s < r.stages; ++s) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(lu[s]), fu[s]);
                _mm256_store_si256(reinterpret_cast<__m256i*>(lv[s]), fv[s]);
            }
            for (int i = 0; i < 8; ++i) {
                if (!(mask & (1 << i))) continue;
                r.diffuse[*k] = lc[i];
                for (uint32_t s = 0; s < r.stages; ++s) {
                    r.cu[s][*k] = lu[s][i];
                    r.cv[s][*k] = lv[s][i];
                }
                // No null check on depthRow is needed: without a depth test the mask stays 0xFF
                // and this branch is not reached.
                if (r.depthWrite) r.depthRow[x + i] = zs[i];
                r.column[(*k)++] = x + i;
            }
        }
    }
    return x;
}

#undef QX_AVX2

}  // namespace

// Works on a local recipe and copies it out only on success, so *out keeps its old value when the
// stage does not fit.
bool StageRecipeOf(const StageOps& st, StageRecipe* out) {
    StageRecipe r;
    if (!OperationOf(st.colorOp, st.colorArg1, st.colorArg2, &r.colorA, &r.colorB)) return false;
    // Current x white passes the alpha through unchanged. For the first stage that is the diffuse
    // alpha, since `current` starts as a copy of the diffuse colours.
    if (st.alphaOp == TextureOp::Disable || !IsSupportedTextureOp(st.alphaOp)) {
        r.alphaA = kOpCurrent;
        r.alphaB = kOpWhite;
    } else if (!OperationOf(st.alphaOp, st.alphaArg1, st.alphaArg2, &r.alphaA, &r.alphaB)) {
        return false;
    }
    *out = r;
    return true;
}

// Decides from the draw's states alone, and fills stageRecipes_ and usesTFactor_ on the way. After
// a false result those may be only partly filled and must not be used.
bool PixelPipeline::Classify3d() {
    const MergerState& m = cfg_.merger;
    if (!cfg_.allowFastSpans || cfg_.distortion || cfg_.specularAdd || !cfg_.target) return false;
    if (cfg_.activeStages > 2) return false;
    // A test that always passes rejects nothing, so it can be ignored. Any other would have to run
    // before the depth write, and this routine writes depth along with the depth test.
    if (m.alphaTest && m.alphaFunc != CmpFunc::Always) return false;
    if (m.depthTest && !cfg_.depth) return false;
    usesTFactor_ = false;
    for (uint32_t s = 0; s < cfg_.activeStages; ++s) {
        const StageOps& st = cfg_.stages[s];
        StageRecipe& r = stageRecipes_[s];
        if (cfg_.sampling[s].projectDivisor >= 0) return false;
        // The combining loop carries one running result, `current`, from stage to stage and has no
        // place for a temporary register.
        if ((st.resultArg & TextureArg::SelectMask) == TextureArg::Temp) return false;
        if (!StageRecipeOf(st, &r)) return false;
        for (uint8_t op : {r.colorA, r.colorB, r.alphaA, r.alphaB}) usesTFactor_ = usesTFactor_ || op == kOpTFactor;
    }
    return true;
}

// The fused road takes one stage, the depth test "less or equal" (or none) and source-over
// blending or a plain store, on AVX2 processors; the primitive then decides (below).
void PixelPipeline::ClassifyFused3d() {
    // Must run after Classify3d and after avx2_ is set: it reads span3dEligible_ and the recipe of
    // stage 0. fused512_ may be set even when a later test refuses the draw, so it counts only
    // together with fusedEligible_.
    const MergerState& m = cfg_.merger;
    fusedEligible_ = false;
    if (!span3dEligible_ || !avx2_ || cfg_.activeStages != 1 || SpanVectorLimit() < 256) return;
    fused512_ = SpanVectorLimit() >= 512 && HasFused3dAvx512();
    if (m.depthTest && m.depthFunc != CmpFunc::LessEqual) return;
    const bool plainStore = !m.blend && (m.writeMask & 0xF) == 0xF;
    const bool sourceOver = !plainStore && IsSourceOver(m);
    if (!plainStore && !sourceOver) return;
    const StageRecipe& r = stageRecipes_[0];
    Span3dFused& f = fused_;
    f.colorA = r.colorA;
    f.colorB = r.colorB;
    f.alphaA = r.alphaA;
    f.alphaB = r.alphaB;
    // With a single stage `current` still equals the diffuse colour, so either index counts as
    // diffuse here, in either operand order.
    const auto texTimesDiffuse = [](uint8_t a, uint8_t b) {
        const auto diffuse = [](uint8_t o) { return o == kOpDiffuse || o == kOpCurrent; };
        return (a == kOpTexture && diffuse(b)) || (b == kOpTexture && diffuse(a));
    };
    f.textureTimesDiffuse = texTimesDiffuse(r.colorA, r.colorB) && texTimesDiffuse(r.alphaA, r.alphaB);
    f.tfactor = cfg_.tfactor;
    f.sourceOver = sourceOver;
    // A target without alpha keeps its top byte at 0xFF; the mask is ORed into the stored pixel.
    f.force = m.targetHasAlpha ? 0u : 0xFF000000u;
    f.depthWrite = m.depthTest && m.depthWrite;
    fusedEligible_ = true;
}

// A primitive takes the fused road when its texture is filtered linearly, fits the vector taps
// and wraps (if at all) on a power-of-two size.
void PixelPipeline::BeginFused3d(const PrimitiveSetup& setup) {
    // Needs views_[0] and samplers_[0] already chosen for this primitive. It tests neither
    // fusedEligible_ nor clears fusedActive_ on an early return, so the caller has to do both
    // beforehand.
    const TexelView& view = views_[0];
    const SamplerState& smp = samplers_[0];
    if (!smp.linear || !FusedTapsFit(view) || setup.attrCount < kAttrTex + 2) return;
    const auto pow2 = [](uint32_t n) { return (n & (n - 1)) == 0; };
    Span3dFused& f = fused_;
    // A mask of -1 has all bits set, so the AND leaves the coordinate of an axis that does not
    // wrap as it is.
    f.wrapMaskU = f.wrapMaskV = -1;
    if (smp.addressU == TextureAddress::Wrap) {
        if (!pow2(view.width)) return;
        // For a power of two the AND equals the remainder, for negative values too: width 64 gives
        // the mask 16383, and coordinate -1 becomes 16383, the last fraction step of texel 63.
        f.wrapMaskU = int32_t(view.width << 8) - 1;
    }
    if (smp.addressV == TextureAddress::Wrap) {
        if (!pow2(view.height)) return;
        f.wrapMaskV = int32_t(view.height << 8) - 1;
    }
    f.perspective = setup.perspective;
    f.x0 = setup.x0;
    f.y0 = setup.y0;
    f.z = setup.z;
    f.rhw = setup.rhw;
    for (uint32_t i = 0; i < 4; ++i) f.diffuse[i] = setup.attr[kAttrDiffuse + i];
    // Bit-equal planes give bit-equal channels.
    f.sharedDiffuse = true;
    for (uint32_t i = 1; i < 4; ++i)
        f.sharedDiffuse = f.sharedDiffuse && std::memcmp(&f.diffuse[i], &f.diffuse[0], sizeof(Plane)) == 0;
    // Without perspective a flat plane gives its constant at every pixel (c + 0 * d == c for a
    // finite c; -0 turns +0, the same byte).
    f.flatDiffuseOn = !setup.perspective;
    for (uint32_t i = 0; i < 4; ++i)
        f.flatDiffuseOn = f.flatDiffuseOn && f.diffuse[i].dx == 0.0f && f.diffuse[i].dy == 0.0f &&
                          std::isfinite(f.diffuse[i].c);
    // flatDiffuse is set only here, so it may be read only while flatDiffuseOn is true. Plane 3 is
    // alpha and goes to the top byte.
    if (f.flatDiffuseOn)
        f.flatDiffuse = AttrToByte(f.diffuse[3].c) << 24 | AttrToByte(f.diffuse[0].c) << 16 |
                        AttrToByte(f.diffuse[1].c) << 8 | AttrToByte(f.diffuse[2].c);
    f.u = setup.attr[kAttrTex];
    f.v = setup.attr[kAttrTex + 1];
    f.view = view;
    f.sampler = smp;
    fusedActive_ = true;
}

// Works through the span in chunks of 64 pixels. Each chunk packs the values of the passing pixels
// to the front of local arrays, filters and combines those densely, then uses `column` to put the
// results back at their places in the row. The span must already be clipped to the surfaces, as
// nothing here checks y or x.
void PixelPipeline::ShadeSpan3d(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup) {
    const MergerState& m = cfg_.merger;
    const uint32_t n = setup.attrCount;
    const uint32_t stages = cfg_.activeStages;
    const bool persp = setup.perspective;
    const float zRow = setup.RowBase(setup.z, y);
    const float rhwRow = setup.RowBase(setup.rhw, y);
    float dRow[4];
    for (uint32_t i = 0; i < 4; ++i) dRow[i] = setup.RowBase(setup.attr[kAttrDiffuse + i], y);
    float tRow[2][2] = {};
    bool sampled[2] = {false, false}, hasU[2] = {false, false}, hasV[2] = {false, false};
    for (uint32_t s = 0; s < stages; ++s) {
        // Each stage owns four attribute slots, of which u and v are the first two. A primitive
        // may carry fewer; a missing coordinate is then taken as 0 further down.
        const uint32_t ku = kAttrTex + 4 * s;
        sampled[s] = views_[s].texels != nullptr;
        hasU[s] = ku < n;
        hasV[s] = ku + 1 < n;
        if (hasU[s]) tRow[s][0] = setup.RowBase(setup.attr[ku], y);
        if (hasV[s]) tRow[s][1] = setup.RowBase(setup.attr[ku + 1], y);
    }
    float* depthRow = m.depthTest ? cfg_.depth->depth() + size_t(y) * cfg_.depth->width() : nullptr;
    uint32_t* row = cfg_.target->row32(uint32_t(y));
    const bool plainStore = !m.blend && (m.writeMask & 0xF) == 0xF;
    const uint32_t force = m.targetHasAlpha ? 0u : 0xFF000000u;

    RowKernelArgs blendArgs;
    blendArgs.force = force;
    const bool sourceOver = !plainStore && IsSourceOver(m);
    bool wrapU[2] = {false, false}, wrapV[2] = {false, false};
    for (uint32_t s = 0; s < stages; ++s) {
        // Wrapping costs nothing for sizes below 2^22 texels (fixed coordinates fit).
        wrapU[s] = samplers_[s].addressU == TextureAddress::Wrap && views_[s].width > 0 && views_[s].width < (1u << 22);
        // Below this bound size x 256 stays under 2^30 and fits int32_t, and the test for a
        // positive size keeps a zero period out of the remainder in WrapFixed.
        wrapV[s] = samplers_[s].addressV == TextureAddress::Wrap && views_[s].height > 0 && views_[s].height < (1u << 22);
    }

    // As 64 is a multiple of eight, a count rounded up to eight never passes 64, so the padded
    // loops below stay inside these arrays.
    constexpr int32_t kChunk = 64;
    static_assert(kChunk + 8 <= int32_t(sizeof(WhiteRun::v) / 4), "a run of white covers a chunk");
    alignas(32) int32_t cu[2][kChunk + 8], cv[2][kChunk + 8];
    alignas(32) uint32_t tex[2][kChunk + 8];
    alignas(32) uint32_t diffuse[kChunk + 8], current[kChunk + 8], dst[kChunk + 8];
    alignas(32) uint32_t tfactor[kChunk + 8];
    if (usesTFactor_) std::fill_n(tfactor, kChunk + 8, cfg_.tfactor);
    int32_t column[kChunk + 8];
    const __m128 vx0 = _mm_set1_ps(setup.x0);
    const bool lessEqual = m.depthFunc == CmpFunc::LessEqual;
    // The eight-pixel value pass: AVX2 processors, no depth test or "less or equal".
    bool wide = avx2_ && (!depthRow || lessEqual);
    // RowValuesAvx2 reads both coordinates of a textured stage without asking whether they exist,
    // so a stage lacking u or v goes through the four-pixel loop instead.
    for (uint32_t s = 0; s < stages; ++s) wide = wide && (!sampled[s] || (hasU[s] && hasV[s]));
    RowValues rv;
    if (wide) {
        rv.x0 = setup.x0;
        rv.persp = persp;
        rv.zRow = zRow;
        rv.zdx = setup.z.dx;
        rv.rhwRow = rhwRow;
        rv.rhwdx = setup.rhw.dx;
        for (uint32_t i = 0; i < 4; ++i) {
            rv.dRow[i] = dRow[i];
            rv.ddx[i] = setup.attr[kAttrDiffuse + i].dx;
        }
        rv.stages = stages;
        for (uint32_t s = 0; s < stages; ++s) {
            const uint32_t ku = kAttrTex + 4 * s;
            rv.coords[s] = sampled[s];
            rv.uRow[s] = tRow[s][0];
            rv.udx[s] = setup.attr[ku].dx;
            rv.vRow[s] = tRow[s][1];
            rv.vdx[s] = setup.attr[ku + 1].dx;
            rv.width[s] = float(views_[s].width);
            rv.height[s] = float(views_[s].height);
            rv.cu[s] = cu[s];
            rv.cv[s] = cv[s];
        }
        rv.depthRow = depthRow;
        rv.depthWrite = m.depthWrite;
        rv.diffuse = diffuse;
        rv.column = column;
    }
    for (int32_t cx = x0; cx < x1; cx += kChunk) {
        const int32_t end = std::min(x1, cx + kChunk);
        // Depth test and the values of the pixels that pass, four pixels at a time with the
        // operations of PrimitiveSetup::At, the division of the per-pixel routine, AttrToByte
        // and ToFixedTexel; the passing pixels are packed to the front of the arrays.
        int32_t k = 0;
        int32_t x = cx;
        // Leaves at most seven pixels of the chunk, which the loop below takes as one or two
        // groups of four. Without the wide pass x stays at cx and that loop does the whole chunk.
        if (wide) x = RowValuesAvx2(rv, cx, end, &k);
        for (; x < end; x += 4) {
            const int32_t lanes = std::min(4, end - x);
            const __m128 d = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), vx0);
            const auto at = [&](const Plane& p, float base) {
                return _mm_add_ps(_mm_set1_ps(base), _mm_mul_ps(_mm_set1_ps(p.dx), d));
            };
            const __m128 z = at(setup.z, zRow);
            // One bit per pixel that really belongs to the span: with three left, the mask starts
            // as 0b111. Lanes beyond the end are computed but never stored.
            int mask = (1 << lanes) - 1;
            alignas(16) float zs[4];
            _mm_store_ps(zs, z);
            if (depthRow) {
                if (lessEqual) {
                    __m128 ref;
                    if (lanes == 4) {
                        ref = _mm_loadu_ps(depthRow + x);
                    } else {
                        // A short last group copies only its own depths, so nothing past the span
                        // is read. The zeros in the other lanes may pass the compare, but the mask
                        // has already dropped them.
                        alignas(16) float r[4] = {};
                        std::copy_n(depthRow + x, lanes, r);
                        ref = _mm_load_ps(r);
                    }
                    mask &= _mm_movemask_ps(_mm_cmple_ps(z, ref));
                } else {
                    for (int i = 0; i < lanes; ++i)
                        if (!Compare(m.depthFunc, zs[i], depthRow[x + i])) mask &= ~(1 << i);
                }
                if (mask == 0) continue;
            }
            __m128 w = _mm_set1_ps(1.0f);
            if (persp) {
                const __m128 rhw = at(setup.rhw, rhwRow);
                w = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.0f), rhw), _mm_cmpneq_ps(rhw, _mm_setzero_ps()));
            }
            const auto value = [&](const Plane& p, float base) {
                const __m128 a = at(p, base);
                return persp ? _mm_mul_ps(a, w) : a;
            };
            // Has to give the same bits as ToByteAvx2, as must toFixed below and ToFixedAvx2: one
            // span can use both widths, and a difference would show as a seam between its pixels.
            const auto toByte = [](__m128 v) {  // AttrToByte
                const __m128i t = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
                const __m128i pos = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
                const __m128i sat = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(255.0f)));
                return _mm_or_si128(_mm_and_si128(_mm_andnot_si128(sat, pos), t), _mm_and_si128(sat, _mm_set1_epi32(255)));
            };
            const __m128i r = toByte(value(setup.attr[kAttrDiffuse], dRow[0]));
            const __m128i g = toByte(value(setup.attr[kAttrDiffuse + 1], dRow[1]));
            const __m128i b = toByte(value(setup.attr[kAttrDiffuse + 2], dRow[2]));
            const __m128i a = toByte(value(setup.attr[kAttrDiffuse + 3], dRow[3]));
            const __m128i color = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                               _mm_or_si128(_mm_slli_epi32(g, 8), b));
            const auto toFixed = [](__m128 c, float size) {  // ToFixedTexel
                const __m128 f = _mm_mul_ps(_mm_mul_ps(c, _mm_set1_ps(size)), _mm_set1_ps(256.0f));
                const __m128i low = _mm_castps_si128(_mm_cmpgt_ps(f, _mm_set1_ps(-1.0e9f)));  // false for NaN
                const __m128i high = _mm_castps_si128(_mm_cmpgt_ps(f, _mm_set1_ps(1.0e9f)));
                __m128i v = _mm_cvtps_epi32(f);
                v = _mm_or_si128(_mm_and_si128(low, v), _mm_andnot_si128(low, _mm_set1_epi32(-1000000000)));
                return _mm_or_si128(_mm_andnot_si128(high, v), _mm_and_si128(high, _mm_set1_epi32(1000000000)));
            };
            __m128i fu[2], fv[2];
            for (uint32_t s = 0; s < stages; ++s) {
                if (!sampled[s]) continue;
                const uint32_t ku = kAttrTex + 4 * s;
                const __m128 u = hasU[s] ? value(setup.attr[ku], tRow[s][0]) : _mm_setzero_ps();
                const __m128 v = hasV[s] ? value(setup.attr[ku + 1], tRow[s][1]) : _mm_setzero_ps();
                fu[s] = toFixed(u, float(views_[s].width));
                fv[s] = toFixed(v, float(views_[s].height));
            }
            if (mask == 0xF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(diffuse + k), color);
                for (uint32_t s = 0; s < stages; ++s) {
                    if (!sampled[s]) continue;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(cu[s] + k), fu[s]);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(cv[s] + k), fv[s]);
                }
                if (depthRow && m.depthWrite) _mm_storeu_ps(depthRow + x, z);
                for (int i = 0; i < 4; ++i) column[k + i] = x + i;
                k += 4;
            } else {
                alignas(16) uint32_t lc[4];
                alignas(16) int32_t lu[2][4], lv[2][4];
                _mm_store_si128(reinterpret_cast<__m128i*>(lc), color);
                for (uint32_t s = 0; s < stages; ++s) {
                    if (!sampled[s]) continue;
                    _mm_store_si128(reinterpret_cast<__m128i*>(lu[s]), fu[s]);
                    _mm_store_si128(reinterpret_cast<__m128i*>(lv[s]), fv[s]);
                }
                for (int i = 0; i < lanes; ++i) {
                    if (!(mask & (1 << i))) continue;
                    diffuse[k] = lc[i];
                    for (uint32_t s = 0; s < stages; ++s) {
                        cu[s][k] = lu[s][i];
                        cv[s][k] = lv[s][i];
                    }
                    // Depth can be written before the colour is known because no later step of
                    // this routine rejects a pixel.
                    if (depthRow && m.depthWrite) depthRow[x + i] = zs[i];
                    column[k++] = x + i;
                }
            }
        }
        // Whole texture repeats off the wrapped coordinates.
        for (uint32_t s = 0; s < stages; ++s) {
            if (!sampled[s]) continue;
            for (int pass = 0; pass < 2; ++pass) {
                const bool wrap = pass == 0 ? wrapU[s] : wrapV[s];
                if (!wrap) continue;
                const uint32_t size = pass == 0 ? views_[s].width : views_[s].height;
                int32_t* c = pass == 0 ? cu[s] : cv[s];
                // Power-of-two sizes use an AND, which also brings negative coordinates into
                // range; other sizes need the remainder. Only the k packed entries hold
                // coordinates worth wrapping.
                if ((size & (size - 1)) == 0) {
                    const int32_t lowBits = int32_t(size << 8) - 1;
                    for (int32_t j = 0; j < k; ++j) c[j] &= lowBits;
                } else {
                    for (int32_t j = 0; j < k; ++j) c[j] = WrapFixed(c[j], size);
                }
            }
        }
        // Beyond saving work, this guards the blending step, which reads column[k - 1].
        if (k == 0) continue;
        // Texels, a stage at a time.
        for (uint32_t s = 0; s < stages; ++s) {
            if (!sampled[s]) continue;
            const TexelView& view = views_[s];
            const SamplerState& smp = samplers_[s];
            if (smp.linear) {
                // Fills up the last group of eight with coordinate 0, so a filter that reads whole
                // groups finds defined values: with k = 13, entries 13 to 15.
                for (int32_t j = k; j < ((k + 7) & ~7); ++j) cu[s][j] = cv[s][j] = 0;
                filterRow_(view, smp, cu[s], cv[s], k, tex[s]);
            } else {
                // Nearest filtering drops the 8 fraction bits, so 700 reads texel 2. Coordinates
                // inside the texture read it directly; the others go to SampleFixed, which gets
                // the sampler's state to resolve them.
                const int32_t limU = int32_t(view.width) << 8, limV = int32_t(view.height) << 8;
                for (int32_t j = 0; j < k; ++j) {
                    const int32_t fu = cu[s][j], fv = cv[s][j];
                    tex[s][j] = (fu >= 0 && fu < limU && fv >= 0 && fv < limV)
                                    ? view.texels[size_t(fv >> 8) * view.pitch + uint32_t(fu >> 8)]
                                    : SampleFixed(view, smp, fu, fv);
                }
            }
        }
        // Combining, four pixels at a time (the entries past k are scratch).
        const int32_t padded = (k + 7) & ~7;
        std::fill(diffuse + k, diffuse + padded, 0u);
        std::copy_n(diffuse, padded, current);
        for (uint32_t s = 0; s < stages; ++s) {
            const StageRecipe& r = stageRecipes_[s];
            // A stage without a texture samples opaque white, so modulating by it leaves the other
            // operand unchanged.
            if (!sampled[s]) std::fill_n(tex[s], padded, 0xFFFFFFFFu);
            else std::fill(tex[s] + k, tex[s] + padded, 0u);
            // The order must follow kOpTexture to kOpWhite. `tfactor` is filled only when
            // usesTFactor_ is set, which holds whenever a recipe names it.
            const uint32_t* operand[5] = {tex[s], diffuse, current, tfactor, kWhite};
            const uint32_t *ca = operand[r.colorA], *cb = operand[r.colorB];
            const uint32_t *aa = operand[r.alphaA], *ab = operand[r.alphaB];
            const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF), alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
            for (int32_t j = 0; j < padded; j += 4) {
                const auto load = [j](const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p + j)); };
                // Colour and alpha have their own operands, so each product is formed over all
                // channels and masked to its part. Both are finished before the store because
                // `current` can be an operand of either as well as the destination.
                const __m128i rgb = _mm_and_si128(MulChannels4(load(ca), load(cb)), rgbMask);
                const __m128i alpha = _mm_and_si128(MulChannels4(load(aa), load(ab)), alphaMask);
                _mm_store_si128(reinterpret_cast<__m128i*>(current + j), _mm_or_si128(rgb, alpha));
            }
        }
        // Blending.
        if (plainStore) {
            for (int32_t j = 0; j < k; ++j) row[column[j]] = current[j] | force;
        } else if (sourceOver) {
            int32_t done = 0;
            // Columns are packed in rising order, so this difference equals k - 1 only for a run
            // without holes: 10 to 14 gives 4 for k = 5, while 10, 11, 14 gives 4 for k = 3. Such
            // a run is blended in place, and the kernel answers how many pixels it did.
            if (column[k - 1] - column[0] == k - 1) done = rowKernel_(current, row + column[0], k, blendArgs);
            if (done < k) {  // the rest (or a run with holes) on gathered copies
                for (int32_t j = done; j < k; ++j) dst[j] = row[column[j]];
                std::fill(dst + k, dst + padded, 0u);
                // Steps back to a multiple of eight so the kernel gets whole groups; its answer is
                // not read here, so it must finish such a count. With done = 12, entries 8 to 11
                // are blended again as scratch, but only those from 12 on are copied back, so no
                // pixel of the row is blended twice.
                const int32_t from = done & ~7;
                rowKernel_(current + from, dst + from, padded - from, blendArgs);
                for (int32_t j = done; j < k; ++j) row[column[j]] = dst[j];
            }
        } else {
            // Every remaining blend state and partial write mask goes pixel by pixel through
            // BlendPixel, which gets the row's present value as its destination.
            for (int32_t j = 0; j < k; ++j) row[column[j]] = BlendPixel(m, current[j], row[column[j]]);
        }
    }
}

}  // namespace platform::gfx
