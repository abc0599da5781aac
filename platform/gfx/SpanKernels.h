// Row kernels of the 2D fast path: a run of texels, combined with a per-channel multiplier
// and blended (source alpha / inverse source alpha, or replaced) into a 32-bit target row.
// The SSE2, AVX2 and AVX-512 kernels give exactly the pixels of the scalar combiner and blender.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx {

struct RowKernelArgs {
    uint32_t mul = 0xFFFFFFFFu;  // texel multiplier per channel (0xFF = keep)
    uint32_t texMask = 0xFFFFFFFFu;  // channels taken from texel x multiplier
    uint32_t constant = 0;           // channels not taken from the texel
    bool blend = true;               // source-over; otherwise replace
    uint32_t force = 0;              // OR-ed into every stored pixel (0xFF000000 for X8R8G8B8)
};

// Processes the largest multiple of the kernel width of `n` pixels; answers how many it did.
int32_t RowKernelSse2(const uint32_t* src, uint32_t* dst, int32_t n, const RowKernelArgs& a);
int32_t RowKernelAvx2(const uint32_t* src, uint32_t* dst, int32_t n, const RowKernelArgs& a);
// Sixteen at a time, then eight: a multiple of eight (only for processors with AVX-512 BW and VL).
int32_t RowKernelAvx512(const uint32_t* src, uint32_t* dst, int32_t n, const RowKernelArgs& a);

// The kernel for this processor (chosen once per call site).
using RowKernel = int32_t (*)(const uint32_t*, uint32_t*, int32_t, const RowKernelArgs&);
RowKernel BestRowKernel();

// The same over `rows` rows of `n` pixels (src[r] onto dst[r]), the constants set once: answers
// how many pixels of each row it did (the same number for every row).
int32_t RowsKernelSse2(const uint32_t* const* src, uint32_t* const* dst, int32_t rows, int32_t n,
                       const RowKernelArgs& a);
int32_t RowsKernelAvx2(const uint32_t* const* src, uint32_t* const* dst, int32_t rows, int32_t n,
                       const RowKernelArgs& a);
// Source over (texels as they are) of `rows` rows of `n` texels, n a multiple of 8, onto a
// target: row r's texels at src + texelRow[r] * srcPitch, its pixels at dst + r * dstPitch
// bytes; `force` OR-ed into every stored pixel. The pixels of the AVX2 row kernel, its constants
// set once for the block (only for processors with AVX2).
void SourceOverBlockAvx2(const uint32_t* src, uint32_t srcPitch, const int32_t* texelRow, uint8_t* dst,
                         size_t dstPitch, int32_t rows, int32_t n, uint32_t force);
// The same for rows of exactly eight pixels, each row's texel row at texelRow[r * rowStride]:
// every row through the blend's arithmetic without the tests for clear or opaque runs (they
// give the same values), the eight texels of a row in one register.
void SourceOverEightAvx2(const uint32_t* src, uint32_t srcPitch, const int32_t* texelRow, int32_t rowStride,
                         uint8_t* dst, size_t dstPitch, int32_t rows, uint32_t force);
// The same arithmetic over `rows` rows of any `n` texels (src[r] onto dst[r]): eight at a time,
// the last n % 8 of a row in one masked register (nothing read or written past n).
void SourceOverRowsAvx2(const uint32_t* const* src, uint32_t* const* dst, int32_t rows, int32_t n, uint32_t force);
using RowsKernel = int32_t (*)(const uint32_t* const*, uint32_t* const*, int32_t, int32_t, const RowKernelArgs&);
RowsKernel BestRowsKernel();

}  // namespace platform::gfx
