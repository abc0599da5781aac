// Bilinear filtering of four pixels at once with SSE2, for the span routines. The arithmetic is
// the integer arithmetic of SampleFixed, regrouped without any rounding in between:
//   sum = (256 - fy) * (c00 * (256 - fx) + c10 * fx) + fy * (c01 * (256 - fx) + c11 * fx)
// per channel, then (sum + 32768) >> 16, so the pixels are the same to the bit.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "platform/gfx/Texture.h"

namespace platform::gfx {

// Filters the four fixed-point coordinates (texel units x 256, as from ToFixedTexel) into
// out[0..3] when all four taps of every pixel lie inside the texture; answers false and writes
// nothing when some pixel needs the addressing mode (or the view is empty or huge).
[[gnu::always_inline]] inline bool BilinearFour(const TexelView& view, __m128i fu, __m128i fv, uint32_t* out) {
    if (!view.texels || view.width < 2 || view.height < 2) return false;
    if (uint64_t(view.pitch) * view.height > 0xFFFFFFFFu) return false;  // offsets are 32-bit below
    const __m128i k128 = _mm_set1_epi32(128), k255 = _mm_set1_epi32(255), none = _mm_set1_epi32(-1);
    const __m128i u = _mm_sub_epi32(fu, k128), v = _mm_sub_epi32(fv, k128);
    const __m128i x0 = _mm_srai_epi32(u, 8), y0 = _mm_srai_epi32(v, 8);
    const __m128i lastX = _mm_set1_epi32(int32_t(view.width) - 1), lastY = _mm_set1_epi32(int32_t(view.height) - 1);
    const __m128i inX = _mm_and_si128(_mm_cmpgt_epi32(x0, none), _mm_cmplt_epi32(x0, lastX));
    const __m128i inY = _mm_and_si128(_mm_cmpgt_epi32(y0, none), _mm_cmplt_epi32(y0, lastY));
    if (_mm_movemask_epi8(_mm_and_si128(inX, inY)) != 0xFFFF) return false;

    // Texel offsets y0 * pitch + x0 (both small and not negative here).
    const __m128i pitchV = _mm_set1_epi32(int32_t(view.pitch));
    const __m128i evenRows = _mm_mul_epu32(y0, pitchV), oddRows = _mm_mul_epu32(_mm_srli_epi64(y0, 32), pitchV);
    const __m128i rows = _mm_unpacklo_epi32(_mm_shuffle_epi32(evenRows, 0x08), _mm_shuffle_epi32(oddRows, 0x08));
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(rows, x0));
    const uint32_t* t = view.texels;
    const size_t pitch = view.pitch;
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    const __m128i upper0 = pair(t + at[0]), upper1 = pair(t + at[1]);
    const __m128i upper2 = pair(t + at[2]), upper3 = pair(t + at[3]);
    const __m128i lower0 = pair(t + at[0] + pitch), lower1 = pair(t + at[1] + pitch);
    const __m128i lower2 = pair(t + at[2] + pitch), lower3 = pair(t + at[3] + pitch);
    const __m128i u01 = _mm_unpacklo_epi32(upper0, upper1), u23 = _mm_unpacklo_epi32(upper2, upper3);
    const __m128i l01 = _mm_unpacklo_epi32(lower0, lower1), l23 = _mm_unpacklo_epi32(lower2, lower3);
    const __m128i c00 = _mm_unpacklo_epi64(u01, u23), c10 = _mm_unpackhi_epi64(u01, u23);
    const __m128i c01 = _mm_unpacklo_epi64(l01, l23), c11 = _mm_unpackhi_epi64(l01, l23);

    // Weights per 16-bit channel lane: pixels 0 and 1 in the low half, 2 and 3 in the high one.
    const __m128i fx = _mm_and_si128(u, k255), fy = _mm_and_si128(v, k255);
    const __m128i fx2 = _mm_unpacklo_epi16(_mm_packs_epi32(fx, fx), _mm_packs_epi32(fx, fx));
    const __m128i fy2 = _mm_unpacklo_epi16(_mm_packs_epi32(fy, fy), _mm_packs_epi32(fy, fy));
    const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256), kRound = _mm_set1_epi32(32768);

    auto two = [&](__m128i a, __m128i b, __m128i c, __m128i d, __m128i wx1, __m128i wy1) {
        const __m128i wx0 = _mm_sub_epi16(k256, wx1), wy0 = _mm_sub_epi16(k256, wy1);
        // Row sums reach at most 255 * 256 and stay exact in 16 bits.
        const __m128i top = _mm_add_epi16(_mm_mullo_epi16(a, wx0), _mm_mullo_epi16(b, wx1));
        const __m128i bot = _mm_add_epi16(_mm_mullo_epi16(c, wx0), _mm_mullo_epi16(d, wx1));
        const __m128i pl = _mm_mullo_epi16(top, wy0), ph = _mm_mulhi_epu16(top, wy0);
        const __m128i ql = _mm_mullo_epi16(bot, wy1), qh = _mm_mulhi_epu16(bot, wy1);
        const __m128i s0 = _mm_add_epi32(_mm_unpacklo_epi16(pl, ph), _mm_unpacklo_epi16(ql, qh));
        const __m128i s1 = _mm_add_epi32(_mm_unpackhi_epi16(pl, ph), _mm_unpackhi_epi16(ql, qh));
        return _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(s0, kRound), 16),
                               _mm_srli_epi32(_mm_add_epi32(s1, kRound), 16));
    };
    const __m128i lo = two(_mm_unpacklo_epi8(c00, zero), _mm_unpacklo_epi8(c10, zero), _mm_unpacklo_epi8(c01, zero),
                           _mm_unpacklo_epi8(c11, zero), _mm_unpacklo_epi32(fx2, fx2), _mm_unpacklo_epi32(fy2, fy2));
    const __m128i hi = two(_mm_unpackhi_epi8(c00, zero), _mm_unpackhi_epi8(c10, zero), _mm_unpackhi_epi8(c01, zero),
                           _mm_unpackhi_epi8(c11, zero), _mm_unpackhi_epi32(fx2, fx2), _mm_unpackhi_epi32(fy2, fy2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    return true;
}

}  // namespace platform::gfx
