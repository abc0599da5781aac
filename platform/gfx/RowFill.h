// Filling a row of 32-bit values (colours or depths) sixteen at a time: the compiler leaves a
// plain fill of 32-bit values as a loop of single stores.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace platform::gfx {

// `n` copies of `value` from `row` on.
inline void FillRow32(uint32_t* row, int32_t n, uint32_t value) {
    const __m128i v = _mm_set1_epi32(int32_t(value));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 4), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 8), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 12), v);
    }
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), v);
    for (; i < n; ++i) row[i] = value;
}

}  // namespace platform::gfx
