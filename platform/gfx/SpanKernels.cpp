/*
 * Combines runs of 32-bit texels with a multiplier, mask and constant, then replaces or blends the
 * target pixels in SIMD registers. Bytes are widened to 16 bits, multiplied, divided by 255 with
 * rounding and packed back, so the SSE2, AVX2 and AVX-512 paths agree pixel for pixel. The row and
 * rows kernels stop at a whole register and return the count done, leaving the rest of the row to
 * the caller. The source-over functions return nothing and take texels unchanged. The Best
 * functions pick a kernel from the processor's features, which must be checked before calling an
 * AVX kernel directly.
 */
#include "platform/gfx/SpanKernels.h"

#include <immintrin.h>

namespace platform::gfx {

// Works on four pixels per step and leaves up to three at the end of the row untouched. Loads and
// stores are unaligned, so neither pointer needs 16-byte alignment. With n below 4 nothing is read
// or written and the result is 0.
int32_t RowKernelSse2(const uint32_t* src, uint32_t* dst, int32_t n, const RowKernelArgs& a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k128 = _mm_set1_epi16(128), k257 = _mm_set1_epi16(257), k255 = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    // The four multiplier bytes as 16-bit values, repeated for two pixels, to line up with half a
    // register of unpacked texels.
    const __m128i mul16 = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(a.mul)), zero);
    const __m128i texMask = _mm_set1_epi32(int32_t(a.texMask));
    // Bits that texMask takes from the texel are cleared here, so the later OR cannot mix a
    // constant into a texel channel.
    const __m128i constant = _mm_set1_epi32(int32_t(a.constant & ~a.texMask));
    const __m128i force = _mm_set1_epi32(int32_t(a.force));
    // Multiplying by 255 and dividing by 255 returns the same byte, and a full mask leaves no room
    // for the constant, so the combine step can be skipped without changing a pixel.
    const bool identity = a.mul == 0xFFFFFFFFu && a.texMask == 0xFFFFFFFFu;
    // Rounded x / 255 for x up to 65025: (x + 128) * 257 >> 16. For x = 38300 that is 38428 * 257
    // >> 16 = 150, and for 65025 it is 255. The largest sum, 65153, still fits an unsigned 16-bit
    // lane.
    auto div255 = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, k128), k257); };
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (!identity) {
            // Interleaving with zero turns each byte into a 16-bit value. The largest product, 255
            // * 255 = 65025, fits, so the low half of the multiplication is the whole result.
            const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mul16));
            const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mul16));
            // Quotients are at most 255, so packing never saturates. The mask then keeps the texel
            // channels and the OR fills in the others.
            s = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), texMask), constant);
        }
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        if (!a.blend) {
            _mm_storeu_si128(d, _mm_or_si128(s, force));
            continue;
        }
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        // With all four alphas at 255 the blend would give s * 255 / 255 = s, so the target need
        // not be read. The movemask has one bit per byte, hence 0xFFFF for sixteen bytes.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(d, _mm_or_si128(s, force));
            continue;
        }
        // With all four alphas at 0 the blend would return the target unchanged. A store is needed
        // only when force has bits to set in it.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
            if (a.force) _mm_storeu_si128(d, _mm_or_si128(_mm_loadu_si128(d), force));
            continue;
        }
        // The forced bits go into the target before blending, so the blend sees the pixel as it
        // would have been stored with them.
        const __m128i t = _mm_or_si128(_mm_loadu_si128(d), force);
        const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        const __m128i dlo = _mm_unpacklo_epi8(t, zero), dhi = _mm_unpackhi_epi8(t, zero);
        // Selector 0xFF copies word 3 of each group of four, which is the alpha in the top byte of
        // the pixel, over the whole group. Alpha itself is therefore blended by the same formula
        // as colour.
        const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
        const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
        // The two weights add up to 255, so the sum stays within 65025. For source 200, alpha 128
        // and target 100: 200 * 128 + 100 * 127 = 38300, which gives 150.
        const __m128i rlo =
            div255(_mm_add_epi16(_mm_mullo_epi16(slo, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(k255, alo))));
        const __m128i rhi =
            div255(_mm_add_epi16(_mm_mullo_epi16(shi, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(k255, ahi))));
        // Force is applied again because blending can clear bits: with the target alpha forced to
        // 255, a source alpha of 128 blends to 191 before this OR.
        _mm_storeu_si128(d, _mm_or_si128(_mm_packus_epi16(rlo, rhi), force));
    }
    return i;
}

namespace {

// The AVX2 kernel's constants, set once for any number of rows.
struct Avx2Row {
    // The flags are worked out once with the vectors, so a run over several rows tests plain
    // booleans and derives nothing again. InitAvx2Row must fill the whole struct before Avx2RowRun
    // reads it.
    __m256i zero, k128, k257, k255, alphaMask, mul16, texMask, constant, force;
    bool identity, blend, forced;
};

// Derives the same values as the head of RowKernelSse2, in registers twice as wide. Any change to
// the combine rules has to be made in both places and in RowKernelAvx512, or the kernels stop
// agreeing.
__attribute__((target("avx2"))) inline void InitAvx2Row(const RowKernelArgs& a, Avx2Row* k) {
    k->zero = _mm256_setzero_si256();
    k->k128 = _mm256_set1_epi16(128);
    k->k257 = _mm256_set1_epi16(257);
    k->k255 = _mm256_set1_epi16(255);
    k->alphaMask = _mm256_set1_epi32(int32_t(0xFF000000u));
    k->mul16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(a.mul)), k->zero);
    k->texMask = _mm256_set1_epi32(int32_t(a.texMask));
    k->constant = _mm256_set1_epi32(int32_t(a.constant & ~a.texMask));
    k->force = _mm256_set1_epi32(int32_t(a.force));
    k->identity = a.mul == 0xFFFFFFFFu && a.texMask == 0xFFFFFFFFu;
    k->blend = a.blend;
    k->forced = a.force != 0;
}

// The loop shared by the single-row, multi-row and block entry points. It is forced inline, so
// each caller must itself be compiled for AVX2. It returns the pixels done, n rounded down to a
// multiple of 8, for n of zero or more.
__attribute__((target("avx2"), always_inline)) inline int32_t Avx2RowRun(const Avx2Row& k, const uint32_t* src,
                                                                         uint32_t* dst, int32_t n) {
    const __m256i zero = k.zero, k128 = k.k128, k257 = k.k257, k255 = k.k255, alphaMask = k.alphaMask;
    const __m256i force = k.force;
// A macro expands inside the function and so gets its AVX2 target, which a lambda's body need not
// inherit. It relies on locals named k128 and k257 being in scope.
#define QX_DIV255_256(x) _mm256_mulhi_epu16(_mm256_add_epi16((x), k128), k257)
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (!k.identity) {
            // The 256-bit unpack and pack work within each 128-bit half, so lo holds pixels 0, 1,
            // 4, 5 and hi holds 2, 3, 6, 7. Packing the two in this order brings the pixels back
            // into sequence.
            const __m256i lo = QX_DIV255_256(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), k.mul16));
            const __m256i hi = QX_DIV255_256(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), k.mul16));
            s = _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), k.texMask), k.constant);
        }
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        if (!k.blend) {
            _mm256_storeu_si256(d, _mm256_or_si256(s, force));
            continue;
        }
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        // Thirty-two bytes give thirty-two mask bits, so all set reads as -1 in the signed int
        // result.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(d, _mm256_or_si256(s, force));
            continue;
        }
        // One pixel that is not clear sends all eight through the blend, where the clear ones
        // still come out as the target.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) {
            if (k.forced) _mm256_storeu_si256(d, _mm256_or_si256(_mm256_loadu_si256(d), force));
            continue;
        }
        const __m256i t = _mm256_or_si256(_mm256_loadu_si256(d), force);
        const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        const __m256i dlo = _mm256_unpacklo_epi8(t, zero), dhi = _mm256_unpackhi_epi8(t, zero);
        // The word shuffles also stay within 128-bit halves, so each alpha spreads over its own
        // pixel in all four groups.
        const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xFF), 0xFF);
        const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xFF), 0xFF);
        const __m256i rlo = QX_DIV255_256(
            _mm256_add_epi16(_mm256_mullo_epi16(slo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k255, alo))));
        const __m256i rhi = QX_DIV255_256(
            _mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k255, ahi))));
        _mm256_storeu_si256(d, _mm256_or_si256(_mm256_packus_epi16(rlo, rhi), force));
    }
#undef QX_DIV255_256
    return i;
}

}  // namespace

__attribute__((target("avx2"))) int32_t RowKernelAvx2(const uint32_t* src, uint32_t* dst, int32_t n,
                                                      const RowKernelArgs& a) {
    Avx2Row k;
    InitAvx2Row(a, &k);
    return Avx2RowRun(k, src, dst, n);
}

// Sixteen pixels a register, with the AVX2 kernel's arithmetic lane for lane (its clear and
// opaque tests over sixteen pixels give the same values), the last eight by the AVX2 kernel.
__attribute__((target("avx512bw,avx512vl,avx2"))) int32_t RowKernelAvx512(const uint32_t* src, uint32_t* dst,
                                                                         int32_t n, const RowKernelArgs& a) {
    const __m512i zero = _mm512_setzero_si512(), k128 = _mm512_set1_epi16(128), k257 = _mm512_set1_epi16(257);
    const __m512i k255 = _mm512_set1_epi16(255), alphaMask = _mm512_set1_epi32(int32_t(0xFF000000u));
    // The unpack repeats the multiplier in all four 128-bit lanes, matching the layout of the
    // unpacked texels.
    const __m512i mul16 = _mm512_unpacklo_epi8(_mm512_set1_epi32(int32_t(a.mul)), zero);
    const __m512i texMask = _mm512_set1_epi32(int32_t(a.texMask));
    const __m512i constant = _mm512_set1_epi32(int32_t(a.constant & ~a.texMask));
    const __m512i force = _mm512_set1_epi32(int32_t(a.force));
    const bool identity = a.mul == 0xFFFFFFFFu && a.texMask == 0xFFFFFFFFu;
#define QX_DIV255_512(x) _mm512_mulhi_epu16(_mm512_add_epi16((x), k128), k257)
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i s = _mm512_loadu_si512(src + i);
        if (!identity) {
            const __m512i lo = QX_DIV255_512(_mm512_mullo_epi16(_mm512_unpacklo_epi8(s, zero), mul16));
            const __m512i hi = QX_DIV255_512(_mm512_mullo_epi16(_mm512_unpackhi_epi8(s, zero), mul16));
            s = _mm512_or_si512(_mm512_and_si512(_mm512_packus_epi16(lo, hi), texMask), constant);
        }
        uint32_t* d = dst + i;
        if (!a.blend) {
            _mm512_storeu_si512(d, _mm512_or_si512(s, force));
            continue;
        }
        const __m512i alpha = _mm512_and_si512(s, alphaMask);
        // AVX-512 compares give one bit per pixel, not per byte, so 0xFFFF here stands for all
        // sixteen pixels.
        if (_mm512_cmpeq_epi32_mask(alpha, alphaMask) == 0xFFFF) {
            _mm512_storeu_si512(d, _mm512_or_si512(s, force));
            continue;
        }
        if (_mm512_cmpeq_epi32_mask(alpha, zero) == 0xFFFF) {
            if (a.force) _mm512_storeu_si512(d, _mm512_or_si512(_mm512_loadu_si512(d), force));
            continue;
        }
        const __m512i t = _mm512_or_si512(_mm512_loadu_si512(d), force);
        const __m512i slo = _mm512_unpacklo_epi8(s, zero), shi = _mm512_unpackhi_epi8(s, zero);
        const __m512i dlo = _mm512_unpacklo_epi8(t, zero), dhi = _mm512_unpackhi_epi8(t, zero);
        const __m512i alo = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(slo, 0xFF), 0xFF);
        const __m512i ahi = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(shi, 0xFF), 0xFF);
        const __m512i rlo =
            QX_DIV255_512(_mm512_add_epi16(_mm512_mullo_epi16(slo, alo), _mm512_mullo_epi16(dlo, _mm512_sub_epi16(k255, alo))));
        const __m512i rhi =
            QX_DIV255_512(_mm512_add_epi16(_mm512_mullo_epi16(shi, ahi), _mm512_mullo_epi16(dhi, _mm512_sub_epi16(k255, ahi))));
        _mm512_storeu_si512(d, _mm512_or_si512(_mm512_packus_epi16(rlo, rhi), force));
    }
#undef QX_DIV255_512
    // Fewer than sixteen pixels are left, so one step of eight is enough. For n = 29 the loop does
    // 16, this call makes it 24, and the last 5 are left to the caller.
    if (n - i >= 8) i += RowKernelAvx2(src + i, dst + i, 8, a);
    return i;
}

__attribute__((target("avx2"))) int32_t RowsKernelAvx2(const uint32_t* const* src, uint32_t* const* dst,
                                                       int32_t rows, int32_t n, const RowKernelArgs& a) {
    Avx2Row k;
    InitAvx2Row(a, &k);
    int32_t done = 0;
    // All rows share n, so the count from the last row holds for each of them.
    for (int32_t r = 0; r < rows; ++r) done = Avx2RowRun(k, src[r], dst[r], n);
    // With no rows there is no count from the loop, so the one a row would have given is worked
    // out from n.
    return rows > 0 ? done : n & ~7;
}

__attribute__((target("avx2"))) void SourceOverBlockAvx2(const uint32_t* src, uint32_t srcPitch,
                                                         const int32_t* texelRow, uint8_t* dst, size_t dstPitch,
                                                         int32_t rows, int32_t n, uint32_t forced) {
    // The defaults mean no multiplier, a full mask and blending on, so the run takes the identity
    // path and skips the combine step.
    RowKernelArgs a;
    a.force = forced;
    Avx2Row k;
    InitAvx2Row(a, &k);
    // srcPitch counts texels because src is a uint32_t pointer, while dstPitch counts bytes. The
    // row index is widened first, so the product is not cut to 32 bits. The count returned by the
    // run is dropped, so pixels past a multiple of 8 would stay undrawn.
    for (int32_t r = 0; r < rows; ++r, dst += dstPitch)
        Avx2RowRun(k, src + size_t(texelRow[r]) * srcPitch, reinterpret_cast<uint32_t*>(dst), n);
}

namespace {

// Source over of eight texels `s` onto eight pixels `d`, `force` OR-ed into the target first
// and into the result: the blend's arithmetic without the tests for clear or opaque runs (they
// give the same values).
__attribute__((target("avx2"), always_inline)) inline __m256i SourceOverEight(__m256i s, __m256i d, __m256i force) {
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
    const __m256i k255 = _mm256_set1_epi16(255);
    // The alpha byte of each pixel into all four 16-bit lanes of its half.
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                            7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i t = _mm256_or_si256(d, force);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(t, zero), dhi = _mm256_unpackhi_epi8(t, zero);
    // One byte shuffle does the work of the two word shuffles in Avx2RowRun: bytes 6 and 7 are the
    // alpha word of a half's first pixel, 14 and 15 that of its second.
    const __m256i alo = _mm256_shuffle_epi8(slo, spread), ahi = _mm256_shuffle_epi8(shi, spread);
    const __m256i rlo = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(slo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(k255, alo))), k128),
        k257);
    const __m256i rhi = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(k255, ahi))), k128),
        k257);
    return _mm256_or_si256(_mm256_packus_epi16(rlo, rhi), force);
}

}  // namespace

__attribute__((target("avx2"))) void SourceOverEightAvx2(const uint32_t* src, uint32_t srcPitch,
                                                         const int32_t* texelRow, int32_t rowStride, uint8_t* dst,
                                                         size_t dstPitch, int32_t rows, uint32_t forced) {
    const __m256i force = _mm256_set1_epi32(int32_t(forced));
    for (int32_t r = 0; r < rows; ++r, dst += dstPitch) {
        // Eight texels are loaded whatever the caller's width, so each source row needs eight
        // readable texels from its start. A rowStride above 1 steps over entries of texelRow
        // between rows.
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + size_t(texelRow[r * rowStride]) * srcPitch));
        __m256i* d = reinterpret_cast<__m256i*>(dst);
        _mm256_storeu_si256(d, SourceOverEight(s, _mm256_loadu_si256(d), force));
    }
}

__attribute__((target("avx2"))) void SourceOverRowsAvx2(const uint32_t* const* src, uint32_t* const* dst, int32_t rows,
                                                        int32_t n, uint32_t forced) {
    const __m256i force = _mm256_set1_epi32(int32_t(forced));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // A lane is selected while its index is below n & 7. For n = 13 that is 5, so lanes 0 to 4 are
    // set and the tail starts at pixel 8.
    const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n & 7), lane);  // the last n % 8 pixels of a row
    const int32_t whole = n & ~7;
    for (int32_t r = 0; r < rows; ++r) {
        const uint32_t* s = src[r];
        uint32_t* d = dst[r];
        for (int32_t i = 0; i < whole; i += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(d + i);
            _mm256_storeu_si256(at, SourceOverEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)),
                                                    _mm256_loadu_si256(at), force));
        }
        if (whole < n) {
            int* at = reinterpret_cast<int*>(d + whole);
            // Lanes outside the mask load as zero and are skipped by the masked store, so whatever
            // the blend computes for them never reaches memory.
            const __m256i texels = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + whole), tail);
            _mm256_maskstore_epi32(at, tail, SourceOverEight(texels, _mm256_maskload_epi32(at, tail), force));
        }
    }
}

int32_t RowsKernelSse2(const uint32_t* const* src, uint32_t* const* dst, int32_t rows, int32_t n,
                       const RowKernelArgs& a) {
    // This starting value is the answer when rows is zero.
    int32_t done = n & ~3;
    for (int32_t r = 0; r < rows; ++r) done = RowKernelSse2(src[r], dst[r], n, a);
    return done;
}

RowKernel BestRowKernel() {
    // The feature data must be filled in before it is queried if this runs ahead of the runtime's
    // constructors. Repeating the call does no harm.
    __builtin_cpu_init();
    // Both features are required because RowKernelAvx512 is compiled for both.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) return &RowKernelAvx512;
    return __builtin_cpu_supports("avx2") ? &RowKernelAvx2 : &RowKernelSse2;
}

// The widest choice here is AVX2, so on an AVX-512 processor this kernel and the one from
// BestRowKernel differ in width but agree on the pixels.
RowsKernel BestRowsKernel() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &RowsKernelAvx2 : &RowsKernelSse2;
}

}  // namespace platform::gfx
