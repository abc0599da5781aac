// 3D triangles (perspective, depth-tested, Gouraud colour, one or two texture stages): the 3D
// span routine and its fused road give exactly the pixels of the per-pixel routine, whatever
// the filter, the addressing, the blending and the triangles' size and clipping; triangles with
// one rhw on all three corners (screen quads) take the affine road, again to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "GfxTestSupport.h"
#include "platform/gfx/Interpolants.h"
#include "platform/gfx/PixelPipeline.h"

namespace gfxtest {
namespace {

constexpr uint32_t kSpanW = 64, kSpanH = 48;

struct Vertex2 {  // pre-transformed, diffuse, two coordinate sets
    static constexpr uint32_t kFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex2;
    float x, y, z, rhw;
    Color diffuse;
    float u0, v0, u1, v1;
};

struct Tri {
    const char* name;
    Vertex2 v[3];
};

// Drawn in this order, each depth-tested against those before it.
const Tri kTriangles[] = {
    {"large, perspective",
     {{-4, -3, 0.5f, 1.0f, 0xFFFF8040u, -0.3f, -0.2f, 0, 0},
      {70, 2, 0.5f, 0.25f, 0x80FFFFFFu, 2.2f, 0.1f, 3, 0},
      {10, 52, 0.5f, 0.5f, 0xFF2060C0u, 0.4f, 1.9f, 0, 2}}},
    {"crossing the first in depth",
     {{5, 40, 0.2f, 0.8f, 0xFFFFFFFFu, 0, 0, 0, 0},
      {60, 30, 0.8f, 0.3f, 0x40FF0000u, 1, 0.5f, 1, 1},
      {40, 2, 0.6f, 0.6f, 0xFF00FF00u, 0.2f, 1.3f, 2, 0}}},
    {"clipped on three sides",
     {{-30, 20, 0.4f, 0.9f, 0xC0C0C0C0u, -1, -1, 0, 0},
      {30, -25, 0.3f, 0.2f, 0xFF808080u, 1.5f, 0, 1, 0},
      {95, 60, 0.45f, 0.7f, 0xFFFFFF00u, 0.5f, 2.5f, 0, 1}}},
    {"tiny",
     {{20.2f, 20.1f, 0.1f, 1.0f, 0xFFFFFFFFu, 0.1f, 0.1f, 0, 0},
      {21.9f, 20.4f, 0.1f, 0.9f, 0xFF000000u, 0.2f, 0.1f, 1, 0},
      {20.6f, 21.8f, 0.1f, 0.8f, 0xFF0000FFu, 0.1f, 0.3f, 0, 1}}},
    {"sliver",
     {{2, 45.5f, 0.05f, 1.0f, 0xFFFFFFFFu, 0, 0, 0, 0},
      {62, 44.8f, 0.05f, 0.3f, 0xFF00FFFFu, 4, 0, 2, 0},
      {3, 46.2f, 0.05f, 0.95f, 0xFFFF00FFu, 0, 0.1f, 0, 1}}},
    {"grey, the same value on every channel",
     {{30, 10, 0.3f, 1.0f, 0xFFFFFFFFu, 0.1f, -0.4f, 0, 0},
      {63, 30, 0.35f, 0.4f, 0x80808080u, 1.7f, 0.2f, 1, 0},
      {25, 47, 0.3f, 0.7f, 0x20202020u, 0.3f, 1.4f, 0, 1}}},
    {"white, no perspective",
     {{8, 8, 0.25f, 0.5f, 0xFFFFFFFFu, 0.05f, 0.05f, 0, 0},
      {40, 12, 0.25f, 0.5f, 0xFFFFFFFFu, 0.9f, 0.1f, 1, 0},
      {14, 36, 0.25f, 0.5f, 0xFFFFFFFFu, 0.1f, 0.95f, 0, 1}}},
    {"nearly white, each channel from 254 to 255 (the modulate's white skipped or not pixel by pixel)",
     {{4, 4, 0.05f, 1.0f, 0xFEFEFEFEu, 0.2f, 0.1f, 0, 0},
      {60, 10, 0.05f, 0.35f, 0xFFFFFFFFu, 1.4f, 0.3f, 1, 0},
      {12, 44, 0.05f, 0.6f, 0xFFFFFFFFu, 0.3f, 1.2f, 0, 1}}},
    {"behind everything",
     {{0, 0, 0.99f, 1.0f, 0xFF0000FFu, 0, 0, 0, 0},
      {64, 0, 0.99f, 1.0f, 0xFF0000FFu, 1, 0, 1, 0},
      {0, 48, 0.99f, 1.0f, 0xFF0000FFu, 0, 1, 0, 1}}},
};

// The same rhw on every corner: no perspective, so no division per pixel. Screen quads (one
// magnified, one minified, with flat white or flat grey diffuse), a rotated Gouraud triangle,
// clipped and tiny ones, and rhw 0 (pre-transformed vertices that leave it unset).
const Tri kConstantW[] = {
    {"screen quad, magnified, white (1 of 2)",
     {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0, 0},
      {63.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.8f, 0.0f, 1, 0},
      {-0.5f, 47.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.8f, 0, 1}}},
    {"screen quad, magnified, white (2 of 2)",
     {{63.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.8f, 0.0f, 1, 0},
      {63.5f, 47.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.8f, 0.8f, 1, 1},
      {-0.5f, 47.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.8f, 0, 1}}},
    {"grey flat diffuse, minified, rhw 0.7",
     {{4, 4, 0.4f, 0.7f, 0x80808080u, -0.6f, -0.3f, 0, 0},
      {44, 4, 0.4f, 0.7f, 0x80808080u, 2.7f, -0.3f, 2, 0},
      {4, 30, 0.4f, 0.7f, 0x80808080u, -0.6f, 1.9f, 0, 2}}},
    {"rotated, Gouraud, rhw 0.3",
     {{30, 2, 0.3f, 0.3f, 0xFFFF8040u, 0.1f, 0.0f, 0, 0},
      {62, 30, 0.35f, 0.3f, 0x40FFFFFFu, 1.3f, 0.4f, 1, 0},
      {12, 44, 0.25f, 0.3f, 0xFF2060C0u, 0.2f, 1.6f, 0, 1}}},
    {"clipped on three sides, flat colour, rhw 2.5",
     {{-30, 20, 0.2f, 2.5f, 0xC0FF8000u, -1, -1, 0, 0},
      {30, -25, 0.2f, 2.5f, 0xC0FF8000u, 1.5f, 0, 1, 0},
      {95, 60, 0.2f, 2.5f, 0xC0FF8000u, 0.5f, 2.5f, 0, 1}}},
    {"tiny, rhw 0.5",
     {{20.2f, 20.1f, 0.1f, 0.5f, 0xFFFFFFFFu, 0.1f, 0.1f, 0, 0},
      {21.9f, 20.4f, 0.1f, 0.5f, 0xFF000000u, 0.2f, 0.1f, 1, 0},
      {20.6f, 21.8f, 0.1f, 0.5f, 0xFF0000FFu, 0.1f, 0.3f, 0, 1}}},
    {"rhw 0 on every corner",
     {{10, 30, 0.15f, 0.0f, 0xFFFFFFFFu, 0.3f, 0.2f, 0, 0},
      {50, 36, 0.15f, 0.0f, 0xFFFFFFFFu, 0.9f, 0.3f, 1, 0},
      {20, 47, 0.15f, 0.0f, 0xFFFFFFFFu, 0.4f, 0.9f, 0, 1}}},
};

struct Config {
    bool twoStages, linear, blend, depthWrite;
    uint32_t address;
    uint32_t depthFunc;
    uint32_t tex0Size = 0;      // 0: 23 x 17; otherwise a square of this size
    bool tfactorAlpha = false;  // the first stage's alpha: texture x texture factor
    bool depthOff = false;
    bool untextured = false;  // no texture on either stage
    uint32_t destBlend = Blend::InvSrcAlpha;
};

// Each triangle in a draw of its own, or (`oneDraw`) all in one list, where the halves of a
// quad are drawn as a pair.
std::vector<uint32_t> Render(const Config& c, bool fast, std::span<const Tri> triangles, bool oneDraw = false) {
    auto dev = MakeDevice(kSpanW, kSpanH, true);
    SetFastPaths(dev.get(), fast);
    uint32_t seed = 5;
    const uint32_t t0w = c.tex0Size ? c.tex0Size : 23, t0h = c.tex0Size ? c.tex0Size : 17;
    std::vector<uint32_t> bg(kSpanW * kSpanH), t0(t0w * t0h), t1(8 * 8);
    for (auto* v : {&bg, &t0, &t1})
        for (uint32_t& x : *v) x = seed = seed * 1664525u + 1013904223u;
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF102030u, 1.0f, 0);
    auto tex0 = MakeTexture(dev.get(), t0w, t0h, t0);
    auto tex1 = MakeTexture(dev.get(), 8, 8, t1);
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetRenderState(RenderState::ZEnable, c.depthOff ? 0 : 1);
    dev->SetRenderState(RenderState::ZWriteEnable, c.depthWrite ? 1 : 0);
    dev->SetRenderState(RenderState::ZFunc, c.depthFunc);
    dev->SetRenderState(RenderState::AlphaBlendEnable, c.blend ? 1 : 0);
    dev->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, c.destBlend);
    const uint32_t filter = c.linear ? TextureFilter::Linear : TextureFilter::Point;
    for (uint32_t s = 0; s < 2; ++s) {
        dev->SetTexture(s, c.untextured ? nullptr : s == 0 ? tex0.get() : tex1.get());
        dev->SetTextureStageState(s, TextureStageState::TexCoordIndex, s);
        dev->SetTextureStageState(s, TextureStageState::ColorOp, TextureOp::Modulate);
        dev->SetTextureStageState(s, TextureStageState::ColorArg1, TextureArg::Texture);
        dev->SetTextureStageState(s, TextureStageState::ColorArg2, s == 0 ? TextureArg::Diffuse : TextureArg::Current);
        dev->SetTextureStageState(s, TextureStageState::AlphaOp, s == 0 ? TextureOp::Modulate : TextureOp::SelectArg2);
        dev->SetTextureStageState(s, TextureStageState::AlphaArg1, TextureArg::Texture);
        dev->SetTextureStageState(s, TextureStageState::AlphaArg2, s == 0 ? TextureArg::Diffuse : TextureArg::Current);
        dev->SetTextureStageState(s, TextureStageState::MinFilter, filter);
        dev->SetTextureStageState(s, TextureStageState::MagFilter, filter);
        dev->SetTextureStageState(s, TextureStageState::AddressU, c.address);
        dev->SetTextureStageState(s, TextureStageState::AddressV, c.address);
    }
    if (!c.twoStages) dev->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
    if (c.tfactorAlpha) {
        dev->SetRenderState(RenderState::TextureFactor, 0x80FFFFFFu);
        dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
        dev->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::TFactor);
    }
    dev->SetVertexShader(Vertex2::kFvf);
    dev->BeginScene();
    if (oneDraw) {
        std::vector<Vertex2> list;
        for (const Tri& t : triangles) list.insert(list.end(), t.v, t.v + 3);
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, uint32_t(triangles.size()), list.data(),
                                       sizeof(Vertex2)),
                  kOk);
    } else {
        for (const Tri& t : triangles)
            EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, t.v, sizeof(Vertex2)), kOk);
    }
    dev->EndScene();
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    return ReadBackBuffer(dev.get());
}

const Config kConfigs[] = {
    {false, true, false, true, TextureAddress::Wrap, CmpFunc::LessEqual},
    {false, false, false, true, TextureAddress::Wrap, CmpFunc::LessEqual},
    {true, true, false, true, TextureAddress::Wrap, CmpFunc::LessEqual},
    {true, false, true, true, TextureAddress::Clamp, CmpFunc::LessEqual},
    {false, true, true, true, TextureAddress::Mirror, CmpFunc::Less},
    {true, true, true, false, TextureAddress::Border, CmpFunc::Greater},
    {false, true, true, true, TextureAddress::Wrap, CmpFunc::Always},
    // The fused road: one linear stage, "less or equal" or no test, source over or a store.
    {false, true, true, false, TextureAddress::Clamp, CmpFunc::LessEqual},
    {false, true, true, true, TextureAddress::Wrap, CmpFunc::LessEqual, 16},
    {false, true, false, true, TextureAddress::Mirror, CmpFunc::LessEqual, 8},
    {false, true, true, true, TextureAddress::Border, CmpFunc::LessEqual, 0, true},
    {false, true, false, false, TextureAddress::Wrap, CmpFunc::LessEqual, 4, true},
    {false, true, true, false, TextureAddress::Clamp, CmpFunc::LessEqual, 16, false, true},
    // Clamped taps moved to the edge in the vectors: a small texture (most taps leave it), stored
    // with the depth written.
    {false, true, false, true, TextureAddress::Clamp, CmpFunc::LessEqual, 4},
    // A large texture: fixed coordinates fine enough that one rounding more or less in the
    // planes' arithmetic (a fused multiply-add) moves some taps' weights.
    {false, true, true, true, TextureAddress::Wrap, CmpFunc::LessEqual, 256},
};

// Every state set, with the fused road sixteen pixels at a time (where the processor has
// AVX-512), eight at a time, and not at all: the fast paths give the general path's pixels.
void ExpectSamePixels(std::span<const Tri> triangles, std::span<const Config> configs = kConfigs,
                      bool oneDraw = false) {
    for (uint32_t limit : {512u, 256u, 128u}) {
        SetSpanVectorLimit(limit);
        for (const Config& c : configs) {
            const auto fast = Render(c, true, triangles, oneDraw);
            const auto general = Render(c, false, triangles, oneDraw);
            size_t diffs = 0, first = 0;
            for (size_t i = 0; i < fast.size(); ++i)
                if (fast[i] != general[i] && diffs++ == 0) first = i;
            EXPECT_EQ(diffs, 0u) << (c.twoStages ? "two stages" : "one stage") << (c.linear ? " linear" : " point")
                                 << (c.blend ? " blended" : "") << " address " << c.address << " depth func "
                                 << c.depthFunc << (c.depthOff ? " (off)" : "") << (c.untextured ? " untextured" : "")
                                 << " dest blend " << c.destBlend << " vectors " << limit
                                 << ": first at " << first % kSpanW << "," << first / kSpanW << std::hex << " fast "
                                 << fast[first] << " general " << general[first];
        }
    }
    SetSpanVectorLimit(512);
    // The table covers something: the first configuration leaves most pixels changed.
    const auto img = Render(configs[0], true, triangles, oneDraw);
    size_t background = 0;
    for (uint32_t p : img) background += (p & 0xFFFFFF) == 0x102030u;
    EXPECT_LT(background, img.size() / 10);
}

TEST(TriangleSpanTest, PerspectiveDepthTestedTrianglesMatchTheGeneralPath) { ExpectSamePixels(kTriangles); }

TEST(TriangleSpanTest, ConstantRhwTrianglesMatchTheGeneralPath) { ExpectSamePixels(kConstantW); }

// Quads of two triangles in one list. A perspective grid of Gouraud quads split on one
// diagonal (the first half on the left of each row) and the other (the second half on the
// left), one partly off the target; halves of other diffuse forms (grey on every channel beside
// coloured: each drawn on its own), a pair folded onto one side of its shared edge (overlapping,
// so drawn one after the other), a quad whose depth rises past the cleared depth, a small
// quad at fractional corners and bands whose corners lie far off the target.
constexpr Vertex2 G(float x, float y, float rhw, Color c, float u, float v) { return {x, y, 0.3f, rhw, c, u, v, 0, 0}; }
const Tri kPairs[] = {
    {"lower half, behind the rest (1 of 2)",
     {G(-0.5f, 23.5f, 0.95f, 0xFF20A040u, 0.0f, 0.45f), G(63.5f, 23.5f, 0.45f, 0xFFFFFFFFu, 0.85f, 0.5f),
      G(-0.5f, 47.5f, 0.7f, 0xFF4060FFu, 0.05f, 0.95f)}},
    {"lower half, behind the rest (2 of 2)",
     {G(63.5f, 23.5f, 0.45f, 0xFFFFFFFFu, 0.85f, 0.5f), G(63.5f, 47.5f, 0.4f, 0xFFFF2020u, 0.9f, 1.0f),
      G(-0.5f, 47.5f, 0.7f, 0xFF4060FFu, 0.05f, 0.95f)}},
    {"grid, diagonal down-left (1 of 2)",
     {G(-0.5f, -0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f), G(31.5f, -0.5f, 0.9f, 0xFFFF8040u, 0.4f, 0.0f),
      G(-0.5f, 23.5f, 0.95f, 0xC02060C0u, 0.0f, 0.45f)}},
    {"grid, diagonal down-left (2 of 2)",
     {G(31.5f, -0.5f, 0.9f, 0xFFFF8040u, 0.4f, 0.0f), G(31.5f, 23.5f, 0.8f, 0x80FFFFFFu, 0.38f, 0.42f),
      G(-0.5f, 23.5f, 0.95f, 0xC02060C0u, 0.0f, 0.45f)}},
    {"grid, diagonal down-right (1 of 2)",
     {G(31.5f, -0.5f, 0.9f, 0xFFFF8040u, 0.4f, 0.0f), G(63.5f, -0.5f, 0.5f, 0xFF00FF00u, 0.9f, 0.05f),
      G(63.5f, 23.5f, 0.45f, 0xFF0000FFu, 0.85f, 0.5f)}},
    {"grid, diagonal down-right (2 of 2)",
     {G(31.5f, -0.5f, 0.9f, 0xFFFF8040u, 0.4f, 0.0f), G(63.5f, 23.5f, 0.45f, 0xFF0000FFu, 0.85f, 0.5f),
      G(31.5f, 23.5f, 0.8f, 0x80FFFFFFu, 0.38f, 0.42f)}},
    {"partly off the target (1 of 2)",
     {G(40.2f, 23.5f, 0.7f, 0xFFFFFFFFu, 0.2f, 0.5f), G(80.3f, 30.1f, 0.3f, 0xFFFFFFFFu, 1.6f, 0.6f),
      G(45.1f, 55.7f, 0.6f, 0xFFFFFFFFu, 0.3f, 1.4f)}},
    {"partly off the target (2 of 2)",
     {G(80.3f, 30.1f, 0.3f, 0xFFFFFFFFu, 1.6f, 0.6f), G(70.9f, 60.2f, 0.35f, 0xFFFFFFFFu, 1.5f, 1.5f),
      G(45.1f, 55.7f, 0.6f, 0xFFFFFFFFu, 0.3f, 1.4f)}},
    {"grey half, the same value on every channel",
     {G(2, 26, 1.0f, 0x80808080u, 0.1f, 0.6f), G(20, 26, 0.8f, 0x40404040u, 0.5f, 0.6f),
      G(2, 46, 0.9f, 0xC0C0C0C0u, 0.1f, 1.1f)}},
    {"coloured half beside it",
     {G(20, 26, 0.8f, 0x40404040u, 0.5f, 0.6f), G(24, 46, 0.7f, 0xFFFF0000u, 0.6f, 1.1f),
      G(2, 46, 0.9f, 0xFFC0C0C0u, 0.1f, 1.1f)}},
    {"folded pair (1 of 2)",
     {G(26, 28, 0.6f, 0xA0FFFF00u, 0.0f, 0.0f), G(40, 28, 0.5f, 0xA0FFFF00u, 1.0f, 0.0f),
      G(26, 44, 0.6f, 0xA0FFFF00u, 0.0f, 1.0f)}},
    {"folded pair (2 of 2), on the same side of the shared edge",
     {G(26, 28, 0.6f, 0x6000FFFFu, 0.0f, 0.0f), G(40, 28, 0.5f, 0x6000FFFFu, 1.0f, 0.0f),
      G(36, 40, 0.55f, 0x6000FFFFu, 0.7f, 0.8f)}},
    {"depth rising past the cleared depth (1 of 2)",
     {{8.5f, 30.5f, 0.6f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0, 0},
      {30.5f, 30.5f, 1.4f, 0.8f, 0xFFFFFFFFu, 1.0f, 0.0f, 0, 0},
      {8.5f, 47.5f, 0.6f, 0.9f, 0xFFFFFFFFu, 0.0f, 1.0f, 0, 0}}},
    {"depth rising past the cleared depth (2 of 2)",
     {{30.5f, 30.5f, 1.4f, 0.8f, 0xFFFFFFFFu, 1.0f, 0.0f, 0, 0},
      {30.5f, 47.5f, 1.4f, 0.7f, 0xFFFFFFFFu, 1.0f, 1.0f, 0, 0},
      {8.5f, 47.5f, 0.6f, 0.9f, 0xFFFFFFFFu, 0.0f, 1.0f, 0, 0}}},
    {"small quad at fractional corners (1 of 2)",
     {G(41.3f, 2.7f, 0.9f, 0xFFFFFFFFu, 0.0f, 0.0f), G(58.6f, 4.1f, 0.6f, 0xFF80FF80u, 0.9f, 0.1f),
      G(43.2f, 19.9f, 0.8f, 0xFFFF8080u, 0.1f, 0.9f)}},
    {"small quad at fractional corners (2 of 2)",
     {G(58.6f, 4.1f, 0.6f, 0xFF80FF80u, 0.9f, 0.1f), G(55.4f, 21.3f, 0.5f, 0xFF8080FFu, 1.0f, 1.0f),
      G(43.2f, 19.9f, 0.8f, 0xFFFF8080u, 0.1f, 0.9f)}},
    // Edges from far off the target: their rows' bounds are large numbers (the second band's
    // larger than a double holds exactly).
    {"wide band, its corners far off the target (1 of 2)",
     {G(-900000.3f, 3.7f, 0.9f, 0xFFFFFFFFu, 0.0f, 0.0f), G(900000.6f, 12.2f, 0.5f, 0xFF80FF80u, 1.0f, 0.1f),
      G(-900000.3f, 36.1f, 0.8f, 0xFFFF8080u, 0.0f, 0.9f)}},
    {"wide band, its corners far off the target (2 of 2)",
     {G(900000.6f, 12.2f, 0.5f, 0xFF80FF80u, 1.0f, 0.1f), G(900000.6f, 44.9f, 0.6f, 0xFF8080FFu, 1.0f, 1.0f),
      G(-900000.3f, 36.1f, 0.8f, 0xFFFF8080u, 0.0f, 0.9f)}},
    {"diagonal band from far off the target (1 of 2)",
     {G(-900000.2f, -899997.4f, 0.9f, 0xFFFFFFFFu, 0.0f, 0.0f), G(900000.7f, 900009.1f, 0.5f, 0xFF80FF80u, 1.0f, 0.1f),
      G(-900000.2f, -899977.6f, 0.8f, 0xFFFF8080u, 0.0f, 0.9f)}},
    {"diagonal band from far off the target (2 of 2)",
     {G(900000.7f, 900009.1f, 0.5f, 0xFF80FF80u, 1.0f, 0.1f), G(900000.7f, 900029.3f, 0.6f, 0xFF8080FFu, 1.0f, 1.0f),
      G(-900000.2f, -899977.6f, 0.8f, 0xFFFF8080u, 0.0f, 0.9f)}},
};

// The halves of a quad meeting on a row are shaded as one run, each pixel with its own
// triangle's planes: the general path's pixels, with every state set; and the pixels of the
// same triangles drawn one per draw.
TEST(TriangleSpanTest, QuadHalvesDrawnAsPairsMatchTheGeneralPath) {
    ExpectSamePixels(kPairs, kConfigs, true);
    for (const Config& c : {kConfigs[0], kConfigs[7], kConfigs[8]})
        EXPECT_EQ(Render(c, true, kPairs, true), Render(c, true, kPairs, false)) << c.address;
}

// A cooldown wipe: eight sectors of a square (larger than the target, so clipped on every side)
// around its centre, each a triangle of one translucent colour, drawn one after the other, the
// first partly swept; a sliver and a fractional one of other colours; a gradient band of two
// triangles and a Gouraud triangle past the edge.
const Tri kFlatSectors[] = {
    {"sector 0, partly swept",
     {{44, -2, 0, 1, 0x96000000u, 0, 0, 0, 0}, {66, -2, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 1, sloping depth",
     {{66, -2, 0.2f, 1, 0x96000000u, 0, 0, 0, 0}, {66, 24, 0.8f, 1, 0x96000000u, 0, 0, 0, 0}, {32, 24, 0.5f, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 2",
     {{32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {66, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {66, 50, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 3",
     {{32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {66, 50, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, 50, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 4",
     {{32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, 50, 0, 1, 0x96000000u, 0, 0, 0, 0}, {-2, 50, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 5",
     {{-2, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {-2, 50, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 6",
     {{-2, -2, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}, {-2, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sector 7",
     {{-2, -2, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, -2, 0, 1, 0x96000000u, 0, 0, 0, 0}, {32, 24, 0, 1, 0x96000000u, 0, 0, 0, 0}}},
    {"sliver, opaque red",
     {{1, 30.5f, 0, 1, 0xFFFF0000u, 0, 0, 0, 0}, {63, 30.1f, 0, 1, 0xFFFF0000u, 0, 0, 0, 0}, {2, 31.4f, 0, 1, 0xFFFF0000u, 0, 0, 0, 0}}},
    {"fractional corners, translucent cyan, sloping depth",
     {{10.3f, 3.7f, 0.3f, 1, 0x4000FFFFu, 0, 0, 0, 0}, {29.6f, 8.2f, 0.9f, 1, 0x4000FFFFu, 0, 0, 0, 0}, {14.5f, 40.9f, -0.1f, 1, 0x4000FFFFu, 0, 0, 0, 0}}},
    {"gradient band, left half (1 of 2)",
     {{3, 20, 0.1f, 1, 0x60FFFFFFu, 0, 0, 0, 0}, {33.5f, 20, 0.1f, 1, 0xE02060C0u, 0, 0, 0, 0}, {3, 38, 0.1f, 1, 0x60FFFFFFu, 0, 0, 0, 0}}},
    {"gradient band, left half (2 of 2)",
     {{33.5f, 20, 0.1f, 1, 0xE02060C0u, 0, 0, 0, 0}, {33.5f, 38, 0.1f, 1, 0xE02060C0u, 0, 0, 0, 0}, {3, 38, 0.1f, 1, 0x60FFFFFFu, 0, 0, 0, 0}}},
    {"Gouraud past the right edge, overbright corners",
     {{40, 2, 0.2f, 1, 0xFF000000u, 0, 0, 0, 0}, {90, 12, 0.9f, 1, 0x10FFFFFFu, 0, 0, 0, 0}, {50, 47, 0.4f, 1, 0xFFFF0000u, 0, 0, 0, 0}}},
    {"across the sloping ones, translucent green, depth 0.5",
     {{20, 10, 0.5f, 1, 0x8000FF00u, 0, 0, 0, 0}, {64, 6, 0.5f, 1, 0x8000FF00u, 0, 0, 0, 0}, {40, 44, 0.5f, 1, 0x8000FF00u, 0, 0, 0, 0}}},
};

// No texture bound: one or two stages over diffuse (and the texture factor), blended source
// over, added, or stored, with the depth test off or on (with and without depth writes).
const Config kUntextured[] = {
    {false, true, true, false, TextureAddress::Clamp, CmpFunc::LessEqual, 0, false, true, true},
    {false, true, false, false, TextureAddress::Clamp, CmpFunc::LessEqual, 0, false, true, true},
    {true, false, true, false, TextureAddress::Wrap, CmpFunc::LessEqual, 0, false, true, true},
    {false, true, true, false, TextureAddress::Clamp, CmpFunc::LessEqual, 0, true, true, true},
    {false, true, true, false, TextureAddress::Clamp, CmpFunc::LessEqual, 0, false, true, true, Blend::One},
    {false, true, true, true, TextureAddress::Clamp, CmpFunc::LessEqual, 0, false, false, true},
    {false, true, false, true, TextureAddress::Clamp, CmpFunc::Less, 0, false, false, true},
    {true, true, true, false, TextureAddress::Clamp, CmpFunc::Always, 0, true, false, true},
    {false, true, true, true, TextureAddress::Clamp, CmpFunc::Greater, 0, false, false, true, Blend::One},
};

TEST(TriangleSpanTest, UntexturedTrianglesMatchTheGeneralPath) {
    ExpectSamePixels(kFlatSectors, kUntextured);
    ExpectSamePixels(kConstantW, kUntextured);
}

// The affine road is taken exactly when the three rhw are the same number, bit for bit.
TEST(TriangleSpanTest, PerspectiveIsOffOnlyForBitEqualRhw) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float rhw[3];
        bool perspective;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f}, false},
        {{0.3f, 0.3f, 0.3f}, false},
        {{0.0f, 0.0f, 0.0f}, false},  // left unset by the caller: drawn affine
        {{1.0f, 1.0f, std::nextafter(1.0f, 2.0f)}, true},
        {{0.0f, -0.0f, 0.0f}, true},
        {{nan, nan, nan}, true},
    };
    for (const auto& c : cases) {
        platform::gfx::RasterVertex v[3] = {};
        const float xy[3][2] = {{0, 0}, {10, 0}, {0, 10}};
        for (int i = 0; i < 3; ++i) {
            v[i].x = xy[i][0];
            v[i].y = xy[i][1];
            v[i].rhw = c.rhw[i];
            v[i].attr[0] = float(i);
        }
        platform::gfx::PrimitiveSetup s;
        platform::gfx::SetupTriangle(v[0], v[1], v[2], 1, s);
        EXPECT_EQ(s.perspective, c.perspective) << c.rhw[0] << " " << c.rhw[1] << " " << c.rhw[2];
        // Affine planes hold the attribute itself (1 over 10 pixels along x), not attribute x rhw.
        if (!c.perspective) {
            EXPECT_EQ(s.attr[0].dx, 0.1f);
        }
    }
}

}  // namespace
}  // namespace gfxtest
