// The fused road of the 3D span routine (see Span3dFused.h). Every step repeats the arithmetic
// of the per-pixel routine: PrimitiveSetup::At, the division by rhw, AttrToByte, ToFixedTexel,
// SampleFixed's bilinear integer sums, Mul255 and the source-over blend of the row kernels.
#include "platform/gfx/Span3dFused.h"

#include "platform/gfx/BilinearRow.h"

#include <immintrin.h>

#include <algorithm>

namespace platform::gfx {
namespace {

constexpr uint8_t kOpTexture = 0, kOpDiffuse = 1, kOpCurrent = 2, kOpTFactor = 3;

#define QX_AVX2 __attribute__((target("avx2"), always_inline)) inline

QX_AVX2 __m256 At(__m256 base, __m256 dx, __m256 d) { return _mm256_add_ps(base, _mm256_mul_ps(dx, d)); }

// An attribute at the pixels: interpolated, times w with perspective.
QX_AVX2 __m256 Value(__m256 base, __m256 dx, __m256 d, __m256 w, bool perspective) {
    const __m256 a = At(base, dx, d);
    return perspective ? _mm256_mul_ps(a, w) : a;
}

// AttrToByte: not above 0 (or NaN) -> 0, 255 and above -> 255, else v + 0.5 truncated. The
// maximum answers its second operand for NaN.
QX_AVX2 __m256i ToByte(__m256 v) {
    const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvttps_epi32(_mm256_add_ps(c, _mm256_set1_ps(0.5f)));
}

// ToFixedTexel's saturation at +-1e9 (NaN to the low end).
QX_AVX2 __m256i ToFixedClamped(__m256 f) {
    const __m256i low = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(-1.0e9f), _CMP_GT_OQ));
    const __m256i high = _mm256_castps_si256(_mm256_cmp_ps(f, _mm256_set1_ps(1.0e9f), _CMP_GT_OQ));
    __m256i v = _mm256_cvtps_epi32(f);
    v = _mm256_or_si256(_mm256_and_si256(low, v), _mm256_andnot_si256(low, _mm256_set1_epi32(-1000000000)));
    return _mm256_or_si256(_mm256_andnot_si256(high, v), _mm256_and_si256(high, _mm256_set1_epi32(1000000000)));
}

// Mul255 on every channel of eight pixels: (x * y + 128) * 257 >> 16, which equals
// (t + (t >> 8)) >> 8 for t = x * y + 128.
QX_AVX2 __m256i MulChannels(__m256i x, __m256i y) {
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
    const __m256i lo = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero)), k128), k257);
    const __m256i hi = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero)), k128), k257);
    return _mm256_packus_epi16(lo, hi);
}

// Filtered channels of two pixels per 128-bit half, in 16-bit lanes: (top * wy0 + bottom * wy1 +
// 32768) >> 16 of the exact row sums (as BilinearEight), from the high and low halves of the
// products (the carries of the low halves and of the rounding added to the high ones).
QX_AVX2 __m256i FilterTwo(__m256i a, __m256i b, __m256i c, __m256i d, __m256i wx1, __m256i wy1) {
    const __m256i k256 = _mm256_set1_epi16(256), one = _mm256_set1_epi16(1);
    const __m256i wx0 = _mm256_sub_epi16(k256, wx1), wy0 = _mm256_sub_epi16(k256, wy1);
    // Row sums reach at most 255 * 256 and stay exact in 16 bits.
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(a, wx0), _mm256_mullo_epi16(b, wx1));
    const __m256i bot = _mm256_add_epi16(_mm256_mullo_epi16(c, wx0), _mm256_mullo_epi16(d, wx1));
    const __m256i pl = _mm256_mullo_epi16(top, wy0), ph = _mm256_mulhi_epu16(top, wy0);
    const __m256i ql = _mm256_mullo_epi16(bot, wy1), qh = _mm256_mulhi_epu16(bot, wy1);
    const __m256i low = _mm256_add_epi16(pl, ql);
    // All ones where pl + ql stays within 16 bits (no carry), and where low + 32768 does carry.
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(low, pl), low);
    const __m256i round = _mm256_srai_epi16(low, 15);
    const __m256i high = _mm256_add_epi16(_mm256_add_epi16(ph, qh), _mm256_add_epi16(one, noCarry));
    return _mm256_sub_epi16(high, round);
}

// The bilinear filter of eight pixels from their taps c00, c10 (top row), c01, c11 (bottom
// row), one pixel per 32-bit lane; `u` and `v` are the coordinates less half a texel (their
// low bytes are the fractions, picked into each pixel's four channel lanes).
QX_AVX2 __m256i Filter(__m256i c00, __m256i c10, __m256i c01, __m256i c11, __m256i u, __m256i v) {
    const __m256i pickLo = _mm256_setr_epi32(int32_t(0x80008000u), int32_t(0x80008000u), int32_t(0x80048004u),
                                             int32_t(0x80048004u), int32_t(0x80008000u), int32_t(0x80008000u),
                                             int32_t(0x80048004u), int32_t(0x80048004u));
    const __m256i pickHi = _mm256_setr_epi32(int32_t(0x80088008u), int32_t(0x80088008u), int32_t(0x800C800Cu),
                                             int32_t(0x800C800Cu), int32_t(0x80088008u), int32_t(0x80088008u),
                                             int32_t(0x800C800Cu), int32_t(0x800C800Cu));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = FilterTwo(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c10, zero),
                                 _mm256_unpacklo_epi8(c01, zero), _mm256_unpacklo_epi8(c11, zero),
                                 _mm256_shuffle_epi8(u, pickLo), _mm256_shuffle_epi8(v, pickLo));
    const __m256i hi = FilterTwo(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c10, zero),
                                 _mm256_unpackhi_epi8(c01, zero), _mm256_unpackhi_epi8(c11, zero),
                                 _mm256_shuffle_epi8(u, pickHi), _mm256_shuffle_epi8(v, pickHi));
    return _mm256_packus_epi16(lo, hi);
}

// The taps of eight pixels whose taps lie inside, read as pairs from `at`, the offsets of their
// top-left taps.
// Each lane's i held to [0, last] (Clamp addressing).
QX_AVX2 __m256i ToEdge(__m256i i, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), last);
}

QX_AVX2 void PairTaps(const uint32_t* t, size_t pitch, __m256i at, __m256i* c00, __m256i* c10, __m256i* c01,
                      __m256i* c11) {
    // Offsets through general registers (a vector store read back in pieces stalls).
    const __m128i atLo = _mm256_castsi256_si128(at), atHi = _mm256_extracti128_si256(at, 1);
    const uint64_t o01 = uint64_t(_mm_cvtsi128_si64(atLo)), o23 = uint64_t(_mm_extract_epi64(atLo, 1));
    const uint64_t o45 = uint64_t(_mm_cvtsi128_si64(atHi)), o67 = uint64_t(_mm_extract_epi64(atHi, 1));
    const uint32_t o[8] = {uint32_t(o01), uint32_t(o01 >> 32), uint32_t(o23), uint32_t(o23 >> 32),
                           uint32_t(o45), uint32_t(o45 >> 32), uint32_t(o67), uint32_t(o67 >> 32)};
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    __m128i first[2], second[2], third[2], fourth[2];  // c00, c10, c01, c11 of pixels 0-3 and 4-7
    for (int half = 0; half < 2; ++half) {
        const uint32_t* h = o + 4 * half;
        const __m128i u01 = _mm_unpacklo_epi32(pair(t + h[0]), pair(t + h[1]));
        const __m128i u23 = _mm_unpacklo_epi32(pair(t + h[2]), pair(t + h[3]));
        const __m128i l01 = _mm_unpacklo_epi32(pair(t + h[0] + pitch), pair(t + h[1] + pitch));
        const __m128i l23 = _mm_unpacklo_epi32(pair(t + h[2] + pitch), pair(t + h[3] + pitch));
        first[half] = _mm_unpacklo_epi64(u01, u23);
        second[half] = _mm_unpackhi_epi64(u01, u23);
        third[half] = _mm_unpacklo_epi64(l01, l23);
        fourth[half] = _mm_unpackhi_epi64(l01, l23);
    }
    *c00 = _mm256_inserti128_si256(_mm256_castsi128_si256(first[0]), first[1], 1);
    *c10 = _mm256_inserti128_si256(_mm256_castsi128_si256(second[0]), second[1], 1);
    *c01 = _mm256_inserti128_si256(_mm256_castsi128_si256(third[0]), third[1], 1);
    *c11 = _mm256_inserti128_si256(_mm256_castsi128_si256(fourth[0]), fourth[1], 1);
}

// Source over (source alpha, inverse source alpha) as the row kernels blend: per channel
// (s * a + t * (255 - a) + 128) * 257 >> 16, t the target with `force` OR-ed in.
QX_AVX2 __m256i SourceOver(__m256i s, __m256i t) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k128 = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257), k255 = _mm256_set1_epi16(255);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(t, zero), dhi = _mm256_unpackhi_epi8(t, zero);
    // Each pixel's alpha in its four channel lanes, picked from the source bytes.
    const __m256i pickLo = _mm256_setr_epi32(int32_t(0x80038003u), int32_t(0x80038003u), int32_t(0x80078007u),
                                             int32_t(0x80078007u), int32_t(0x80038003u), int32_t(0x80038003u),
                                             int32_t(0x80078007u), int32_t(0x80078007u));
    const __m256i pickHi = _mm256_setr_epi32(int32_t(0x800B800Bu), int32_t(0x800B800Bu), int32_t(0x800F800Fu),
                                             int32_t(0x800F800Fu), int32_t(0x800B800Bu), int32_t(0x800B800Bu),
                                             int32_t(0x800F800Fu), int32_t(0x800F800Fu));
    const __m256i alo = _mm256_shuffle_epi8(s, pickLo), ahi = _mm256_shuffle_epi8(s, pickHi);
    const __m256i rlo = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k255, alo))),
                         k128),
        k257);
    const __m256i rhi = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k255, ahi))),
                         k128),
        k257);
    return _mm256_packus_epi16(rlo, rhi);
}

QX_AVX2 __m256i Operand(uint8_t op, __m256i tex, __m256i diffuse, __m256i tfactor) {
    switch (op) {
        case kOpTexture: return tex;
        case kOpDiffuse:
        case kOpCurrent: return diffuse;  // the first stage's current colour is the diffuse
        case kOpTFactor: return tfactor;
        default: return _mm256_set1_epi32(-1);
    }
}

// a x b, where a product with white is the other operand itself (Mul255(x, 255) == x).
QX_AVX2 __m256i Product(uint8_t a, uint8_t b, __m256i tex, __m256i diffuse, __m256i tfactor) {
    constexpr uint8_t kWhite = 4;
    if (b == kWhite) return Operand(a, tex, diffuse, tfactor);
    if (a == kWhite) return Operand(b, tex, diffuse, tfactor);
    return MulChannels(Operand(a, tex, diffuse, tfactor), Operand(b, tex, diffuse, tfactor));
}

// A primitive's x0 and its planes' steps along a row.
struct Steps {
    __m256 x0, z, rhw, u, v, d[4];
};

// The planes' values at x0 on one row.
struct Bases {
    __m256 z, rhw, u, v, d[4];
};

QX_AVX2 void StepsOf(const FusedPlanes& p, Steps* s) {
    s->x0 = _mm256_set1_ps(p.x0);
    s->z = _mm256_set1_ps(p.z.dx), s->rhw = _mm256_set1_ps(p.rhw.dx);
    s->u = _mm256_set1_ps(p.u.dx), s->v = _mm256_set1_ps(p.v.dx);
    for (int i = 0; i < 4; ++i) s->d[i] = _mm256_set1_ps(p.diffuse[i].dx);
}

QX_AVX2 void BasesOnRow(const FusedPlanes& p, int32_t y, int diffusePlanes, Bases* b) {
    const float dy = float(y) - p.y0;
#define base(q) _mm256_set1_ps((q).c + (q).dy * dy)
    b->z = base(p.z), b->rhw = base(p.rhw), b->u = base(p.u), b->v = base(p.v);
    for (int i = 0; i < diffusePlanes; ++i) b->d[i] = base(p.diffuse[i]);
#undef base
}

// The slot of `steps` that holds p's steps, worked out into a slot other than `keep` when
// neither does.
QX_AVX2 int StepsFor(const FusedPlanes* p, int keep, Steps* steps, const FusedPlanes** of) {
    for (int i = 0; i < 2; ++i)
        if (of[i] == p) return i;
    const int i = keep == 0 ? 1 : 0;
    StepsOf(*p, &steps[i]);
    of[i] = p;
    return i;
}

// The lanes set in `second` from `b`, the others from `a`: the planes the pixels read (z with
// a depth row, rhw with perspective, the diffuse planes of the passes).
QX_AVX2 void Mix(__m256 second, const Steps& a, const Steps& b, bool z, bool rhw, int diffusePlanes, Steps* s) {
#define mix(m) s->m = _mm256_blendv_ps(a.m, b.m, second)
    mix(x0), mix(u), mix(v);
    if (z) mix(z);
    if (rhw) mix(rhw);
    for (int i = 0; i < diffusePlanes; ++i) mix(d[i]);
#undef mix
}

QX_AVX2 void Mix(__m256 second, const Bases& a, const Bases& b, bool z, bool rhw, int diffusePlanes, Bases* s) {
#define mix(m) s->m = _mm256_blendv_ps(a.m, b.m, second)
    mix(u), mix(v);
    if (z) mix(z);
    if (rhw) mix(rhw);
    for (int i = 0; i < diffusePlanes; ++i) mix(d[i]);
#undef mix
}

#undef QX_AVX2

}  // namespace

void PrefetchTexelRows(const TexelView& view, int32_t column, int32_t row, int32_t count) {
    if (column < 0 || row < 0 || row + 1 >= int32_t(view.height) || column >= int32_t(view.width)) return;
    const int32_t end = std::min(count + 16, int32_t(view.width) - column);
    const uint32_t* first = view.texels + size_t(row) * view.pitch + uint32_t(column);
    for (int32_t c = 0; c < end; c += 16) {  // 64-byte lines
        _mm_prefetch(reinterpret_cast<const char*>(first + c), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(first + view.pitch + c), _MM_HINT_T0);
    }
}

bool AffineRowV(const Span3dFused& f, float vRow, int32_t* fv) {
    // As the routines: (v * height) * 256 rounded to nearest.
    const float v = (vRow * float(f.view.height)) * 256.0f;
    if (!(v < 1.0e9f && v > -1.0e9f)) return false;
    *fv = _mm_cvtss_si32(_mm_set_ss(v));
    return true;
}

bool AffineRowTexels(const Span3dFused& f, const FusedPlanes& p, float uRow, int32_t fv, int32_t x, int32_t n,
                     uint32_t* out) {
    alignas(32) int32_t cu[kAffineRowChunk];
    const int32_t groups = (n + 7) & ~7;
    return n > 0 && n <= kAffineRowChunk && FixedRowU(p.x0, uRow, p.u.dx, float(f.view.width), x, groups, cu) &&
           FilterRowConstantV(f.view, f.sampler, cu, fv, n, out);
}

bool FusedTapsFit(const TexelView& view) {
    return view.texels && view.width >= 2 && view.height >= 2 && view.width < (1u << 20) &&
           view.height < (1u << 20) && uint64_t(view.pitch) * view.height < (uint64_t(1) << 31);
}

__attribute__((target("avx2"))) void ShadeSpans3dFusedAvx2(const Span3dFused& f, const FusedSpan* spans,
                                                           uint32_t count) {
    // (u * width) * 256 rounds as u * (width * 256): a power of two scales a rounding exactly.
    const __m256 width = _mm256_set1_ps(float(f.view.width) * 256.0f);
    const __m256 height = _mm256_set1_ps(float(f.view.height) * 256.0f);
    const __m256 one = _mm256_set1_ps(1.0f), eight = _mm256_set1_ps(8.0f);
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i k128 = _mm256_set1_epi32(128), none = _mm256_set1_epi32(-1);
    const __m256i lastX = _mm256_set1_epi32(int32_t(f.view.width) - 1);
    const __m256i lastY = _mm256_set1_epi32(int32_t(f.view.height) - 1);
    const __m256i pitch = _mm256_set1_epi32(int32_t(f.view.pitch));
    const __m256i seven = _mm256_set1_epi32(7);
    // Eight-texel runs from column bx + 1 end inside the row; bottom rows exist.
    const int32_t lastRun = int32_t(f.view.width) - 9, lastRow = int32_t(f.view.height) - 2;
    const __m256i wrapU = _mm256_set1_epi32(f.wrapMaskU), wrapV = _mm256_set1_epi32(f.wrapMaskV);
    const bool wrapped = f.wrapMaskU != -1 || f.wrapMaskV != -1;
    // A texture clamped both ways: taps that leave it are moved to its edge here, as the
    // sampler's addressing moves them, rather than pixel by pixel through the sampler.
    const bool clamped = f.sampler.addressU == TextureAddress::Clamp && f.sampler.addressV == TextureAddress::Clamp;
    const int* texels = reinterpret_cast<const int*>(f.view.texels);
    const __m256i tfactor = _mm256_set1_epi32(int32_t(f.tfactor)), force = _mm256_set1_epi32(int32_t(f.force));
    const __m256i replicate = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4,
                                               4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
    const bool sameAlpha = f.colorA == f.alphaA && f.colorB == f.alphaB;
    const __m256i flatDiffuse = _mm256_set1_epi32(int32_t(f.flatDiffuse));
    const bool flatWhite = f.flatDiffuseOn && f.flatDiffuse == 0xFFFFFFFFu;
    const int diffusePlanes = f.flatDiffuseOn ? 0 : f.sharedDiffuse ? 1 : 4;  // the ones the passes read
    alignas(32) uint32_t rowTex[kAffineRowChunk];

    // The steps of the (at most two) primitives of the spans, worked out once; the third those
    // of the group where two meet.
    Steps steps[3];
    const FusedPlanes* stepsOf[2] = {nullptr, nullptr};

    for (const FusedSpan* span = spans; span != spans + count; ++span) {
    const int32_t y = span->y, x0 = span->x0, x1 = span->x1;
    uint32_t* const row = span->row;
    float* const depthRow = span->depthRow;
    for (int32_t x = x0 & ~15; x < x1; x += 16) {  // 64-byte lines
        if (span->rowAhead) _mm_prefetch(reinterpret_cast<const char*>(span->rowAhead + x), _MM_HINT_T0);
        if (span->depthAhead) _mm_prefetch(reinterpret_cast<const char*>(span->depthAhead + x), _MM_HINT_T0);
    }
    const FusedPlanes& first = *span->first;
    // The planes of the pixels at hand; from `split` on, those of the second primitive (the
    // first's, the second's and those of the group where they meet).
    const int32_t split = span->split;
    bool pending = split < x1;
    const int s0 = StepsFor(span->first, -1, steps, stepsOf);
    const int s1 = pending ? StepsFor(span->second, s0, steps, stepsOf) : s0;
    Bases bases[3];
    BasesOnRow(first, y, diffusePlanes, &bases[0]);
    if (pending) BasesOnRow(*span->second, y, diffusePlanes, &bases[1]);
    const Steps* cs = &steps[s0];
    const Bases* cb = &bases[0];
    // Rows of constant v: texels by the column blends, a chunk at a time.
    int32_t fvRow = 0, rowFrom = 0, rowTo = x0;
    bool rowOk = false;
    const bool rowRoad = !pending && !f.perspective && f.flatDiffuseOn && first.v.dx == 0.0f && !wrapped &&
                         AffineRowV(f, _mm256_cvtss_f32(cb->v), &fvRow);

    // The pixels' columns as floats, stepped by 8 (exact: columns stay far below 2^24).
    __m256 columns = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x0), iota));
    for (int32_t x = x0; x < x1; x += 8, columns = _mm256_add_ps(columns, eight)) {
        if (pending && x + 8 > split) {
            if (x < split) {  // the lanes from `split` on take the second planes
                const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(x), iota);
                const __m256 second = _mm256_castsi256_ps(_mm256_cmpgt_epi32(at, _mm256_set1_epi32(split - 1)));
                const bool z = depthRow != nullptr;
                Mix(second, steps[s0], steps[s1], z, f.perspective, diffusePlanes, &steps[2]);
                Mix(second, bases[0], bases[1], z, f.perspective, diffusePlanes, &bases[2]);
                cs = &steps[2];
                cb = &bases[2];
            } else {
                cs = &steps[s1];
                cb = &bases[1];
                pending = false;
            }
        }
        const bool whole = x1 - x >= 8;
        int live = whole ? 0xFF : (1 << (x1 - x)) - 1;
        const __m256i liveVec = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(live), laneBit), laneBit);
        const __m256 d = _mm256_sub_ps(columns, cs->x0);
        const __m256 z = depthRow ? At(cb->z, cs->z, d) : _mm256_setzero_ps();  // read with a depth row only
        if (depthRow) {
            const __m256 old = whole ? _mm256_loadu_ps(depthRow + x) : _mm256_maskload_ps(depthRow + x, liveVec);
            live &= _mm256_movemask_ps(_mm256_cmp_ps(z, old, _CMP_LE_OQ));
            if (live == 0) continue;
        }
        const __m256i passVec = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(live), laneBit), laneBit);
        __m256 w = one;
        if (f.perspective) {
            const __m256 rhw = At(cb->rhw, cs->rhw, d);
            w = _mm256_and_ps(_mm256_div_ps(one, rhw), _mm256_cmp_ps(rhw, _mm256_setzero_ps(), _CMP_NEQ_UQ));
        }
#define value(b, s) Value(b, s, d, w, f.perspective)
        // Diffuse.
        __m256i diffuse;
        if (f.flatDiffuseOn) {
            diffuse = flatDiffuse;
        } else if (f.sharedDiffuse) {
            diffuse = _mm256_shuffle_epi8(ToByte(value(cb->d[0], cs->d[0])), replicate);
        } else {
            const __m256i r = ToByte(value(cb->d[0], cs->d[0])), g = ToByte(value(cb->d[1], cs->d[1]));
            const __m256i b = ToByte(value(cb->d[2], cs->d[2])), a = ToByte(value(cb->d[3], cs->d[3]));
            diffuse = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                                      _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        }
        if (rowRoad && x >= rowTo) {
            rowFrom = x;
            rowTo = std::min(x + kAffineRowChunk, x1);
            rowOk = AffineRowTexels(f, first, _mm256_cvtss_f32(cb->u), fvRow, x, rowTo - x, rowTex);
        }
        __m256i tex;
        if (rowOk) {
            tex = _mm256_load_si256(reinterpret_cast<const __m256i*>(rowTex + (x - rowFrom)));
        } else {
        // Fixed coordinates; without wrapping the saturation of ToFixedTexel only matters for
        // coordinates far outside the texture, which the sampler takes below anyway.
        const __m256 fuF = _mm256_mul_ps(value(cb->u, cs->u), width);
        const __m256 fvF = _mm256_mul_ps(value(cb->v, cs->v), height);
        __m256i fu, fv;
        if (wrapped) {
            fu = _mm256_and_si256(ToFixedClamped(fuF), wrapU);
            fv = _mm256_and_si256(ToFixedClamped(fvF), wrapV);
        } else {
            fu = _mm256_cvtps_epi32(fuF);
            fv = _mm256_cvtps_epi32(fvF);
        }
        // Taps: pixels whose four taps lie inside are filtered together; the others (and the
        // pixels that failed the depth test) read the first texels, and those that passed
        // then go through the sampler.
        const __m256i u = _mm256_sub_epi32(fu, k128), v = _mm256_sub_epi32(fv, k128);
        const __m256i tx = _mm256_srai_epi32(u, 8), ty = _mm256_srai_epi32(v, 8);
        // Magnified pixels mostly read one pair of texel rows over eight texel columns: then
        // eight-texel loads and permutes give the taps.
        __m256i c00, c10, c01, c11;
        const int32_t bx = _mm256_cvtsi256_si32(tx), by = _mm256_cvtsi256_si32(ty);
        const __m256i column = _mm256_sub_epi32(tx, _mm256_set1_epi32(bx));
        const __m256i apart = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(column, seven), _mm256_cmpgt_epi32(_mm256_setzero_si256(), column)),
            _mm256_xor_si256(_mm256_cmpeq_epi32(ty, _mm256_set1_epi32(by)), none));
        const bool runFits = bx >= 0 && bx <= lastRun && by >= 0 && by <= lastRow;
        // All the passing pixels' taps in the run lie inside: no lane needs its addressing.
        const bool allInside = runFits && _mm256_testz_si256(apart, passVec);
        const __m256i inside = allInside ? none : _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(tx, none), _mm256_cmpgt_epi32(lastX, tx)),
            _mm256_and_si256(_mm256_cmpgt_epi32(ty, none), _mm256_cmpgt_epi32(lastY, ty)));
        const __m256i use = _mm256_and_si256(inside, passVec);
        if (x == x0) PrefetchTexelRows(f.view, bx, by + 2, x1 - x0);
        if (allInside || (runFits && _mm256_testz_si256(apart, use))) {
            const uint32_t* top = f.view.texels + size_t(by) * f.view.pitch + uint32_t(bx);
            const uint32_t* bottom = top + f.view.pitch;
#define load(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
            c00 = _mm256_permutevar8x32_epi32(load(top), column);
            c10 = _mm256_permutevar8x32_epi32(load(top + 1), column);
            c01 = _mm256_permutevar8x32_epi32(load(bottom), column);
            c11 = _mm256_permutevar8x32_epi32(load(bottom + 1), column);
#undef load
        } else {
            const __m256i at = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(ty, pitch), tx), use);
            PairTaps(f.view.texels, f.view.pitch, at, &c00, &c10, &c01, &c11);
        }
        const int outside = live & ~_mm256_movemask_ps(_mm256_castsi256_ps(inside));
        __m256i fracU = u, fracV = v;
        if (outside && clamped) {
            // SampleFixed's coordinates (saturated) and its taps' columns and rows, clamped.
            const __m256i out = _mm256_andnot_si256(inside, passVec);
            const __m256i cu = _mm256_sub_epi32(_mm256_and_si256(ToFixedClamped(fuF), wrapU), k128);
            const __m256i cv = _mm256_sub_epi32(_mm256_and_si256(ToFixedClamped(fvF), wrapV), k128);
            const __m256i cx = _mm256_srai_epi32(cu, 8), cy = _mm256_srai_epi32(cv, 8);
            const __m256i one1 = _mm256_set1_epi32(1);
            const __m256i left = ToEdge(cx, lastX), right = ToEdge(_mm256_add_epi32(cx, one1), lastX);
            const __m256i upper = _mm256_mullo_epi32(ToEdge(cy, lastY), pitch);
            const __m256i lower = _mm256_mullo_epi32(ToEdge(_mm256_add_epi32(cy, one1), lastY), pitch);
            c00 = _mm256_mask_i32gather_epi32(c00, texels, _mm256_add_epi32(upper, left), out, 4);
            c10 = _mm256_mask_i32gather_epi32(c10, texels, _mm256_add_epi32(upper, right), out, 4);
            c01 = _mm256_mask_i32gather_epi32(c01, texels, _mm256_add_epi32(lower, left), out, 4);
            c11 = _mm256_mask_i32gather_epi32(c11, texels, _mm256_add_epi32(lower, right), out, 4);
            fracU = _mm256_blendv_epi8(u, cu, out);
            fracV = _mm256_blendv_epi8(v, cv, out);
        }
        tex = Filter(c00, c10, c01, c11, fracU, fracV);
        if (outside && !clamped) {
            alignas(32) uint32_t t[8];
            alignas(32) int32_t cu[8], cv[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(t), tex);
            _mm256_store_si256(reinterpret_cast<__m256i*>(cu), _mm256_and_si256(ToFixedClamped(fuF), wrapU));
            _mm256_store_si256(reinterpret_cast<__m256i*>(cv), _mm256_and_si256(ToFixedClamped(fvF), wrapV));
            for (int i = 0; i < 8; ++i)
                if (outside & (1 << i)) t[i] = SampleFixed(f.view, f.sampler, cu[i], cv[i]);
            tex = _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
        }
        }
        // Combining.
        __m256i color;
        if (f.textureTimesDiffuse) {
            const bool white = flatWhite || _mm256_movemask_epi8(_mm256_cmpeq_epi32(diffuse, none)) == -1;
            color = white ? tex : MulChannels(tex, diffuse);
        } else {
            color = Product(f.colorA, f.colorB, tex, diffuse, tfactor);
            if (!sameAlpha) {
                const __m256i alpha = Product(f.alphaA, f.alphaB, tex, diffuse, tfactor);
                color = _mm256_or_si256(_mm256_and_si256(color, rgbMask), _mm256_andnot_si256(rgbMask, alpha));
            }
        }
#undef value
        // Depth write and blending.
        if (depthRow && f.depthWrite) {
            if (live == 0xFF) _mm256_storeu_ps(depthRow + x, z);
            else _mm256_maskstore_ps(depthRow + x, passVec, z);
        }
        __m256i out;
        if (f.sourceOver) {
            const __m256i dst = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x))
                                      : _mm256_maskload_epi32(reinterpret_cast<const int*>(row + x), liveVec);
            out = _mm256_or_si256(SourceOver(color, _mm256_or_si256(dst, force)), force);
        } else {
            out = _mm256_or_si256(color, force);
        }
        if (live == 0xFF) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), out);
        else _mm256_maskstore_epi32(reinterpret_cast<int*>(row + x), passVec, out);
    }
    }
}

}  // namespace platform::gfx
