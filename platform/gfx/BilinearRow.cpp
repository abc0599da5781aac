#include "platform/gfx/BilinearRow.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/BilinearQuad.h"

namespace platform::gfx {
namespace {

// Four pixels from the arrays, the sampler for those the vector routine leaves.
inline void FourFromArrays(const TexelView& view, const SamplerState& s, const int32_t* fu, const int32_t* fv,
                           int32_t live, uint32_t* out) {
    if (BilinearFour(view, _mm_loadu_si128(reinterpret_cast<const __m128i*>(fu)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(fv)), out))
        return;
    for (int32_t j = 0; j < live; ++j) out[j] = SampleFixed(view, s, fu[j], fv[j]);
}

// Filtered channels of two pixels per 128-bit half: a, b, c, d are the taps c00, c10, c01,
// c11 widened to 16 bits, wx1 and wy1 the fractions per channel lane.
__attribute__((target("avx2"), always_inline)) inline __m256i FilterTwo(__m256i a, __m256i b, __m256i c, __m256i d,
                                                                      __m256i wx1, __m256i wy1) {
    const __m256i k256 = _mm256_set1_epi16(256), kRound = _mm256_set1_epi32(32768);
    const __m256i wx0 = _mm256_sub_epi16(k256, wx1), wy0 = _mm256_sub_epi16(k256, wy1);
    // Row sums reach at most 255 * 256 and stay exact in 16 bits.
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(a, wx0), _mm256_mullo_epi16(b, wx1));
    const __m256i bot = _mm256_add_epi16(_mm256_mullo_epi16(c, wx0), _mm256_mullo_epi16(d, wx1));
    const __m256i pl = _mm256_mullo_epi16(top, wy0), ph = _mm256_mulhi_epu16(top, wy0);
    const __m256i ql = _mm256_mullo_epi16(bot, wy1), qh = _mm256_mulhi_epu16(bot, wy1);
    const __m256i s0 = _mm256_add_epi32(_mm256_unpacklo_epi16(pl, ph), _mm256_unpacklo_epi16(ql, qh));
    const __m256i s1 = _mm256_add_epi32(_mm256_unpackhi_epi16(pl, ph), _mm256_unpackhi_epi16(ql, qh));
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(s0, kRound), 16),
                              _mm256_srli_epi32(_mm256_add_epi32(s1, kRound), 16));
}

// The eight-pixel form of BilinearFour (same arithmetic, 256-bit lanes: pixels 0-3 in the low
// half, 4-7 in the high one). Texel offsets must fit in 32 bits (checked by the caller).
__attribute__((target("avx2"), always_inline)) inline bool BilinearEight(const TexelView& view, const int32_t* pfu,
                                                          const int32_t* pfv, uint32_t* out) {
    const __m256i k128 = _mm256_set1_epi32(128), k255 = _mm256_set1_epi32(255), none = _mm256_set1_epi32(-1);
    const __m256i u = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pfu)), k128);
    const __m256i v = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pfv)), k128);
    const __m256i x0 = _mm256_srai_epi32(u, 8), y0 = _mm256_srai_epi32(v, 8);
    const __m256i inX = _mm256_and_si256(_mm256_cmpgt_epi32(x0, none),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(view.width) - 1), x0));
    const __m256i inY = _mm256_and_si256(_mm256_cmpgt_epi32(y0, none),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(view.height) - 1), y0));
    if (_mm256_movemask_epi8(_mm256_and_si256(inX, inY)) != -1) return false;

    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y0, _mm256_set1_epi32(int32_t(view.pitch))), x0);
    // Pairs of neighbouring texels by plain loads (gathers are slow on many processors).
    alignas(32) uint32_t offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    const uint32_t* t = view.texels;
    const size_t pitch = view.pitch;
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    __m128i first[2], second[2], third[2], fourth[2];  // c00, c10, c01, c11 of pixels 0-3 and 4-7
    for (int half = 0; half < 2; ++half) {
        const uint32_t* o = offsets + 4 * half;
        const __m128i u01 = _mm_unpacklo_epi32(pair(t + o[0]), pair(t + o[1]));
        const __m128i u23 = _mm_unpacklo_epi32(pair(t + o[2]), pair(t + o[3]));
        const __m128i l01 = _mm_unpacklo_epi32(pair(t + o[0] + pitch), pair(t + o[1] + pitch));
        const __m128i l23 = _mm_unpacklo_epi32(pair(t + o[2] + pitch), pair(t + o[3] + pitch));
        first[half] = _mm_unpacklo_epi64(u01, u23);
        second[half] = _mm_unpackhi_epi64(u01, u23);
        third[half] = _mm_unpacklo_epi64(l01, l23);
        fourth[half] = _mm_unpackhi_epi64(l01, l23);
    }
    const __m256i c00 = _mm256_inserti128_si256(_mm256_castsi128_si256(first[0]), first[1], 1);
    const __m256i c10 = _mm256_inserti128_si256(_mm256_castsi128_si256(second[0]), second[1], 1);
    const __m256i c01 = _mm256_inserti128_si256(_mm256_castsi128_si256(third[0]), third[1], 1);
    const __m256i c11 = _mm256_inserti128_si256(_mm256_castsi128_si256(fourth[0]), fourth[1], 1);

    const __m256i fx = _mm256_and_si256(u, k255), fy = _mm256_and_si256(v, k255);
    const __m256i fx2 = _mm256_unpacklo_epi16(_mm256_packs_epi32(fx, fx), _mm256_packs_epi32(fx, fx));
    const __m256i fy2 = _mm256_unpacklo_epi16(_mm256_packs_epi32(fy, fy), _mm256_packs_epi32(fy, fy));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = FilterTwo(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c10, zero),
                           _mm256_unpacklo_epi8(c01, zero), _mm256_unpacklo_epi8(c11, zero),
                           _mm256_unpacklo_epi32(fx2, fx2), _mm256_unpacklo_epi32(fy2, fy2));
    const __m256i hi = FilterTwo(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c10, zero),
                           _mm256_unpackhi_epi8(c01, zero), _mm256_unpackhi_epi8(c11, zero),
                           _mm256_unpackhi_epi32(fx2, fx2), _mm256_unpackhi_epi32(fy2, fy2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(lo, hi));
    return true;
}

}  // namespace

void FilterRowSse2(const TexelView& view, const SamplerState& s, const int32_t* fu, const int32_t* fv, int32_t n,
                   uint32_t* out) {
    for (int32_t k = 0; k < n; k += 4) FourFromArrays(view, s, fu + k, fv + k, std::min(4, n - k), out + k);
}

__attribute__((target("avx2"))) void FilterRowAvx2(const TexelView& view, const SamplerState& s, const int32_t* fu,
                                                   const int32_t* fv, int32_t n, uint32_t* out) {
    // Offsets are worked out in 32 bits; larger textures (never met in practice) use four at a time.
    const bool eight = view.texels && view.width >= 2 && view.height >= 2 &&
                       uint64_t(view.pitch) * view.height < (uint64_t(1) << 31);
    for (int32_t k = 0; k < n; k += 8) {
        if (eight && BilinearEight(view, fu + k, fv + k, out + k)) continue;
        FourFromArrays(view, s, fu + k, fv + k, std::min(4, n - k), out + k);
        if (n - k > 4) FourFromArrays(view, s, fu + k + 4, fv + k + 4, std::min(4, n - k - 4), out + k + 4);
    }
}

namespace {

bool HasAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

// Eight columns from column k: their pairs k .. k + 6, and the pair k - 1 from the column
// before (carried in `prev`) when `linkPrev`; `prev` becomes column k + 7.
__attribute__((target("avx2"), always_inline)) inline void BlendBlockAvx2(const uint32_t* top, const uint32_t* bottom,
                                                                         int32_t k, bool linkPrev, __m256i wy0,
                                                                         __m256i wy1, uint16_t* pairs, __m128i* prev) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k));
    // Columns 0, 1 | 4, 5 and 2, 3 | 6, 7.
    // Less 32768 (the sign bit flipped): see BlendRowPairs.
    const __m256i bias = _mm256_set1_epi16(int16_t(0x8000));
    const __m256i lo = _mm256_xor_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), wy0),
                                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wy1)),
                                        bias);
    const __m256i hi = _mm256_xor_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), wy0),
                                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wy1)),
                                        bias);
    const __m256i lo1 = _mm256_srli_si256(lo, 8), hi1 = _mm256_srli_si256(hi, 8);  // 1 | 5 and 3 | 7
    const __m256i p0 = _mm256_unpacklo_epi16(lo, lo1);                             // (0,1) | (4,5)
    const __m256i p1 = _mm256_unpacklo_epi16(lo1, hi);                             // (1,2) | (5,6)
    const __m256i p2 = _mm256_unpacklo_epi16(hi, hi1);                             // (2,3) | (6,7)
    const __m256i swapped = _mm256_permute2x128_si256(lo, lo, 0x01);               // 4, 5 | 0, 1
    const __m256i p3 = _mm256_unpacklo_epi16(hi1, swapped);                        // (3,4) | -
    __m128i* out = reinterpret_cast<__m128i*>(pairs) + k;
    if (linkPrev) _mm_store_si128(out - 1, _mm_unpacklo_epi16(*prev, _mm256_castsi256_si128(lo)));
    _mm_store_si128(out, _mm256_castsi256_si128(p0));
    _mm_store_si128(out + 1, _mm256_castsi256_si128(p1));
    _mm_store_si128(out + 2, _mm256_castsi256_si128(p2));
    _mm_store_si128(out + 3, _mm256_castsi256_si128(p3));
    _mm_store_si128(out + 4, _mm256_extracti128_si256(p0, 1));
    _mm_store_si128(out + 5, _mm256_extracti128_si256(p1, 1));
    _mm_store_si128(out + 6, _mm256_extracti128_si256(p2, 1));
    *prev = _mm256_extracti128_si256(hi1, 1);
}

// The same eight columns at a time; answers how many columns it consumed (its pairs up to the
// one before the next column are written; `prev` carries the last column's blend).
__attribute__((target("avx2"))) int32_t BlendRowPairsAvx2(const uint32_t* top, const uint32_t* bottom,
                                                          int32_t count, int32_t fy, uint16_t* pairs, __m128i* prev) {
    const __m256i wy0 = _mm256_set1_epi16(int16_t(256 - fy)), wy1 = _mm256_set1_epi16(int16_t(fy));
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) BlendBlockAvx2(top, bottom, k, k > 0, wy0, wy1, pairs, prev);
    // The last columns as one more block ending at the last column (its pairs overlap those
    // already written, with the same values).
    if (k < count && count >= 8) {
        BlendBlockAvx2(top, bottom, count - 8, false, wy0, wy1, pairs, prev);
        k = count;
    }
    return k;
}

// Column blends of two texel rows, per channel top * (256 - fy) + bottom * fy (at most
// 255 * 256, exact in 16 bits) less 32768, so that they read as signed 16-bit numbers, stored as
// pairs of neighbouring columns: entry k holds, channel by channel, (column k, column k + 1),
// ready for the signed multiply-add below. `count` columns are read; `count - 1` pairs are
// written.
inline void BlendRowPairs(const uint32_t* top, const uint32_t* bottom, int32_t count, int32_t fy, uint16_t* pairs) {
    const __m128i wy0 = _mm_set1_epi16(int16_t(256 - fy)), wy1 = _mm_set1_epi16(int16_t(fy));
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(int16_t(0x8000));
    auto store = [pairs](int32_t k, __m128i pair) {
        _mm_store_si128(reinterpret_cast<__m128i*>(pairs + 8 * k), pair);
    };
    // Pairs are formed in registers (reading them back from memory would stall on the stores).
    __m128i prev = zero;  // the blend of the column before k, in the low half
    int32_t k = HasAvx2() ? BlendRowPairsAvx2(top, bottom, count, fy, pairs, &prev) : 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
        const __m128i lo = _mm_xor_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wy0),
                                                       _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wy1)),
                                         bias);
        const __m128i hi = _mm_xor_si128(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wy0),
                                                       _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wy1)),
                                         bias);
        const __m128i lo1 = _mm_srli_si128(lo, 8), hi1 = _mm_srli_si128(hi, 8);
        if (k > 0) store(k - 1, _mm_unpacklo_epi16(prev, lo));
        store(k, _mm_unpacklo_epi16(lo, lo1));
        store(k + 1, _mm_unpacklo_epi16(lo1, hi));
        store(k + 2, _mm_unpacklo_epi16(hi, hi1));
        prev = hi1;
    }
    for (; k < count; ++k) {
        alignas(16) uint16_t c[8] = {};
        for (int ch = 0; ch < 4; ++ch) {
            const uint32_t tc = (top[k] >> (8 * ch)) & 0xFF, bc = (bottom[k] >> (8 * ch)) & 0xFF;
            c[ch] = uint16_t((tc * uint32_t(256 - fy) + bc * uint32_t(fy)) ^ 0x8000u);
        }
        const __m128i column = _mm_load_si128(reinterpret_cast<const __m128i*>(c));
        if (k > 0) store(k - 1, _mm_unpacklo_epi16(prev, column));
        prev = column;
    }
}

// ((256 - fx) * left + fx * right + 32768) >> 16 per channel from interleaved pairs and weights
// (256 - fx) | fx << 16 in every 32-bit lane. The blends come less 32768 and the weights sum to
// 256, so the signed multiply-add answers the sum less 32768 * 256 (no product or sum leaves 32
// bits): kHorizontalRound gives it back with the rounding.
constexpr int32_t kHorizontalRound = 32768 * 256 + 32768;
inline __m128i HorizontalPair(__m128i pair, __m128i weights) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pair, weights), _mm_set1_epi32(kHorizontalRound)), 16);
}

inline __m128i PixelWeights(int32_t fx) { return _mm_set1_epi32(int32_t(uint32_t(256 - fx) | uint32_t(fx) << 16)); }

// Eight pixels at a time: pixels j and j + 4 share a register (low and high half), so that the
// packing leaves them in order. Answers how many pixels it wrote (a multiple of eight).
__attribute__((target("avx2"))) int32_t HorizontalEightsAvx2(const uint16_t* pairs, int32_t lo, const int32_t* fu,
                                                             int32_t n, uint32_t* out) {
    const __m256i k128 = _mm256_set1_epi32(128), k255 = _mm256_set1_epi32(255), k256 = _mm256_set1_epi32(256);
    const __m256i kRound = _mm256_set1_epi32(kHorizontalRound), base = _mm256_set1_epi32(lo);
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i u = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fu + k)), k128);
        const __m256i fx = _mm256_and_si256(u, k255);
        const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(k256, fx), _mm256_slli_epi32(fx, 16));
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                           _mm256_slli_epi32(_mm256_sub_epi32(_mm256_srai_epi32(u, 8), base), 3));
        __m256i r[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m256i pair = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pairs + at[j]))),
                _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + at[j + 4])), 1);
            const __m256i w =
                _mm256_permutevar8x32_epi32(weights, _mm256_setr_epi32(j, j, j, j, j + 4, j + 4, j + 4, j + 4));
            r[j] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pair, w), kRound), 16);
        }
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(r[0], r[1]), _mm256_packs_epi32(r[2], r[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), packed);
    }
    return k;
}

__attribute__((target("avx2"))) bool FixedRowUAvx2(float x0, float ru, float du, float width, int32_t x,
                                                   int32_t count, int32_t* out) {
    const __m256 vx0 = _mm256_set1_ps(x0), vdu = _mm256_set1_ps(du), vru = _mm256_set1_ps(ru);
    const __m256 vw = _mm256_set1_ps(width), k256 = _mm256_set1_ps(256.0f);
    const __m256 kBig = _mm256_set1_ps(1.0e9f), kNegBig = _mm256_set1_ps(-1.0e9f);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    bool ok = true;
    for (int32_t k = 0; k < count; k += 8) {
        const __m256 d = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x + k), step)), vx0);
        const __m256 fu = _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(vru, _mm256_mul_ps(vdu, d)), vw), k256);
        const __m256 in = _mm256_and_ps(_mm256_cmp_ps(fu, kBig, _CMP_LT_OQ), _mm256_cmp_ps(fu, kNegBig, _CMP_GT_OQ));
        ok = ok && _mm256_movemask_ps(in) == 0xFF;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_cvtps_epi32(fu));
    }
    return ok;
}

}  // namespace

bool FixedRowU(float x0, float ru, float du, float width, int32_t x, int32_t count, int32_t* out) {
    if (HasAvx2()) return FixedRowUAvx2(x0, ru, du, width, x, count, out);
    const __m128 vx0 = _mm_set1_ps(x0), vdu = _mm_set1_ps(du), vru = _mm_set1_ps(ru);
    const __m128 vw = _mm_set1_ps(width), k256 = _mm_set1_ps(256.0f);
    const __m128 kBig = _mm_set1_ps(1.0e9f), kNegBig = _mm_set1_ps(-1.0e9f);
    bool ok = true;
    for (int32_t k = 0; k < count; k += 4) {
        const int32_t at = x + k;
        const __m128 d = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(at, at + 1, at + 2, at + 3)), vx0);
        const __m128 fu = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(vru, _mm_mul_ps(vdu, d)), vw), k256);
        ok = ok && _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(fu, kBig), _mm_cmpgt_ps(fu, kNegBig))) == 0xF;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_cvtps_epi32(fu));
    }
    return ok;
}

namespace {

// The pixels of a constant-v run from its two texel rows (columns lo..lo + count - 1, as
// addressed) and the v fraction `fy`.
void FilterFromRows(const uint32_t* top, const uint32_t* bottom, int32_t count, int32_t fy, int32_t lo,
                    const int32_t* fu, int32_t n, uint32_t* out) {
    alignas(16) uint16_t pairs[8 * kConstantVColumns];
    BlendRowPairs(top, bottom, count, fy, pairs);
    int32_t k = HasAvx2() ? HorizontalEightsAvx2(pairs, lo, fu, n, out) : 0;
    const auto one = [&](int32_t j) {
        const int32_t uu = fu[j] - 128;
        return HorizontalPair(_mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 8 * ((uu >> 8) - lo))),
                              PixelWeights(uu & 255));
    };
    for (; k + 4 <= n; k += 4) {
        const __m128i packed =
            _mm_packus_epi16(_mm_packs_epi32(one(k), one(k + 1)), _mm_packs_epi32(one(k + 2), one(k + 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), packed);
    }
    for (; k < n; ++k) {
        const __m128i p = one(k);
        out[k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(p, p), p)));
    }
}

}  // namespace

bool FilterRowConstantV(const TexelView& view, const SamplerState& s, const int32_t* fu, int32_t fv, int32_t n,
                        uint32_t* out) {
    if (n <= 0 || !view.texels || view.width < 2 || view.height < 2) return false;
    const int32_t y0 = (fv - 128) >> 8, fy = (fv - 128) & 255;
    // Monotonic u keeps every pixel's columns between the first and the last pixel's.
    const int32_t first = (fu[0] - 128) >> 8, last = (fu[n - 1] - 128) >> 8;
    const int32_t lo = std::min(first, last), hi = std::max(first, last) + 1;
    if (hi - lo + 1 > kConstantVColumns) return false;
    const int32_t width = int32_t(view.width);
    alignas(16) uint32_t addressed[2][kConstantVColumns];
    const uint32_t* top = addressed[0];
    const uint32_t* bottom = addressed[1];
    if (y0 >= 0 && y0 < int32_t(view.height) - 1 && lo >= 0 && hi < width) {
        top = view.texels + size_t(y0) * view.pitch + lo;
        bottom = top + view.pitch;
    } else {
        // Taps that leave the texture (the edge pixels of a scaled sprite): both rows taken as
        // SampleFixed addresses them, each column once, the border colour where a bordered
        // texture ends.
        const int32_t ay[2] = {AddressTexel(y0, view.height, s.addressV), AddressTexel(y0 + 1, view.height, s.addressV)};
        const int32_t inLo = std::max(lo, 0), inHi = std::min(hi, width - 1);
        for (int r = 0; r < 2; ++r) {
            uint32_t* row = addressed[r];
            if (ay[r] < 0) {
                std::fill_n(row, hi - lo + 1, s.border);
                continue;
            }
            const uint32_t* texels = view.texels + size_t(ay[r]) * view.pitch;
            if (inLo <= inHi) std::copy(texels + inLo, texels + inHi + 1, row + (inLo - lo));
            const auto take = [&](int32_t c) {
                const int32_t ax = AddressTexel(c, view.width, s.addressU);
                row[c - lo] = ax < 0 ? s.border : texels[ax];
            };
            for (int32_t c = lo; c <= std::min(hi, -1); ++c) take(c);
            for (int32_t c = std::max(lo, width); c <= hi; ++c) take(c);
        }
    }
    FilterFromRows(top, bottom, hi - lo + 1, fy, lo, fu, n, out);
    return true;
}

void PlanConstantVColumns(const TexelView& view, const SamplerState& s, const int32_t* fu, int32_t n,
                          ConstantVColumns* plan) {
    plan->ok = false;
    if (n <= 0 || !view.texels || view.width < 2 || view.height < 2) return;
    const int32_t first = (fu[0] - 128) >> 8, last = (fu[n - 1] - 128) >> 8;
    const int32_t lo = std::min(first, last), hi = std::max(first, last) + 1;
    if (hi - lo + 1 > kConstantVColumns) return;
    const int32_t width = int32_t(view.width);
    plan->lo = lo;
    plan->hi = hi;
    plan->inLo = std::max(lo, 0);
    plan->inHi = std::min(hi, width - 1);
    plan->width = view.width;
    plan->addressU = s.addressU;
    for (int32_t c = lo; c <= hi; ++c)
        plan->address[c - lo] = c >= 0 && c < width ? c : AddressTexel(c, view.width, s.addressU);
    plan->ok = true;
}

bool FilterRowConstantV(const TexelView& view, const SamplerState& s, const ConstantVColumns& plan,
                        const int32_t* fu, int32_t fv, int32_t n, uint32_t* out) {
    if (!plan.ok || n <= 0 || !view.texels || view.height < 2 || plan.width != view.width ||
        plan.addressU != s.addressU)
        return false;
    const int32_t y0 = (fv - 128) >> 8, fy = (fv - 128) & 255;
    const int32_t lo = plan.lo, hi = plan.hi, count = hi - lo + 1;
    const int32_t height = int32_t(view.height);
    const bool rowsInside = y0 >= 0 && y0 < height - 1;
    if (rowsInside && lo == plan.inLo && hi == plan.inHi) {
        const uint32_t* top = view.texels + size_t(y0) * view.pitch + lo;
        FilterFromRows(top, top + view.pitch, count, fy, lo, fu, n, out);
        return true;
    }
    // Rows or columns that leave the texture: both rows gathered as SampleFixed addresses them.
    alignas(16) uint32_t addressed[2][kConstantVColumns];
    const int32_t ay[2] = {rowsInside ? y0 : AddressTexel(y0, view.height, s.addressV),
                           rowsInside ? y0 + 1 : AddressTexel(y0 + 1, view.height, s.addressV)};
    const int32_t inFrom = plan.inLo - lo, inTo = plan.inHi - lo;  // the inside part, as entries
    for (int r = 0; r < 2; ++r) {
        uint32_t* row = addressed[r];
        if (ay[r] < 0) {
            std::fill_n(row, count, s.border);
            continue;
        }
        const uint32_t* texels = view.texels + size_t(ay[r]) * view.pitch;
        if (inFrom <= inTo) std::memcpy(row + inFrom, texels + plan.inLo, sizeof(uint32_t) * size_t(inTo - inFrom + 1));
        const auto take = [&](int32_t k) {
            const int32_t ax = plan.address[k];
            row[k] = ax < 0 ? s.border : texels[ax];
        };
        if (inFrom > inTo) {
            for (int32_t k = 0; k < count; ++k) take(k);
            continue;
        }
        for (int32_t k = 0; k < inFrom; ++k) take(k);
        for (int32_t k = inTo + 1; k < count; ++k) take(k);
    }
    FilterFromRows(addressed[0], addressed[1], count, fy, lo, fu, n, out);
    return true;
}

FilterRow BestFilterRow() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &FilterRowAvx2 : &FilterRowSse2;
}

}  // namespace platform::gfx
