// The vector row kernels (and the eight-pixel source-over block) against the scalar combiner
// and blender, on every alpha.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/ColorMath.h"
#include "platform/gfx/OutputMerger.h"
#include "platform/gfx/SpanKernels.h"

namespace platform::gfx {
namespace {

uint32_t Reference(uint32_t t, uint32_t dst, const RowKernelArgs& a) {
    const uint32_t prod = Pack(Mul255(ChA(t), ChA(a.mul)), Mul255(ChR(t), ChR(a.mul)), Mul255(ChG(t), ChG(a.mul)),
                               Mul255(ChB(t), ChB(a.mul)));
    const uint32_t src = (prod & a.texMask) | (a.constant & ~a.texMask);
    MergerState m;
    m.blend = a.blend;
    m.srcBlend = Blend::SrcAlpha;
    m.destBlend = Blend::InvSrcAlpha;
    m.targetHasAlpha = a.force == 0;
    return BlendPixel(m, src, dst);
}

TEST(SpanKernelsTest, VectorKernelsMatchScalar) {
    const int32_t n = 1030;  // every source alpha, some groups all opaque or all clear
    std::vector<uint32_t> src(n), dst(n);
    uint32_t seed = 5;
    for (int32_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t alpha = i < 512 ? uint32_t(i / 2) : (i < 768 ? 255u : (i < 800 ? 0u : seed >> 24));
        src[i] = (alpha << 24) | (seed & 0xFFFFFF);
        dst[i] = seed * 2654435761u;
    }
    struct Case {
        uint32_t mul, texMask, constant;
        bool blend;
        uint32_t force;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, true, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, true, 0xFF000000u},
        {0x80FF8040u, 0xFFFFFFFFu, 0, true, 0},
        {0x00C08040u, 0x00FFFFFFu, 0x7F000000u, true, 0xFF000000u},
        {0xFF000000u, 0xFF000000u, 0x00123456u, false, 0},
    };
    std::vector<RowKernel> kernels = {&RowKernelSse2};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) kernels.push_back(&RowKernelAvx2);
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")) kernels.push_back(&RowKernelAvx512);
    for (const Case& c : cases) {
        RowKernelArgs a;
        a.mul = c.mul;
        a.texMask = c.texMask;
        a.constant = c.constant;
        a.blend = c.blend;
        a.force = c.force;
        std::vector<uint32_t> want(n);
        for (int32_t i = 0; i < n; ++i) want[i] = Reference(src[i], dst[i], a) | c.force;
        // Two lengths: the sixteen-pixel kernel ends with eight after its sixteens in the second.
        for (RowKernel k : kernels)
            for (const int32_t len : {n, n - 8}) {
                std::vector<uint32_t> got = dst;
                const int32_t done = k(src.data(), got.data(), len, a);
                EXPECT_EQ(done, len - len % (k == &RowKernelSse2 ? 4 : 8));
                for (int32_t i = 0; i < done; ++i)
                    ASSERT_EQ(got[i], want[i]) << "pixel " << i << " mul " << std::hex << c.mul;
                for (int32_t i = done; i < n; ++i) EXPECT_EQ(got[i], dst[i]);  // the rest untouched
            }
        // Source over of texels as they are: the eight-pixel block, the rows as texel rows in
        // reverse order, each row index read at a stride of three.
        const bool plain = c.mul == 0xFFFFFFFFu && c.texMask == 0xFFFFFFFFu && c.blend;
        if (plain && __builtin_cpu_supports("avx2")) {
            const int32_t rows = n / 8;
            std::vector<int32_t> texelRow(3 * size_t(rows));
            for (int32_t r = 0; r < rows; ++r) texelRow[3 * r] = rows - 1 - r;
            std::vector<uint32_t> got = dst;
            SourceOverEightAvx2(src.data(), 8, texelRow.data(), 3, reinterpret_cast<uint8_t*>(got.data()), 32, rows,
                                c.force);
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t x = 0; x < 8; ++x)
                    ASSERT_EQ(got[8 * r + x], Reference(src[8 * (rows - 1 - r) + x], dst[8 * r + x], a) | c.force)
                        << "eight-pixel block, row " << r << " pixel " << x << " force " << std::hex << c.force;
            for (int32_t i = 8 * rows; i < n; ++i) EXPECT_EQ(got[i], dst[i]);
        }
    }
}

}  // namespace
}  // namespace platform::gfx
