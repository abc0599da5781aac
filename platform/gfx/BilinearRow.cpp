#include "platform/gfx/BilinearRow.h"

#include <immintrin.h>

#include <algorithm>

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

FilterRow BestFilterRow() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &FilterRowAvx2 : &FilterRowSse2;
}

}  // namespace platform::gfx
