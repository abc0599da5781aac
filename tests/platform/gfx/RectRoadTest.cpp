// Screen-aligned quads give exactly the pixels of the general triangle road and its per-pixel
// routine: transformed ones through the rectangle road (rows cut at the shared diagonal, small
// ones through the compact row loop), pre-transformed ones through the 2D road; quads at
// sub-pixel offsets, small and large, magnified, minified and mirrored, some whose two triangles
// carry different colours, in every filter, blend, alpha-test and depth mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/RectangleFastPath.h"
#include "platform/gfx/Surface.h"

namespace gfxtest {
namespace {

constexpr uint32_t kW = 97, kH = 71;

uint32_t Next(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

struct RoadCase {
    const char* name;
    bool blend;
    uint32_t srcBlend, destBlend;
    uint32_t alphaFunc;  // 0: no alpha test
    uint32_t zFunc;      // 0: no depth test
    bool zWrite;
    uint32_t colorOp, colorArg1, colorArg2, alphaOp;
    uint32_t address;
};

// An orthographic view whose units are pixels, y down, depth 0 to 1.
void SetPixelView(IDevice* dev) {
    const Matrix projection = MatrixOrthoOffCenterLH(0, float(kW), float(kH), 0, 0, 1);
    const Matrix identity = Matrix::Identity();
    dev->SetTransform(TransformState::Projection, &projection);
    dev->SetTransform(TransformState::View, &identity);
    dev->SetTransform(TransformState::World, &identity);
}

// A case's states: no lighting or culling, its blending, tests, texture factor and stage 0.
void SetRoadCaseStates(IDevice* dev, const RoadCase& c, uint32_t alphaRef, Color tfactor, uint32_t alphaArg1,
                       uint32_t alphaArg2) {
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetRenderState(RenderState::AlphaBlendEnable, c.blend);
    dev->SetRenderState(RenderState::SrcBlend, c.srcBlend);
    dev->SetRenderState(RenderState::DestBlend, c.destBlend);
    dev->SetRenderState(RenderState::AlphaTestEnable, c.alphaFunc != 0);
    dev->SetRenderState(RenderState::AlphaFunc, c.alphaFunc);
    dev->SetRenderState(RenderState::AlphaRef, alphaRef);
    dev->SetRenderState(RenderState::ZEnable, c.zFunc != 0);
    dev->SetRenderState(RenderState::ZFunc, c.zFunc);
    dev->SetRenderState(RenderState::ZWriteEnable, c.zWrite);
    dev->SetRenderState(RenderState::TextureFactor, tfactor);
    dev->SetTextureStageState(0, TextureStageState::ColorOp, c.colorOp);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, c.colorArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg2, c.colorArg2);
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, c.alphaOp);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg1, alphaArg1);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, alphaArg2);
}

// Quads as a particle group writes them: corners top-left, top-right, bottom-right, bottom-left,
// drawn as the triangles (0, 1, 3) and (2, 3, 1). Sizes up to `maxSize` pixels; every fourth
// quad has a Gouraud diffuse, every fifth a sloped depth.
struct Quad {
    float x0, y0, x1, y1, z[4];
    float u0, v0, u1, v1;
    Color c[4];
};

std::vector<Quad> MakeQuads(uint32_t seed, int count, float maxSize) {
    std::vector<Quad> quads;
    const float fractions[] = {0.0f, 0.5f, 0.25f, 0.37109375f, 0.999f, 0.5009765625f};
    uint32_t s = seed;
    for (int i = 0; i < count; ++i) {
        Quad q;
        const float fx = fractions[Next(s) % 6] + float(Next(s) % 256) / 65536.0f * float(i % 2);
        const float fy = fractions[Next(s) % 6];
        q.x0 = float(int(Next(s) % (kW + 8)) - 6) + fx;
        q.y0 = float(int(Next(s) % (kH + 8)) - 6) + fy;
        q.x1 = q.x0 + 0.6f + float(Next(s) % 1000) / 1000.0f * maxSize;
        q.y1 = q.y0 + 0.6f + float(Next(s) % 1000) / 1000.0f * maxSize;
        const float z = 0.1f + float(Next(s) % 80) / 100.0f;
        for (int k = 0; k < 4; ++k) q.z[k] = i % 5 == 4 ? z + 0.03f * float(k) : z;
        q.u0 = float(int(Next(s) % 60) - 20) / 100.0f;
        q.v0 = float(int(Next(s) % 60) - 20) / 100.0f;
        q.u1 = q.u0 + float(int(Next(s) % 300) - 60) / 100.0f;  // some mirrored
        q.v1 = q.v0 + float(int(Next(s) % 300) - 60) / 100.0f;
        const Color base = (Next(s) % 3 == 0) ? 0xFFFFFFFFu : (0x40000000u | (Next(s) & 0xFFFFFFu)) + (Next(s) % 3) * 0x50000000u;
        for (int k = 0; k < 4; ++k) q.c[k] = i % 4 == 3 ? base ^ (0x10305070u * uint32_t(k)) : base;
        quads.push_back(q);
    }
    return quads;
}

// `list`: (transformed only) 600 quads in one indexed draw on one thread, four vertices each in
// particle order, every other one a texel a pixel, every third one mirrored (wound the other
// way): the particle road, eight quads at a time.
std::vector<uint32_t> Render(const RoadCase& c, bool fast, bool transformed, bool linear, float maxSize,
                             bool list = false) {
    auto dev = MakeDevice(kW, kH, true);
    SetFastPaths(dev.get(), fast);
    if (list) static_cast<CpuDevice*>(dev.get())->SetDrawThreads(1);
    RefPtr<ISurface> rt;
    dev->CreateRenderTarget(kW, kH, Format::A8R8G8B8, MultiSampleType::None, true, rt.put());
    RefPtr<ISurface> depth;
    dev->GetDepthStencilSurface(depth.put());
    dev->SetRenderTarget(rt.get(), depth.get());
    uint32_t s = 4242;
    for (uint32_t y = 0; y < kH; ++y) {  // a busy background
        const Rect r{0, int32_t(y), int32_t(kW), int32_t(y + 1)};
        dev->Clear(1, &r, ClearFlags::Target | ClearFlags::ZBuffer, Next(s) * 97u, 0.3f + 0.01f * float(y % 50), 0);
    }
    std::vector<uint32_t> texels(13 * 9);
    for (uint32_t& t : texels) t = Next(s) * 2654435761u;
    auto tex = MakeTexture(dev.get(), 13, 9, texels);
    SetRoadCaseStates(dev.get(), c, 0x60, 0xA060C0FFu, TextureArg::Texture, TextureArg::Diffuse);
    dev->SetTexture(0, tex.get());
    const uint32_t filter = linear ? TextureFilter::Linear : TextureFilter::Point;
    dev->SetTextureStageState(0, TextureStageState::MinFilter, filter);
    dev->SetTextureStageState(0, TextureStageState::MagFilter, filter);
    dev->SetTextureStageState(0, TextureStageState::AddressU, c.address);
    dev->SetTextureStageState(0, TextureStageState::AddressV, c.address);
    dev->SetTextureStageState(0, TextureStageState::BorderColor, 0x80FF00FFu);

    std::vector<Quad> quads = MakeQuads(77, list ? 600 : maxSize > 64 ? 6 : 70, maxSize);
    for (size_t i = 0; list && i < quads.size(); i += 2) {  // a texel a pixel, at the same sub-pixel places
        Quad& q = quads[i];
        const int w = 1 + int(i % 9), h = 1 + int(i % 8), tx = int(i % (14 - w)), ty = int(i % (10 - h));
        q.x1 = q.x0 + float(w);
        q.y1 = q.y0 + float(h);
        q.u0 = float(tx) / 13.0f;
        q.u1 = float(tx + w) / 13.0f;
        q.v0 = float(ty) / 9.0f;
        q.v1 = float(ty + h) / 9.0f;
    }
    for (size_t i = 1; list && i < quads.size(); i += 3) std::swap(quads[i].x0, quads[i].x1);  // wound the other way
    // Six vertices a quad; every third quad gives its second triangle a colour of its own (the
    // rectangle road must cut each row where the triangle road does).
    const auto corners = [&](auto make) {
        std::vector<decltype(make(quads[0], 0, 0u))> v;
        for (size_t i = 0; i < quads.size(); ++i) {
            const Quad& q = quads[i];
            for (int k : {0, 1, 3}) v.push_back(make(q, k, q.c[k]));
            for (int k : {2, 3, 1}) v.push_back(make(q, k, i % 3 == 2 ? q.c[k] ^ 0x00FF00FFu : q.c[k]));
        }
        return v;
    };
    const auto cornerX = [](const Quad& q, int k) { return k == 0 || k == 3 ? q.x0 : q.x1; };
    const auto cornerY = [](const Quad& q, int k) { return k < 2 ? q.y0 : q.y1; };
    const auto cornerU = [](const Quad& q, int k) { return k == 0 || k == 3 ? q.u0 : q.u1; };
    const auto cornerV = [](const Quad& q, int k) { return k < 2 ? q.v0 : q.v1; };
    const uint32_t triangles = uint32_t(quads.size() * 2);
    if (list) {
        SetPixelView(dev.get());
        std::vector<VertexXyzDiffuseTex1> v;
        std::vector<uint16_t> idx;
        for (const Quad& q : quads) {
            const uint16_t b = uint16_t(v.size());
            for (int k = 0; k < 4; ++k)
                v.push_back({cornerX(q, k), cornerY(q, k), q.z[k], q.c[k], cornerU(q, k), cornerV(q, k)});
            for (int k : {0, 1, 3, 2, 3, 1}) idx.push_back(uint16_t(b + k));
        }
        dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
        EXPECT_EQ(dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(v.size()), triangles, idx.data(),
                                              Format::Index16, v.data(), sizeof(v[0])),
                  kOk);
    } else if (transformed) {
        SetPixelView(dev.get());
        const auto v = corners([&](const Quad& q, int k, Color c) {
            return VertexXyzDiffuseTex1{cornerX(q, k), cornerY(q, k), q.z[k], c, cornerU(q, k), cornerV(q, k)};
        });
        dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, triangles, v.data(), sizeof(v[0])), kOk);
    } else {
        const auto v = corners([&](const Quad& q, int k, Color c) {
            return VertexRhwDiffuseTex1{cornerX(q, k), cornerY(q, k), q.z[k], 1.0f, c, cornerU(q, k), cornerV(q, k)};
        });
        dev->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, triangles, v.data(), sizeof(v[0])), kOk);
    }
    dev->SetTexture(0, nullptr);
    return ReadSurface(rt.get());
}

TEST(RectRoadTest, QuadsGiveThePixelsOfTheTriangleRoad) {
    const uint32_t T = TextureArg::Texture, D = TextureArg::Diffuse, F = TextureArg::TFactor;
    const uint32_t sel = TextureOp::SelectArg1, mod = TextureOp::Modulate;
    const uint32_t SA = Blend::SrcAlpha, ISA = Blend::InvSrcAlpha, ONE = Blend::One;
    const uint32_t LE = CmpFunc::LessEqual;
    const RoadCase cases[] = {
        // name, blend, src, dest, alpha test, depth test, depth write, colour op, arg1, arg2, alpha op, address
        {"particles: source over, depth read", true, SA, ISA, 0, LE, false, mod, T, D, mod, TextureAddress::Border},
        {"additive", true, ONE, ONE, 0, LE, false, mod, T, D, mod, TextureAddress::Border},
        {"source alpha, destination alpha", true, SA, Blend::DestAlpha, 0, 0, false, mod, T, D, mod, TextureAddress::Clamp},
        {"inverse destination colour, zero", true, Blend::InvDestColor, Blend::Zero, 0, 0, false, mod, T, F, mod, TextureAddress::Wrap},
        {"opaque, depth written", false, ONE, Blend::Zero, 0, CmpFunc::Less, true, sel, T, D, sel, TextureAddress::Mirror},
        {"alpha tested, source over", true, SA, ISA, CmpFunc::Greater, 0, false, mod, T, D, mod, TextureAddress::Clamp},
        {"alpha tested, opaque, depth written", false, ONE, Blend::Zero, CmpFunc::GreaterEqual, LE, true, mod, T, D, mod, TextureAddress::Border},
        {"depth greater", true, SA, ISA, 0, CmpFunc::Greater, false, mod, T, D, mod, TextureAddress::Wrap},
        {"diffuse only", true, SA, ISA, 0, LE, false, sel, D, T, TextureOp::Disable, TextureAddress::Clamp},
        {"texture factor tint", true, SA, ISA, CmpFunc::Less, 0, false, mod, F, T, mod, TextureAddress::Border},
        {"texture alone, source over", true, SA, ISA, 0, 0, false, sel, T, D, sel, TextureAddress::Clamp},
    };
    for (const RoadCase& c : cases)
        for (bool transformed : {false, true})
            for (bool linear : {false, true})
                for (float maxSize : {12.0f, 40.0f, 90.0f})
                    for (bool list : {false, true}) {
                        if (list && (!transformed || maxSize > 64)) continue;
                        const auto road = Render(c, true, transformed, linear, maxSize, list);
                        const auto general = Render(c, false, transformed, linear, maxSize, list);
                        size_t diffs = 0, first = 0;
                        for (size_t i = 0; i < road.size(); ++i)
                            if (road[i] != general[i] && diffs++ == 0) first = i;
                        EXPECT_EQ(diffs, 0u) << c.name << (transformed ? ", transformed" : ", pre-transformed")
                                             << (list ? ", one long list" : "")
                                             << (linear ? ", linear" : ", point") << ", up to " << maxSize
                                             << " pixels: first at " << first % kW << "," << first / kW << " road "
                                             << std::hex << road[first] << " general " << general[first];
                    }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Particles tested against the depths without reading them when the depths are known to lie
// at or above the floor a clear left: each case changes the depths after the clear in a way the
// floor must follow, and the compact loop must still give the per-pixel routine's pixels (also
// when it reads a row's texels where they lie).
enum class DepthChange { None, PartialClearBelow, DepthWritingDraw, PartialClearAbove, NaNClear, WholeClearAfterDraw };

// `textured`: white particles of a texture drawn at its size (a texel a pixel), else diffuse ones.
// `sloped`: single triangles, linearly filtered, whose depth rises across them (the 3D span
// routine's spans, some crossing the floor).
std::vector<uint32_t> RenderOverDepths(DepthChange change, uint32_t zFunc, bool textured, bool sloped, bool fast) {
    auto dev = MakeDevice(kW, kH, true);
    SetFastPaths(dev.get(), fast);
    static_cast<CpuDevice*>(dev.get())->SetDrawThreads(1);
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF102030u, 0.5f, 0);
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetRenderState(RenderState::ZEnable, 1);
    dev->SetRenderState(RenderState::ZFunc, zFunc);
    dev->SetRenderState(RenderState::ZWriteEnable, 0);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    dev->SetTextureStageState(0, TextureStageState::ColorOp, textured ? TextureOp::Modulate : TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, textured ? TextureArg::Texture : TextureArg::Diffuse);
    dev->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, textured ? TextureOp::Modulate : TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg1, textured ? TextureArg::Texture : TextureArg::Diffuse);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    uint32_t s = 5;
    std::vector<uint32_t> texels(9 * 7);
    for (uint32_t& t : texels) t = Next(s) * 2654435761u;
    auto tex = MakeTexture(dev.get(), 9, 7, texels);
    if (textured) dev->SetTexture(0, tex.get());
    if (sloped) {
        dev->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
        dev->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Linear);
        dev->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
        dev->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Clamp);
    }
    SetPixelView(dev.get());
    dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
    const auto quad = [&](float x0, float y0, float x1, float y1, float z, Color c) {
        const VertexXyzDiffuseTex1 v[6] = {{x0, y0, z, c, 0, 0}, {x1, y0, z, c, 1, 0}, {x0, y1, z, c, 0, 1},
                                           {x1, y1, z, c, 1, 1}, {x0, y1, z, c, 0, 1}, {x1, y0, z, c, 1, 0}};
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, v, sizeof(v[0])), kOk);
    };
    const Rect left{0, 0, int32_t(kW / 2), int32_t(kH)};
    switch (change) {
        case DepthChange::None: break;
        case DepthChange::PartialClearBelow: dev->Clear(1, &left, ClearFlags::ZBuffer, 0, 0.2f, 0); break;
        case DepthChange::PartialClearAbove: dev->Clear(1, &left, ClearFlags::ZBuffer, 0, 0.9f, 0); break;
        case DepthChange::NaNClear: dev->Clear(1, &left, ClearFlags::ZBuffer, 0, std::nanf(""), 0); break;
        case DepthChange::DepthWritingDraw:
        case DepthChange::WholeClearAfterDraw:
            dev->SetRenderState(RenderState::ZWriteEnable, 1);
            quad(10, 10, 60, 50, 0.1f, 0xFF00FF00u);
            dev->SetRenderState(RenderState::ZWriteEnable, 0);
            if (change == DepthChange::WholeClearAfterDraw) dev->Clear(0, nullptr, ClearFlags::ZBuffer, 0, 0.5f, 0);
            break;
    }
    // Particles in front of, at and behind the cleared depth; a few leave the target.
    for (int i = 0; i < 60; ++i) {
        const float x = float(int(Next(s) % (kW + 4)) - 6) - 0.5f, y = float(int(Next(s) % (kH + 4)) - 6) - 0.5f;
        const float z = (i % 3 == 0) ? 0.3f : (i % 3 == 1) ? 0.5f : 0.7f;
        const Color c = textured ? 0xFFFFFFFFu : 0xC0000000u | (Next(s) & 0xFFFFFFu);
        if (!sloped) {
            quad(x, y, x + 9, y + 7, z, c);
            continue;
        }
        const VertexXyzDiffuseTex1 t[3] = {{x, y, z - 0.25f, c, 0.1f, 0.2f},
                                           {x + 23, y + 3, z + 0.25f, c, 0.9f, 0.3f},
                                           {x + 4, y + 17, z, c, 0.2f, 0.8f}};
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, t, sizeof(t[0])), kOk);
    }
    dev->SetTexture(0, nullptr);
    return ReadBackBuffer(dev.get());
}

TEST(RectRoadTest, DepthFloorNeverPassesWhatTheDepthsReject) {
    const struct {
        const char* name;
        DepthChange change;
    } cases[] = {
        {"whole clear only", DepthChange::None},
        {"half cleared nearer", DepthChange::PartialClearBelow},
        {"half cleared farther", DepthChange::PartialClearAbove},
        {"half cleared to NaN", DepthChange::NaNClear},
        {"depth written by a draw", DepthChange::DepthWritingDraw},
        {"cleared again after a depth-writing draw", DepthChange::WholeClearAfterDraw},
    };
    for (const auto& c : cases)
        for (uint32_t zFunc : {CmpFunc::Less, CmpFunc::LessEqual, CmpFunc::Greater})
            for (int shape = 0; shape < 3; ++shape) {
                const bool textured = shape > 0, sloped = shape == 2;
                const auto fast = RenderOverDepths(c.change, zFunc, textured, sloped, true);
                const auto reference = RenderOverDepths(c.change, zFunc, textured, sloped, false);
                size_t diffs = 0, first = 0;
                for (size_t i = 0; i < fast.size(); ++i)
                    if (fast[i] != reference[i] && diffs++ == 0) first = i;
                EXPECT_EQ(diffs, 0u) << c.name << ", depth function " << zFunc
                                     << (sloped ? ", sloped triangles" : textured ? ", textured" : "")
                                     << ": first at " << first % kW << "," << first / kW;
            }
}

// A whole clear to the depth the surface already holds everywhere writes nothing; every change
// in between (a depth-writing draw, a partial clear, a whole clear to another value, NaN) must
// still be undone by the next whole clear.
TEST(RectRoadTest, AWholeDepthClearUndoesEveryChangeSinceTheLast) {
    const struct {
        const char* name;
        DepthChange change;
        float otherWhole;  // a whole clear to this value between, when not 0
    } cases[] = {
        {"nothing between", DepthChange::None, 0},
        {"half cleared nearer", DepthChange::PartialClearBelow, 0},
        {"half cleared to NaN", DepthChange::NaNClear, 0},
        {"depth written by a draw", DepthChange::DepthWritingDraw, 0},
        {"cleared whole to another depth", DepthChange::None, 0.25f},
    };
    for (const auto& c : cases) {
        auto dev = MakeDevice(kW, kH, true);
        static_cast<CpuDevice*>(dev.get())->SetDrawThreads(1);
        dev->Clear(0, nullptr, ClearFlags::ZBuffer, 0, 0.5f, 0);
        const Rect left{0, 0, int32_t(kW / 2), int32_t(kH)};
        if (c.change == DepthChange::PartialClearBelow) dev->Clear(1, &left, ClearFlags::ZBuffer, 0, 0.2f, 0);
        if (c.change == DepthChange::NaNClear) dev->Clear(1, &left, ClearFlags::ZBuffer, 0, std::nanf(""), 0);
        if (c.otherWhole != 0) dev->Clear(0, nullptr, ClearFlags::ZBuffer, 0, c.otherWhole, 0);
        if (c.change == DepthChange::DepthWritingDraw) {
            dev->SetRenderState(RenderState::Lighting, 0);
            dev->SetRenderState(RenderState::CullMode, CullMode::None);
            dev->SetRenderState(RenderState::ZEnable, 1);
            dev->SetRenderState(RenderState::ZFunc, CmpFunc::Always);
            dev->SetRenderState(RenderState::ZWriteEnable, 1);
            SetPixelView(dev.get());
            dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
            const Color g = 0xFF00FF00u;
            const VertexXyzDiffuseTex1 v[6] = {{10, 10, 0.1f, g, 0, 0}, {60, 10, 0.1f, g, 1, 0}, {10, 50, 0.1f, g, 0, 1},
                                               {60, 50, 0.1f, g, 1, 1}, {10, 50, 0.1f, g, 0, 1}, {60, 10, 0.1f, g, 1, 0}};
            ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, v, sizeof(v[0])), kOk);
        }
        dev->Clear(0, nullptr, ClearFlags::ZBuffer, 0, 0.5f, 0);
        RefPtr<ISurface> depth;
        ASSERT_EQ(dev->GetDepthStencilSurface(depth.put()), kOk);
        const float* z = static_cast<Surface*>(depth.get())->depth();
        size_t wrong = 0;
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            if (!(z[i] == 0.5f)) ++wrong;
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Untextured quads of one colour (panels, backgrounds, bands) filled directly with the value
// their pixels store must give the per-pixel routine's pixels and depths: opaque and translucent
// colours, triangles of two colours or with a Gouraud corner, sloped and flat depths over a busy
// depth buffer, any size, some leaving the target, pre-transformed and transformed, in the
// states where the one value holds and in those where it does not.
struct FillCase {
    RoadCase road;  // alpha from diffuse and texture factor; no texture (its address unused)
    uint32_t writeMask;
    bool targetAlpha;  // an A8R8G8B8 target, else the X8R8G8B8 back buffer
};

std::vector<uint32_t> RenderFills(const FillCase& c, bool fast, bool transformed) {
    auto dev = MakeDevice(kW, kH, true);
    SetFastPaths(dev.get(), fast);
    RefPtr<ISurface> rt, depth;
    dev->GetDepthStencilSurface(depth.put());
    if (c.targetAlpha) {
        dev->CreateRenderTarget(kW, kH, Format::A8R8G8B8, MultiSampleType::None, true, rt.put());
        dev->SetRenderTarget(rt.get(), depth.get());
    } else {
        dev->GetBackBuffer(0, BackBufferType::Mono, rt.put());
    }
    uint32_t s = 99;
    for (uint32_t y = 0; y < kH; ++y) {  // busy colours and depths, one row at NaN
        const Rect r{0, int32_t(y), int32_t(kW), int32_t(y + 1)};
        const float z = y == 17 ? std::nanf("") : 0.2f + 0.013f * float(y % 50);
        dev->Clear(1, &r, ClearFlags::Target | ClearFlags::ZBuffer, Next(s) * 2654435761u, z, 0);
    }
    SetRoadCaseStates(dev.get(), c.road, 0x80, 0xFF60C0A0u, TextureArg::Diffuse, TextureArg::TFactor);
    dev->SetRenderState(RenderState::ColorWriteEnable, c.writeMask);
    dev->SetTexture(0, nullptr);
    if (transformed) SetPixelView(dev.get());
    // Quads of corners top-left, top-right, bottom-right, bottom-left as a strip (0, 1, 3, 2).
    const auto draw = [&](float x0, float y0, float x1, float y1, const float z[4], const Color col[4]) {
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        if (transformed) {
            VertexXyzDiffuseTex1 v[4];
            for (int k = 0; k < 4; ++k) {
                const int at = k < 2 ? k : 5 - k;
                v[k] = {xs[at], ys[at], z[at], col[at], 0, 0};
            }
            dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
            EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(v[0])), kOk);
        } else {
            VertexRhwDiffuse v[4];
            for (int k = 0; k < 4; ++k) {
                const int at = k < 2 ? k : 5 - k;
                v[k] = {xs[at], ys[at], z[at], 1.0f, col[at]};
            }
            dev->SetVertexShader(VertexRhwDiffuse::kFvf);
            EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(v[0])), kOk);
        }
    };
    const float fractions[] = {0.0f, 0.5f, 0.25f, 0.999f};
    for (int i = 0; i < 40; ++i) {
        const float x0 = float(int(Next(s) % (kW + 8)) - 6) + fractions[Next(s) % 4];
        const float y0 = float(int(Next(s) % (kH + 8)) - 6) + fractions[Next(s) % 4];
        const float size = i % 4 == 0 ? 90.0f : 30.0f;
        const float x1 = x0 + 0.6f + float(Next(s) % 1000) / 1000.0f * size;
        const float y1 = y0 + 0.6f + float(Next(s) % 1000) / 1000.0f * size;
        const Color base = i % 5 == 4 ? (0x60000000u | (Next(s) & 0xFFFFFFu)) : (0xFF000000u | (Next(s) & 0xFFFFFFu));
        Color col[4] = {base, base, base, base};
        if (i % 7 == 6) col[2] ^= 0x00405060u;  // a Gouraud corner
        if (i % 9 == 8) col[3] ^= 0x00FF00FFu;  // the second triangle's own colour (its provoking corner)
        const float z = 0.1f + float(Next(s) % 90) / 100.0f;
        float zs[4] = {z, z, z, z};
        if (i % 6 == 5) zs[2] += 0.2f;  // sloped depth
        draw(x0, y0, x1, y1, zs, col);
    }
    // What the depths became shows through a last quad tested against them.
    dev->SetRenderState(RenderState::ZEnable, 1);
    dev->SetRenderState(RenderState::ZFunc, CmpFunc::LessEqual);
    dev->SetRenderState(RenderState::ZWriteEnable, 0);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 0);
    dev->SetRenderState(RenderState::AlphaTestEnable, 0);
    dev->SetRenderState(RenderState::ColorWriteEnable, 0xF);
    const float probe[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const Color grey[4] = {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u};
    draw(0, 0, float(kW), float(kH / 2), probe, grey);
    return ReadSurface(rt.get());
}

TEST(RectRoadTest, OneColourFillsGiveThePixelsOfTheGeneralRoad) {
    const uint32_t D = TextureArg::Diffuse, F = TextureArg::TFactor, T = TextureArg::Texture;
    const uint32_t sel = TextureOp::SelectArg1, mod = TextureOp::Modulate;
    const uint32_t SA = Blend::SrcAlpha, ISA = Blend::InvSrcAlpha, ONE = Blend::One, ZERO = Blend::Zero;
    const uint32_t LE = CmpFunc::LessEqual, all = 0xF;
    const uint32_t rgb = ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue, gb = ColorWrite::Green | ColorWrite::Blue;
    const FillCase cases[] = {
        // {name, blend, src, dest, alpha test, depth test, depth write, colour op, arg1, arg2, alpha op, -},
        // write mask, alpha target
        {{"source over, depth tested and written (panels)", true, SA, ISA, 0, LE, true, mod, T, D, sel, 0}, all, true},
        {{"source over, no depth", true, SA, ISA, 0, 0, false, sel, D, T, sel, 0}, all, false},
        {{"opaque, depth less, not written", false, ONE, ZERO, 0, CmpFunc::Less, false, sel, D, T, sel, 0}, all, true},
        {{"opaque, depth greater, written", false, ONE, ZERO, 0, CmpFunc::Greater, true, mod, D, F, mod, 0}, all, true},
        {{"texture factor tint, alpha tested", true, SA, ISA, CmpFunc::Greater, 0, false, mod, F, D, mod, 0}, all, true},
        {{"alpha test rejecting", false, ONE, ZERO, CmpFunc::Less, LE, true, sel, D, T, sel, 0}, all, true},
        {{"red and alpha masked", false, ONE, ZERO, 0, 0, false, sel, D, T, sel, 0}, gb, true},
        {{"alpha masked, source over", true, SA, ISA, 0, 0, false, sel, D, T, sel, 0}, rgb, true},
        {{"additive", true, ONE, ONE, 0, 0, false, sel, D, T, sel, 0}, all, true},
        {{"source over on a target without alpha", true, SA, ISA, 0, LE, false, sel, D, T, mod, 0}, all, false},
    };
    for (const FillCase& c : cases)
        for (bool transformed : {false, true}) {
            const auto road = RenderFills(c, true, transformed);
            const auto general = RenderFills(c, false, transformed);
            size_t diffs = 0, first = 0;
            for (size_t i = 0; i < road.size(); ++i)
                if (road[i] != general[i] && diffs++ == 0) first = i;
            EXPECT_EQ(diffs, 0u) << c.road.name << (transformed ? ", transformed" : ", pre-transformed") << ": first at "
                                 << first % kW << "," << first / kW << " road " << std::hex << road[first]
                                 << " general " << general[first];
        }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// A particle group in one indexed draw (more vertices than the drawer keeps at a time):
// particles of every width and height up to 19 x 11 at whole and sub-pixel places, most drawn at
// their size (a texel a pixel, blended row by row straight from the texture) or magnified (each
// texel row gathered once for the rows that repeat it), some reaching
// past the texture's rows or columns, some tinted, some leaving the target; over no depth test,
// in front of the cleared depths, and at and behind them.
struct ParticleCase {
    const char* name;
    uint32_t destBlend;
    uint32_t zFunc;  // 0: no depth test
    float z[3];      // the particles' depths in turn
    int scale = 1;   // sizes (and the texture) this many times larger: up to 55 x 31 over 48 x 48 texels
    float magnify = 1.0f;  // drawn this many pixels a texel (nearest texels off the pixel grid)
};

// `fast`: one draw through the rectangle road; else the triangle road, a hundred particles a draw
// and the last triangles one draw each.
std::vector<uint32_t> RenderParticles(const ParticleCase& c, bool fast) {
    auto dev = MakeDevice(kW, kH, true);
    SetFastPaths(dev.get(), fast);
    static_cast<CpuDevice*>(dev.get())->SetDrawThreads(1);
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF203040u, 0.5f, 0);
    const RoadCase states{c.name, true, Blend::SrcAlpha, c.destBlend, 0, c.zFunc, false, TextureOp::Modulate,
                          TextureArg::Texture, TextureArg::Diffuse, TextureOp::Modulate, TextureAddress::Border};
    SetRoadCaseStates(dev.get(), states, 0, 0, TextureArg::Texture, TextureArg::Diffuse);
    const uint32_t kTex = 16 * uint32_t(c.scale);
    uint32_t s = 31;
    std::vector<uint32_t> texels(kTex * kTex);
    for (uint32_t& t : texels) t = Next(s) * 2654435761u;
    for (uint32_t i = 0; i < kTex; ++i) texels[i * 5 % texels.size()] |= 0xFF000000u;  // some opaque
    auto tex = MakeTexture(dev.get(), kTex, kTex, texels);
    dev->SetTexture(0, tex.get());
    SetPixelView(dev.get());
    std::vector<VertexXyzDiffuseTex1> v;
    std::vector<uint16_t> idx;
    constexpr int kParticles = 560;
    const float offsets[] = {0.0f, 0.5f, 0.25f, 0.75f};
    for (int i = 0; i < kParticles; ++i) {
        const int w = 1 + i % 19 * c.scale, h = 1 + (i * 7) % 11 * c.scale;
        const float x0 = float(int(Next(s) % (kW + 10)) - 8) + offsets[i % 4];
        const float y0 = float(int(Next(s) % (kH + 8)) - 6) + offsets[(i / 4) % 4];
        const float tx = float(i % 7 == 3 ? kTex - w / 2 : Next(s) % (kTex - std::min<uint32_t>(kTex - 1, w)));
        const float ty = float(i % 9 == 4 ? -2 : int(Next(s) % (kTex - std::min<uint32_t>(kTex - 1, h))));
        const float u0 = tx / kTex, u1 = (tx + float(w)) / kTex, v0 = ty / kTex, v1 = (ty + float(h)) / kTex;
        const Color colour = i % 4 == 1 ? 0xC080FF40u : 0xFFFFFFFFu;
        const float z = c.z[i % 3];
        const uint16_t b = uint16_t(v.size());
        const float x1 = x0 + float(w) * c.magnify, y1 = y0 + float(h) * c.magnify;
        v.push_back({x0, y0, z, colour, u0, v0});
        v.push_back({x1, y0, z, colour, u1, v0});
        v.push_back({x1, y1, z, colour, u1, v1});
        v.push_back({x0, y1, z, colour, u0, v1});
        for (int k : {0, 1, 3, 2, 3, 1}) idx.push_back(uint16_t(b + k));
    }
    // Last, triangles that reach back to the first particles' vertices and join vertices 1024
    // apart (a long draw keeps its vertices a while, and must not mix up those that share a place).
    const uint16_t last[] = {0, 1025, 2, 5, 2000, 1029, 1024, 0, 2048, 7, 1031, 2055};
    dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
    if (fast) {
        idx.insert(idx.end(), std::begin(last), std::end(last));
        const uint32_t triangles = uint32_t(idx.size() / 3);
        EXPECT_EQ(dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(v.size()), triangles,
                                              idx.data(), Format::Index16, v.data(), sizeof(v[0])),
                  kOk);
    } else {
        constexpr int kPerDraw = 100;
        for (int p = 0; p < kParticles; p += kPerDraw) {
            const int count = std::min(kPerDraw, kParticles - p);
            std::vector<uint16_t> part(idx.begin() + 6 * p, idx.begin() + 6 * (p + count));
            for (uint16_t& k : part) k = uint16_t(k - 4 * p);
            EXPECT_EQ(dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(4 * count), uint32_t(2 * count),
                                                  part.data(), Format::Index16, &v[4 * size_t(p)], sizeof(v[0])),
                      kOk);
        }
        for (size_t t = 0; t < std::size(last); t += 3) {
            const VertexXyzDiffuseTex1 tri[3] = {v[last[t]], v[last[t + 1]], v[last[t + 2]]};
            EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(tri[0])), kOk);
        }
    }
    dev->SetTexture(0, nullptr);
    return ReadBackBuffer(dev.get());
}

TEST(RectRoadTest, ParticlesOfEverySizeGiveThePixelsOfTheTriangleRoad) {
    const ParticleCase cases[] = {
        {"source over, no depth test", Blend::InvSrcAlpha, 0, {0.3f, 0.3f, 0.3f}},
        {"source over, in front of the cleared depths", Blend::InvSrcAlpha, CmpFunc::LessEqual, {0.3f, 0.2f, 0.4f}},
        {"source over, at and behind the cleared depths", Blend::InvSrcAlpha, CmpFunc::LessEqual, {0.3f, 0.5f, 0.7f}},
        {"additive", Blend::One, CmpFunc::LessEqual, {0.3f, 0.3f, 0.3f}},
        {"large, source over, no depth test", Blend::InvSrcAlpha, 0, {0.3f, 0.3f, 0.3f}, 3},
        {"large, source over, around the cleared depths", Blend::InvSrcAlpha, CmpFunc::LessEqual, {0.3f, 0.5f, 0.7f}, 3},
        {"large, additive", Blend::One, CmpFunc::LessEqual, {0.3f, 0.2f, 0.3f}, 3},
        {"magnified 1.5, source over, no depth test", Blend::InvSrcAlpha, 0, {0.3f, 0.3f, 0.3f}, 1, 1.5f},
        {"magnified 2.75, source over, around the cleared depths", Blend::InvSrcAlpha, CmpFunc::LessEqual,
         {0.3f, 0.5f, 0.7f}, 1, 2.75f},
        {"magnified 1.25, additive", Blend::One, CmpFunc::LessEqual, {0.3f, 0.2f, 0.3f}, 1, 1.25f},
        {"magnified 3, destination alpha", Blend::DestAlpha, 0, {0.3f, 0.3f, 0.3f}, 1, 3.0f},
        {"shrunk 0.75, source over, in front of the cleared depths", Blend::InvSrcAlpha, CmpFunc::LessEqual,
         {0.3f, 0.2f, 0.4f}, 1, 0.75f},
    };
    for (const ParticleCase& c : cases) {
        const auto road = RenderParticles(c, true);
        const auto general = RenderParticles(c, false);
        size_t diffs = 0, first = 0;
        for (size_t i = 0; i < road.size(); ++i)
            if (road[i] != general[i] && diffs++ == 0) first = i;
        EXPECT_EQ(diffs, 0u) << c.name << ": first at " << first % kW << "," << first / kW << " road " << std::hex
                             << road[first] << " general " << general[first];
    }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Quads as particle groups draw them, from 1 x 1 to past the compact loop's 64 x 64, at whole and
// sub-pixel places: most a texel a pixel (each row blended straight from the texture), some half
// a texel off, mirrored, stretched, reaching past the texture, tinted on one triangle or both,
// with depths flat or sloped, in front of and behind the cleared depths, culled either way, onto
// targets with and without alpha and through a viewport smaller than the target; and the same
// magnified (several pixels a texel).
struct QuickCase {
    const char* name;
    uint32_t destBlend;
    uint32_t zFunc;  // 0: no depth test
    bool zWrite;
    uint32_t cull;
    Format format;
    bool viewport;       // drawn through a viewport inside the target
    uint32_t variety;    // 0: every quad white, a texel a pixel, flat depth; 1: the odd ones of every kind
    // 0: vertices in pixels; 1: scaled and moved by the world and view matrices (still screen
    // aligned, at other sub-pixel places); 2: through a perspective projection, some before the
    // near plane (clipped), some off the screen.
    uint32_t space = 0;
    float magnify = 1.0f;  // drawn this many pixels a texel (nearest texels off the pixel grid)
};

std::vector<uint32_t> RenderQuick(const QuickCase& c, bool fast) {
    constexpr uint32_t kTex = 80;
    auto dev = MakeDevice(kW, kH, true);
    SetFastPaths(dev.get(), fast);
    static_cast<CpuDevice*>(dev.get())->SetDrawThreads(1);
    RefPtr<ISurface> rt, depth;
    dev->CreateRenderTarget(kW, kH, c.format, MultiSampleType::None, true, rt.put());
    dev->GetDepthStencilSurface(depth.put());
    dev->SetRenderTarget(rt.get(), depth.get());
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF203040u, 0.5f, 0);
    const RoadCase states{c.name, true, Blend::SrcAlpha, c.destBlend, 0, c.zFunc, c.zWrite, TextureOp::Modulate,
                          TextureArg::Texture, TextureArg::Diffuse, TextureOp::Modulate, TextureAddress::Clamp};
    SetRoadCaseStates(dev.get(), states, 0, 0, TextureArg::Texture, TextureArg::Diffuse);
    dev->SetRenderState(RenderState::CullMode, c.cull);
    uint32_t s = 977;
    std::vector<uint32_t> texels(kTex * kTex);
    for (uint32_t& t : texels) t = Next(s) * 2654435761u;
    for (uint32_t i = 0; i < kTex * 3; ++i) texels[i * 7 % texels.size()] |= 0xFF000000u;  // some opaque
    // Bands of clear and of opaque rows (whole vectors the blend passes over or stores as they are).
    for (uint32_t i = 10 * kTex; i < 18 * kTex; ++i) texels[i] &= 0x00FFFFFFu;
    for (uint32_t i = 20 * kTex; i < 28 * kTex; ++i) texels[i] |= 0xFF000000u;
    auto tex = MakeTexture(dev.get(), kTex, kTex, texels);
    dev->SetTexture(0, tex.get());
    SetPixelView(dev.get());
    if (c.space == 1) {
        const Matrix world = MatrixMultiply(MatrixScaling(1.25f, 0.75f, 1.0f), MatrixTranslation(-13.3f, 4.1f, 0.0f));
        const Matrix view = MatrixTranslation(0.375f, -0.3f, 0.0f);
        dev->SetTransform(TransformState::World, &world);
        dev->SetTransform(TransformState::View, &view);
    } else if (c.space == 2) {
        const Matrix world = MatrixScaling(1.0f / 40.0f, -1.0f / 40.0f, 1.0f);
        const Matrix view = MatrixTranslation(-1.2f, 0.9f, 0.15f);
        const Matrix projection = MatrixPerspectiveFovLH(1.2f, float(kW) / float(kH), 0.5f, 20.0f);
        dev->SetTransform(TransformState::World, &world);
        dev->SetTransform(TransformState::View, &view);
        dev->SetTransform(TransformState::Projection, &projection);
    }
    if (c.viewport) {
        const Viewport vp{9, 7, kW - 20, kH - 15, 0.0f, 1.0f};
        dev->SetViewport(&vp);
    }
    std::vector<VertexXyzDiffuseTex1> v;
    std::vector<uint16_t> idx;
    const float offsets[] = {0.0f, 0.5f, 0.25f, 0.75f, 0.499f, 0.001f};
    const int sizes[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 47, 63, 64, 65, 70};
    int i = 0;
    // Twice over: a long draw (its vertices taken a chunk at a time, round a ring).
    for (int pass = 0; pass < 2; ++pass)
    for (int w : sizes)
        for (int h : sizes) {
            ++i;
            const float x0 = float(int(Next(s) % (kW - std::min<uint32_t>(kW - 2, w))) - (i % 13 == 0 ? 4 : 0)) + offsets[i % 6];
            const float y0 = float(int(Next(s) % (kH - std::min<uint32_t>(kH - 2, h)))) + offsets[(i / 6) % 6];
            const float tx = float(Next(s) % (kTex - std::min<uint32_t>(kTex - 1, w)));
            const float ty = float(Next(s) % (kTex - std::min<uint32_t>(kTex - 1, h)));
            float u0 = tx / kTex, u1 = (tx + float(w)) / kTex, v0 = ty / kTex, v1 = (ty + float(h)) / kTex;
            Color colour = 0xFFFFFFFFu, second = colour;
            float z[4] = {0.3f, 0.3f, 0.3f, 0.3f};
            if (c.variety != 0) {
                switch (i % 11) {
                    case 1: u0 += 0.5f / kTex, u1 += 0.5f / kTex; break;  // half a texel off
                    case 2: std::swap(u0, u1); break;                      // mirrored
                    case 3: v1 = v0 + (v1 - v0) * 1.5f; break;             // stretched
                    case 4: v0 -= 3.0f / kTex; break;                      // past the texture's first row
                    case 5: colour = second = 0xC080FF40u; break;          // tinted
                    case 6: second = 0xFFFFFF80u; break;                   // one triangle tinted
                    case 7: z[2] = 0.35f; break;                           // sloped depth
                    case 8: z[0] = z[1] = z[2] = z[3] = 0.7f; break;       // behind the cleared depths
                    case 9: z[0] = z[1] = z[2] = z[3] = 0.5f; break;       // at them
                    case 10: std::swap(v0, v1); break;                     // upside down
                    default: break;
                }
            }
            const uint16_t b = uint16_t(v.size());
            const float x1 = x0 + float(w) * c.magnify, y1 = y0 + float(h) * c.magnify;
            v.push_back({x0, y0, z[0], colour, u0, v0});
            v.push_back({x1, y0, z[1], second, u1, v0});
            v.push_back({x1, y1, z[2], second, u1, v1});
            v.push_back({x0, y1, z[3], colour, u0, v1});
            // Both windings, and the other diagonal.
            if (i % 3 == 0) for (int k : {0, 1, 3, 2, 3, 1}) idx.push_back(uint16_t(b + k));
            else if (i % 3 == 1) for (int k : {0, 3, 1, 2, 1, 3}) idx.push_back(uint16_t(b + k));
            else for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(b + k));
        }
    dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
    if (fast) {
        EXPECT_EQ(dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(v.size()),
                                              uint32_t(idx.size() / 3), idx.data(), Format::Index16, v.data(),
                                              sizeof(v[0])),
                  kOk);
    } else {
        for (size_t t = 0; t < idx.size(); t += 3) {
            const VertexXyzDiffuseTex1 tri[3] = {v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]};
            EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(tri[0])), kOk);
        }
    }
    dev->SetTexture(0, nullptr);
    return ReadSurface(rt.get());
}

TEST(RectRoadTest, QuickParticleQuadsGiveThePixelsOfTheTriangleRoad) {
    const uint32_t ISA = Blend::InvSrcAlpha, LE = CmpFunc::LessEqual, L = CmpFunc::Less;
    const Format argb = Format::A8R8G8B8, xrgb = Format::X8R8G8B8;
    const QuickCase cases[] = {
        // name, dest blend, depth test, depth write, cull, target, viewport, variety
        {"source over, no depth test", ISA, 0, false, CullMode::None, argb, false, 0},
        {"source over, depth read", ISA, LE, false, CullMode::None, argb, false, 0},
        {"source over, depth less, every kind", ISA, L, false, CullMode::None, argb, false, 1},
        {"source over, depth read, every kind", ISA, LE, false, CullMode::None, argb, false, 1},
        {"depth written, every kind", ISA, LE, true, CullMode::None, argb, false, 1},
        {"depth greater, every kind", ISA, CmpFunc::Greater, false, CullMode::None, argb, false, 1},
        {"additive, every kind", Blend::One, LE, false, CullMode::None, argb, false, 1},
        {"clockwise culled, every kind", ISA, 0, false, CullMode::CW, argb, false, 1},
        {"counter-clockwise culled, every kind", ISA, LE, false, CullMode::CCW, argb, false, 1},
        {"target without alpha, every kind", ISA, LE, false, CullMode::None, xrgb, false, 1},
        {"viewport inside the target, every kind", ISA, LE, false, CullMode::None, argb, true, 1},
        {"scaled and moved, every kind", ISA, LE, false, CullMode::None, argb, false, 1, 1},
        {"scaled and moved in a viewport, culled", ISA, 0, false, CullMode::CW, argb, true, 1, 1},
        {"perspective, clipped, every kind", ISA, LE, false, CullMode::None, argb, false, 1, 2},
        // Magnified (each texel row gathered once), the quads eight at a time too.
        {"magnified 1.5, no depth test", ISA, 0, false, CullMode::None, argb, false, 0, 0, 1.5f},
        {"magnified 1.25, depth read, every kind", ISA, LE, false, CullMode::None, argb, false, 1, 0, 1.25f},
        {"magnified 3, target without alpha, every kind", ISA, L, false, CullMode::None, xrgb, false, 1, 0, 3.0f},
        {"magnified 1.5, scaled and moved in a viewport, culled", ISA, LE, false, CullMode::CCW, argb, true, 1, 1, 1.5f},
        {"magnified 2, perspective, clipped, every kind", ISA, LE, false, CullMode::None, argb, false, 1, 2, 2.0f},
    };
    for (const QuickCase& c : cases) {
        const auto road = RenderQuick(c, true);
        const auto general = RenderQuick(c, false);
        size_t diffs = 0, first = 0;
        for (size_t i = 0; i < road.size(); ++i)
            if (road[i] != general[i] && diffs++ == 0) first = i;
        EXPECT_EQ(diffs, 0u) << c.name << ": first at " << first % kW << "," << first / kW << " road " << std::hex
                             << road[first] << " general " << general[first];
    }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Which pairs of screen triangles the rectangle road takes as one rectangle: two x and two y
// values once snapped, each triangle on three different corners, leaving out opposite ones, both
// wound the same way, every position inside the drawable range; and the pixels it covers.
TEST(RectRoadTest, OnlyPairsThatTileOneRectangleMatch) {
    struct MatchCase {
        const char* name;
        float p[6][2];  // the two triangles' positions
        bool match;
        int32_t left, top, right, bottom;
    };
    const float kNaN = std::nanf("");
    const MatchCase cases[] = {
        {"particle order", {{1, 2}, {9, 2}, {1, 7}, {9, 7}, {1, 7}, {9, 2}}, true, 1, 2, 9, 7},
        {"the other diagonal", {{1, 2}, {9, 2}, {9, 7}, {1, 2}, {9, 7}, {1, 7}}, true, 1, 2, 9, 7},
        {"counter-clockwise", {{1, 2}, {1, 7}, {9, 2}, {9, 7}, {9, 2}, {1, 7}}, true, 1, 2, 9, 7},
        {"sub-pixel edges", {{1.5f, 2.25f}, {9.5f, 2.25f}, {1.5f, 7.75f}, {9.5f, 7.75f}, {1.5f, 7.75f}, {9.5f, 2.25f}},
         true, 2, 3, 10, 8},
        {"within a snap of the corner", {{1, 2}, {9.001f, 2}, {1, 7}, {9, 7}, {1, 7}, {9, 2}}, true, 1, 2, 9, 7},
        {"one pixel", {{3, 3}, {4, 3}, {3, 4}, {4, 4}, {3, 4}, {4, 3}}, true, 3, 3, 4, 4},
        // The covered pixels: the first centre at or past each edge, below and past 2^16 pixels
        // (where a snapped edge no longer fits a float exactly).
        {"negative sub-pixel edges", {{-3.5f, -2.25f}, {-1.25f, -2.25f}, {-3.5f, 4.5f}, {-1.25f, 4.5f}, {-3.5f, 4.5f},
                                      {-1.25f, -2.25f}},
         true, -3, -2, -1, 5},
        {"up to 2^16 pixels", {{65530.5f, 2}, {65535.75f, 2}, {65530.5f, 7}, {65535.75f, 7}, {65530.5f, 7},
                               {65535.75f, 2}},
         true, 65531, 2, 65536, 7},
        {"past 2^16 pixels", {{65540.25f, -65545.5f}, {65545.5f, -65545.5f}, {65540.25f, -65540.25f},
                              {65545.5f, -65540.25f}, {65540.25f, -65540.25f}, {65545.5f, -65545.5f}},
         true, 65541, -65545, 65546, -65540},
        {"a million pixels away", {{1000000.75f, 2}, {1000008.25f, 2}, {1000000.75f, 7}, {1000008.25f, 7},
                                   {1000000.75f, 7}, {1000008.25f, 2}},
         true, 1000001, 2, 1000009, 7},
        {"a third x (a trapezoid)", {{1, 2}, {9, 2}, {1, 7}, {12, 7}, {1, 7}, {9, 2}}, false, 0, 0, 0, 0},
        {"a third y", {{1, 2}, {9, 2}, {1, 7}, {9, 9}, {1, 7}, {9, 2}}, false, 0, 0, 0, 0},
        {"a third x between the two", {{1, 2}, {9, 2}, {1, 7}, {9, 7}, {5, 7}, {9, 2}}, false, 0, 0, 0, 0},
        {"a third y between the two", {{1, 2}, {9, 2}, {1, 7}, {9, 7}, {1, 7}, {9, 5}}, false, 0, 0, 0, 0},
        {"a parallelogram", {{1, 2}, {9, 2}, {3, 7}, {11, 7}, {3, 7}, {9, 2}}, false, 0, 0, 0, 0},
        {"both leave out the same corner", {{1, 2}, {9, 2}, {1, 7}, {9, 2}, {1, 7}, {1, 2}}, false, 0, 0, 0, 0},
        {"opposite windings", {{1, 2}, {9, 2}, {1, 7}, {9, 7}, {9, 2}, {1, 7}}, false, 0, 0, 0, 0},
        {"a corner twice in one triangle", {{1, 2}, {9, 2}, {1, 2}, {9, 7}, {1, 7}, {9, 2}}, false, 0, 0, 0, 0},
        {"no width", {{1, 2}, {1, 2}, {1, 7}, {1, 7}, {1, 7}, {1, 2}}, false, 0, 0, 0, 0},
        {"past the drawable range", {{1, 2}, {3.0e6f, 2}, {1, 7}, {3.0e6f, 7}, {1, 7}, {3.0e6f, 2}}, false, 0, 0, 0, 0},
        {"not a number", {{1, 2}, {9, 2}, {1, 7}, {9, 7}, {1, kNaN}, {9, 2}}, false, 0, 0, 0, 0},
    };
    for (const MatchCase& c : cases) {
        RasterVertex v[6] = {};
        const RasterVertex* at[6];
        for (int k = 0; k < 6; ++k) {
            v[k].x = c.p[k][0];
            v[k].y = c.p[k][1];
            v[k].rhw = 1.0f;
            at[k] = &v[k];
        }
        RectangleMatch m;
        const bool matched = MatchRectangle(at, at + 3, &m);
        EXPECT_EQ(matched, c.match) << c.name;
        if (!matched || !c.match) continue;
        EXPECT_EQ(m.left, c.left) << c.name;
        EXPECT_EQ(m.top, c.top) << c.name;
        EXPECT_EQ(m.right, c.right) << c.name;
        EXPECT_EQ(m.bottom, c.bottom) << c.name;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(m.x[k], std::llround(double(c.p[k][0]) * 256.0)) << c.name << " x of " << k;
            EXPECT_EQ(m.y[k], std::llround(double(c.p[k][1]) * 256.0)) << c.name << " y of " << k;
        }
        EXPECT_EQ(m.area[0] > 0, m.area[1] > 0) << c.name;
    }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// The match on four vertices answers as the match on the six corners they make: every way of
// drawing two triangles on four vertices (each vertex used) over rectangles at whole and sub-pixel
// places, ones within a snap of a rectangle, a trapezoid, a parallelogram, two vertices on one
// corner, a line, positions past the drawable range and not numbers.
TEST(RectRoadTest, MatchOnFourVerticesAnswersAsTheMatchOnSix) {
    const float kNaN = std::nanf("");
    const struct {
        const char* name;
        float p[4][2];
    } shapes[] = {
        {"rectangle", {{1, 2}, {9, 2}, {9, 7}, {1, 7}}},
        {"sub-pixel rectangle", {{1.5f, 2.25f}, {9.5f, 2.25f}, {9.5f, 7.75f}, {1.5f, 7.75f}}},
        {"one pixel", {{3, 3}, {4, 3}, {4, 4}, {3, 4}}},
        {"within a snap", {{1, 2}, {9.001f, 2}, {9, 7}, {1, 7.0009f}}},
        {"corners in another order", {{9, 7}, {1, 2}, {1, 7}, {9, 2}}},
        {"negative places", {{-40.5f, -3}, {-2, -3}, {-2, 12}, {-40.5f, 12}}},
        {"trapezoid", {{1, 2}, {9, 2}, {12, 7}, {1, 7}}},
        {"parallelogram", {{1, 2}, {9, 2}, {11, 7}, {3, 7}}},
        {"two on one corner", {{1, 2}, {9, 2}, {1, 2}, {1, 7}}},
        {"a line", {{1, 2}, {9, 2}, {5, 2}, {1, 2}}},
        {"past the drawable range", {{1, 2}, {3.0e6f, 2}, {3.0e6f, 7}, {1, 7}}},
        {"not a number", {{1, 2}, {9, 2}, {9, kNaN}, {1, 7}}},
    };
    int matched = 0;
    for (const auto& shape : shapes) {
        RasterVertex v[4] = {};
        float x[4], y[4];
        for (int c = 0; c < 4; ++c) {
            v[c].x = x[c] = shape.p[c][0];
            v[c].y = y[c] = shape.p[c][1];
            v[c].rhw = 1.0f;
        }
        for (uint32_t pattern = 0; pattern < 4096; ++pattern) {
            uint8_t corner[6];
            uint32_t used = 0;
            for (int k = 0; k < 6; ++k) {
                corner[k] = uint8_t(pattern >> (2 * k) & 3);
                used |= 1u << corner[k];
            }
            if (used != 0xF) continue;
            const RasterVertex* t[6];
            for (int k = 0; k < 6; ++k) t[k] = &v[corner[k]];
            RectangleMatch six, four;
            const bool expected = MatchRectangle(t, t + 3, &six);
            ASSERT_EQ(MatchQuad(x, y, corner, &four), expected) << shape.name << ", corners " << pattern;
            if (!expected) continue;
            ++matched;
            EXPECT_EQ(four.left, six.left) << shape.name;
            EXPECT_EQ(four.top, six.top) << shape.name;
            EXPECT_EQ(four.right, six.right) << shape.name;
            EXPECT_EQ(four.bottom, six.bottom) << shape.name;
            EXPECT_EQ(four.winding, six.winding) << shape.name;
            EXPECT_EQ(four.area[0], six.area[0]) << shape.name;
            EXPECT_EQ(four.area[1], six.area[1]) << shape.name;
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(four.x[k], six.x[k]) << shape.name << ", corner " << k;
                EXPECT_EQ(four.y[k], six.y[k]) << shape.name << ", corner " << k;
            }
        }
    }
    EXPECT_GT(matched, 0);
}

}  // namespace
}  // namespace gfxtest
