// Filtered drawing where texels do not land on pixels (magnified, shrunk, rotated quads): the
// vector span routine gives exactly the pixels of the per-pixel routine, and the vector
// bilinear rows exactly the texels of the one-pixel sampler.
#include <gtest/gtest.h>

#include <cmath>

#include "GfxTestSupport.h"
#include "platform/gfx/BilinearRow.h"
#include "platform/gfx/Sampler.h"

namespace gfxtest {
namespace {

TEST(FilteredSpanTest, VectorBilinearRowsMatchTheSampler) {
    // Rows of coordinates mostly inside the texture, some past every edge; every weight extreme
    // (fractions 0, 128, 255) and every texel value extreme occur.
    const uint32_t w = 11, h = 7, pitch = 13;
    std::vector<uint32_t> texels = Noise(pitch * h, 5);
    texels[0] = 0xFFFFFFFFu;
    texels[1] = 0x00000000u;
    texels[pitch] = 0xFF00FF00u;
    texels[pitch + 1] = 0x00FF00FFu;
    const TexelView view{texels.data(), w, h, pitch};
    std::vector<std::pair<const char*, FilterRow>> routines = {{"SSE2", &FilterRowSse2}};
    if (__builtin_cpu_supports("avx2")) routines.push_back({"AVX2", &FilterRowAvx2});
    const uint32_t modes[] = {TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp,
                              TextureAddress::Border, TextureAddress::MirrorOnce};
    for (const auto& [name, routine] : routines)
        for (uint32_t mode : modes) {
            SamplerState s;
            s.linear = true;
            s.addressU = s.addressV = mode;
            s.border = 0x80FF00FFu;
            uint32_t seed = 77 + mode;
            for (int round = 0; round < 300; ++round) {
                const int32_t n = 1 + int32_t(NextRandom(seed) % 64);
                // Two texels past every edge, or all taps inside, or first taps on the last
                // row or column (the second tap then needs addressing).
                const int kind = round % 3;
                auto coord = [&](uint32_t size) {
                    const int32_t fracs[] = {0, 128, 255, int32_t(NextRandom(seed) >> 24)};
                    const int32_t frac = fracs[NextRandom(seed) % 4];
                    if (kind == 0) return int32_t(NextRandom(seed) % (size + 4)) * 256 - 512 + frac;
                    const uint32_t lastFirstTap = kind == 1 ? size - 1 : size;
                    return 128 + int32_t(NextRandom(seed) % (lastFirstTap * 256));
                };
                alignas(32) int32_t fu[64], fv[64];
                for (int32_t j = 0; j < 64; ++j) {
                    fu[j] = coord(w);
                    fv[j] = coord(h);
                }
                alignas(32) uint32_t out[64];
                routine(view, s, fu, fv, n, out);
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_EQ(out[j], SampleFixed(view, s, fu[j], fv[j]))
                        << name << " address " << mode << " at " << fu[j] << "," << fv[j];
            }
        }
    // Too small for two taps: the sampler's addressing alone.
    const TexelView thin{texels.data(), 1, h, pitch};
    SamplerState s;
    s.linear = true;
    alignas(32) int32_t fu[8] = {128, 0, 255, 64, 128, 128, 128, 128}, fv[8] = {384, 300, 500, 200, 384, 384, 384, 384};
    alignas(32) uint32_t out[8];
    for (const auto& [name, routine] : routines) {
        routine(thin, s, fu, fv, 8, out);
        for (int j = 0; j < 8; ++j) EXPECT_EQ(out[j], SampleFixed(thin, s, fu[j], fv[j])) << name;
    }
}

// Rows of one v (axis-aligned spans): the column-blend routine gives the sampler's texels, for
// runs up and down the texture, magnified and shrunk, with ends past either edge, rows whose taps
// leave the top or bottom (a scaled sprite's edge rows), in every addressing mode, and extreme
// texel values (blends of 32768 and more take the sign correction).
TEST(FilteredSpanTest, ConstantVRowsMatchTheSampler) {
    const uint32_t w = 301, h = 5, pitch = 307;
    std::vector<uint32_t> texels = Noise(pitch * h, 11);
    for (uint32_t i = 0; i < pitch * h; i += 7) texels[i] = 0xFFFFFFFFu;
    for (uint32_t i = 3; i < pitch * h; i += 11) texels[i] = 0xFF80FF7Fu;
    const TexelView view{texels.data(), w, h, pitch};
    uint32_t seed = 2024;
    int served = 0;
    for (uint32_t mode : {TextureAddress::Wrap, TextureAddress::Clamp, TextureAddress::Border, TextureAddress::Mirror,
                          TextureAddress::MirrorOnce}) {
        SamplerState s;
        s.linear = true;
        s.addressU = s.addressV = mode;
        s.border = 0x80FF00FFu;
        for (int round = 0; round < 400; ++round) {
            const int32_t n = 1 + int32_t(NextRandom(seed) % 200);
            const int32_t start = int32_t(NextRandom(seed) % ((w + 4) * 256)) - 512;
            const int32_t step = int32_t(NextRandom(seed) % 700) - 350;  // texel units x 256 per pixel
            const int32_t fv = int32_t(NextRandom(seed) % ((h + 2) * 256)) - 256;
            alignas(32) int32_t fu[200];
            for (int32_t j = 0; j < n; ++j) fu[j] = start + step * j;
            alignas(32) uint32_t out[200];
            if (!FilterRowConstantV(view, s, fu, fv, n, out)) continue;
            ++served;
            for (int32_t j = 0; j < n; ++j)
                ASSERT_EQ(out[j], SampleFixed(view, s, fu[j], fv))
                    << "address " << mode << " pixel " << j << " of " << n << " at " << fu[j] << "," << fv;
            // The columns worked out once and used for rows all down the texture and past it.
            ConstantVColumns plan;
            PlanConstantVColumns(view, s, fu, n, &plan);
            ASSERT_TRUE(plan.ok);
            for (int32_t rowV : {fv, -300, -100, 128, 300, int32_t(h) * 256 - 100, int32_t(h) * 256 + 200}) {
                ASSERT_TRUE(FilterRowConstantV(view, s, plan, fu, rowV, n, out));
                for (int32_t j = 0; j < n; ++j)
                    ASSERT_EQ(out[j], SampleFixed(view, s, fu[j], rowV)) << "planned, address " << mode << " pixel "
                                                                         << j << " of " << n << " at " << fu[j]
                                                                         << "," << rowV;
            }
        }
    }
    EXPECT_GT(served, 1000);
    // A plan serves only the view width and addressing it was made for.
    {
        alignas(32) int32_t fu[8] = {-300, -100, 100, 300, 500, 700, 900, 1100};
        alignas(32) uint32_t out[8];
        SamplerState s;
        s.linear = true;
        ConstantVColumns plan;
        PlanConstantVColumns(view, s, fu, 8, &plan);
        ASSERT_TRUE(plan.ok);
        const TexelView narrower{texels.data(), w - 1, h, pitch};
        EXPECT_FALSE(FilterRowConstantV(narrower, s, plan, fu, 384, 8, out));
        s.addressU = TextureAddress::Mirror;
        EXPECT_FALSE(FilterRowConstantV(view, s, plan, fu, 384, 8, out));
    }
    // A run wider than the column blends hold is left to the caller.
    alignas(32) int32_t fu[8] = {0, 300 * 256, 0, 0, 0, 0, 0, 0};
    alignas(32) uint32_t out[8];
    SamplerState s;
    s.linear = true;
    EXPECT_FALSE(FilterRowConstantV(view, s, fu, 384, 2, out));
    ConstantVColumns plan;
    PlanConstantVColumns(view, s, fu, 2, &plan);
    EXPECT_FALSE(plan.ok);
    EXPECT_FALSE(FilterRowConstantV(view, s, plan, fu, 384, 2, out));
}

struct PictureQuad {
    const char* name;
    float x[4], y[4];  // strip order: top-left, top-right, bottom-left, bottom-right of the picture
    float u0, v0, u1, v1;
    int32_t width = 71;  // the target's
};

PictureQuad Rotated(const char* name, float cx, float cy, float w, float h, float angle, float u0, float v0, float u1,
             float v1) {
    PictureQuad q{name, {}, {}, u0, v0, u1, v1};
    const float px[4] = {-w / 2, w / 2, -w / 2, w / 2}, py[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        q.x[i] = cx + px[i] * std::cos(angle) - py[i] * std::sin(angle);
        q.y[i] = cy + px[i] * std::sin(angle) + py[i] * std::cos(angle);
    }
    return q;
}

std::vector<uint32_t> Render(const PictureQuad& q, uint32_t address, bool linear, Color diffuse, bool fast) {
    auto dev = MakeDevice(uint32_t(q.width), 53);
    SetFastPaths(dev.get(), fast);
    const auto bg = Noise(53, 3);
    for (int y = 0; y < 53; ++y) {
        const Rect r{0, y, q.width, y + 1};
        dev->Clear(1, &r, ClearFlags::Target, bg[y], 1.0f, 0);
    }
    auto tex = MakeTexture(dev.get(), 23, 17, Noise(23 * 17, 11));
    Set2DStates(dev.get());
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetTexture(0, tex.get());
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    dev->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    const uint32_t filter = linear ? TextureFilter::Linear : TextureFilter::Point;
    dev->SetTextureStageState(0, TextureStageState::MinFilter, filter);
    dev->SetTextureStageState(0, TextureStageState::MagFilter, filter);
    dev->SetTextureStageState(0, TextureStageState::AddressU, address);
    dev->SetTextureStageState(0, TextureStageState::AddressV, address);
    dev->SetTextureStageState(0, TextureStageState::BorderColor, 0x80FF00FFu);
    const float us[4] = {q.u0, q.u1, q.u0, q.u1}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
    VertexRhwDiffuseTex1 v[4];
    for (int i = 0; i < 4; ++i) v[i] = {q.x[i], q.y[i], 0, 1, diffuse, us[i], vs[i]};
    dev->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
    EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(v[0])), kOk);
    dev->SetTexture(0, nullptr);
    return ReadBackBuffer(dev.get());
}

TEST(FilteredSpanTest, ScaledAndRotatedQuadsMatchTheGeneralPath) {
    const PictureQuad quads[] = {
        {"magnified 1.25", {-0.5f, 28.25f, -0.5f, 28.25f}, {-0.5f, -0.5f, 20.75f, 20.75f}, 0, 0, 1, 1},
        {"magnified 2.6, texels past every edge",
         {3.3f, 68.1f, 3.3f, 68.1f}, {1.7f, 1.7f, 51.2f, 51.2f}, -0.3f, -0.25f, 1.4f, 1.3f},
        {"shrunk 0.7", {10, 26.1f, 10, 26.1f}, {10, 10, 21.9f, 21.9f}, 0, 0, 1, 1},
        {"mirrored, magnified", {60.5f, 5.5f, 60.5f, 5.5f}, {50.5f, 50.5f, 2.5f, 2.5f}, 0.05f, 0.1f, 0.95f, 0.9f},
        {"magnified 1.6, clipped right and bottom", {40, 80, 40, 80}, {30, 30, 60, 60}, 0, 0, 1, 1},
        {"shrunk 0.9, clipped left and top", {-20, 30, -20, 30}, {-10, -10, 20, 20}, 0, 0, 1, 1},
        {"one pixel wide, magnified down", {20.5f, 21.5f, 20.5f, 21.5f}, {3, 3, 40, 40}, 0.2f, 0, 0.3f, 1},
        {"texels partly past the left edge only", {5, 45, 5, 45}, {8, 8, 30, 30}, -0.2f, 0.1f, 0.7f, 0.9f},
        Rotated("rotated 30 degrees", 35, 26, 40, 30, 0.5236f, 0, 0, 1, 1),
        Rotated("rotated -100 degrees, wrapped twice", 36, 27, 44, 36, -1.745f, -0.5f, -0.5f, 1.5f, 1.5f),
        Rotated("rotated 3 degrees, clipped", 30, 20, 90, 60, 0.0524f, -0.1f, -0.1f, 1.1f, 1.1f),
        // Rows longer than the runs a row is filtered in, each run on texel columns of its own.
        {"magnified 14, rows of three runs", {0.5f, 330.5f, 0.5f, 330.5f}, {2, 2, 50.5f, 50.5f}, 0, 0, 1, 1, 340},
        {"magnified 3.4, wrapped, rows of five runs", {-3.25f, 600.25f, -3.25f, 600.25f}, {1, 1, 40, 40}, -0.5f,
         0.1f, 7.25f, 1.2f, 600},
    };
    const uint32_t modes[] = {TextureAddress::Wrap, TextureAddress::Mirror, TextureAddress::Clamp,
                              TextureAddress::Border, TextureAddress::MirrorOnce};
    for (const PictureQuad& q : quads)
        for (uint32_t mode : modes)
            for (bool linear : {true, false})
                for (Color diffuse : {0xFFFFFFFFu, 0xC080FF40u}) {
                    const auto fast = Render(q, mode, linear, diffuse, true);
                    const auto general = Render(q, mode, linear, diffuse, false);
                    size_t diffs = 0, first = 0;
                    for (size_t i = 0; i < fast.size(); ++i)
                        if (fast[i] != general[i] && diffs++ == 0) first = i;
                    EXPECT_EQ(diffs, 0u) << q.name << ", address " << mode << (linear ? " linear" : " point")
                                         << std::hex << " diffuse " << diffuse << ": first at " << std::dec
                                         << first % q.width << "," << first / q.width << std::hex << " fast " << fast[first]
                                         << " general " << general[first];
                }
}

}  // namespace
}  // namespace gfxtest
