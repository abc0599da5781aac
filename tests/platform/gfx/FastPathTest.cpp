// The rectangle fast path and the vector span routine give exactly the pixels of the general
// triangle path and the per-pixel routine.
#include <gtest/gtest.h>

#include <limits>

#include "GfxTestSupport.h"
#include "platform/gfx/RectangleFastPath.h"

namespace gfxtest {
namespace {

// One sprite and the states it is drawn with. The corners may be given in either order, so x0 > x1
// turns the sprite round. Alpha arguments are not part of the case: Render fixes them to texture
// and diffuse.
struct SpriteCase {
    const char* name;
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    Color diffuse;
    uint32_t colorOp, colorArg1, colorArg2, alphaOp;
    bool blend, linear;
    uint32_t address;
    PrimitiveType submit;
};

// Draws the case on a new device with the fast paths on or off and returns the target's pixels.
// Nothing else depends on `fast`, so a difference between two calls comes from the path taken.
std::vector<uint32_t> Render(const SpriteCase& c, bool fast, Format targetFormat) {
    auto dev = MakeDevice(61, 47);
    SetFastPaths(dev.get(), fast);
    RefPtr<ISurface> rt;
    // The format with alpha needs a target of its own; otherwise the device's current target is
    // used. Either way `rt` is the surface read at the end.
    if (targetFormat == Format::A8R8G8B8) {
        dev->CreateRenderTarget(61, 47, Format::A8R8G8B8, MultiSampleType::None, true, rt.put());
        dev->SetRenderTarget(rt.get(), nullptr);
    } else {
        dev->GetRenderTarget(rt.put());
    }
    // A busy background.
    const auto bg = Noise(47, 99);
    for (int y = 0; y < 47; ++y) {
        const Rect r{0, y, 61, y + 1};
        dev->Clear(1, &r, ClearFlags::Target, bg[y], 1.0f, 0);
    }
    // 13 by 9 texels, so a sprite from 3 to 16 across and 4 to 13 down has one texel to a pixel.
    auto tex = MakeTexture(dev.get(), 13, 9, Noise(13 * 9, 7));
    // Comes before the case's own states, which must have the last word where both set the same
    // one.
    Set2DStates(dev.get());
    dev->SetRenderState(RenderState::AlphaBlendEnable, c.blend);
    // Has an effect just in the cases that name TFactor as a colour argument.
    dev->SetRenderState(RenderState::TextureFactor, 0x9060C030u);
    dev->SetTexture(0, tex.get());
    dev->SetTextureStageState(0, TextureStageState::ColorOp, c.colorOp);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, c.colorArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg2, c.colorArg2);
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, c.alphaOp);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    const uint32_t filter = c.linear ? TextureFilter::Linear : TextureFilter::Point;
    dev->SetTextureStageState(0, TextureStageState::MinFilter, filter);
    dev->SetTextureStageState(0, TextureStageState::MagFilter, filter);
    dev->SetTextureStageState(0, TextureStageState::AddressU, c.address);
    dev->SetTextureStageState(0, TextureStageState::AddressV, c.address);
    // Seen in the Border cases alone; a strong colour with half alpha makes a misplaced edge texel
    // easy to tell.
    dev->SetTextureStageState(0, TextureStageState::BorderColor, 0x80FF00FFu);
    DrawQuad(dev.get(), c.x0, c.y0, c.x1, c.y1, c.diffuse, c.u0, c.v0, c.u1, c.v1, c.submit);
    dev->SetTexture(0, nullptr);
    return ReadSurface(rt.get());
}

TEST(FastPathTest, SpritesMatchTheGeneralPath) {
    const uint32_t T = TextureArg::Texture, D = TextureArg::Diffuse, F = TextureArg::TFactor;
    const uint32_t sel = TextureOp::SelectArg1, mod = TextureOp::Modulate;
    const auto strip = PrimitiveType::TriangleStrip, list = PrimitiveType::TriangleList;
    // The rows vary placement, scale, filter, address mode, stage operations, blending and the way
    // the quad is submitted. "stretched x3", for example, spans 39 by 27 pixels, three for each
    // texel, from a corner off the pixel grid.
    const SpriteCase cases[] = {
        {"1:1 at integers", 3, 4, 16, 13, 0, 0, 1, 1, 0xFFFFFFFFu, sel, T, D, sel, true, false, TextureAddress::Clamp, strip},
        {"1:1 half-pixel", 2.5f, 3.5f, 15.5f, 12.5f, 0, 0, 1, 1, 0xFFFFFFFFu, sel, T, D, sel, true, false, TextureAddress::Clamp, list},
        {"1:1 half-pixel bilinear", 2.5f, 3.5f, 15.5f, 12.5f, 0, 0, 1, 1, 0xFFFFFFFFu, mod, T, D, mod, true, true, TextureAddress::Clamp, strip},
        {"1:1 integer bilinear", 3, 4, 16, 13, 0, 0, 1, 1, 0xC0FFFFFFu, mod, T, D, mod, true, true, TextureAddress::Border, strip},
        {"1:1 tinted opaque", 30.5f, 20.5f, 43.5f, 29.5f, 0, 0, 1, 1, 0xFF80C0FFu, mod, T, D, sel, false, true, TextureAddress::Clamp, list},
        {"stretched x3", 1.25f, 2.75f, 40.25f, 29.75f, 0, 0, 1, 1, 0xC0FF8040u, mod, T, D, mod, true, false, TextureAddress::Clamp, strip},
        {"shrunk", 0, 0, 7, 5, 0, 0, 1, 1, 0xFFFFFFFFu, sel, T, D, sel, true, false, TextureAddress::Wrap, list},
        {"mirrored rect", 50, 40, 10, 2, 0.1f, 0.2f, 0.9f, 0.7f, 0x80FFFFFFu, mod, T, F, mod, true, false, TextureAddress::Wrap, strip},
        {"bilinear border", -3.3f, -2.1f, 70.6f, 50.2f, -0.2f, -0.1f, 1.3f, 1.2f, 0xFFFFFFFFu, sel, T, D, sel, true, true, TextureAddress::Border, list},
        {"bilinear wrap", 5, 5, 55, 45, 0, 0, 3, 2, 0xFF808080u, mod, T, D, sel, true, true, TextureAddress::Wrap, strip},
        {"opaque select", 8, 8, 60, 46, 0, 0, 1, 1, 0xFFFFFFFFu, sel, T, D, sel, false, false, TextureAddress::Clamp, list},
        {"tint only", 8.5f, 1.5f, 30.5f, 20.5f, 0, 0, 1, 1, 0x40FFFFFFu, sel, F, D, mod, true, false, TextureAddress::Clamp, strip},
        {"diffuse only", 8, 1, 31, 21, 0, 0, 1, 1, 0x7F3366FFu, sel, D, T, TextureOp::Disable, true, false, TextureAddress::Clamp, list},
        {"clipped by the target", -20, -30, 90, 20, 0, 0, 1, 1, 0xFFFFFFFFu, mod, T, D, sel, true, false, TextureAddress::Mirror, strip},
    };
    for (const SpriteCase& c : cases)
        for (Format f : {Format::X8R8G8B8, Format::A8R8G8B8}) {
            // The two renders share case and format, so the general path is the reference for the
            // fast one. Both formats are run because they differ in whether the target keeps
            // alpha.
            const auto fast = Render(c, true, f), general = Render(c, false, f);
            size_t diffs = 0, first = 0;
            for (size_t i = 0; i < fast.size(); ++i)
                if (fast[i] != general[i] && diffs++ == 0) first = i;
            EXPECT_EQ(diffs, 0u) << c.name << (f == Format::A8R8G8B8 ? " A8R8G8B8" : " X8R8G8B8") << ": first at "
                                 << first % 61 << "," << first / 61 << " fast " << std::hex << fast[first]
                                 << " general " << general[first];
        }
}

// Scaled bilinear sprites one draw call apart or in one call, over the same columns, each with its
// own texture columns: what one worked out for its rows is not taken by the next.
TEST(FastPathTest, ScaledSpritesOverTheSameColumnsKeepTheirOwnTexels) {
    // Three sprites stacked over the columns x0 to x1, each with its own pair of u values. Equal
    // columns with different u are what would expose texel positions carried over from the sprite
    // before.
    struct Stack {
        const char* name;
        float x0, x1;
        float u[3][2];  // per sprite: u at the left and right edges
        bool oneCall;
    };
    const Stack stacks[] = {
        {"one call, u shifted", 4.5f, 44.5f, {{0, 1}, {0.25f, 1.25f}, {0, 1}}, true},
        {"one call, u scaled", 3, 43, {{0, 1}, {0, 0.5f}, {0.5f, 2}}, true},
        {"calls, mirrored", 6.25f, 50.75f, {{0, 1}, {1, 0}, {0.1f, 0.9f}}, false},
        {"calls, wide", 0, 61, {{-0.2f, 1.2f}, {0, 1}, {0, 3}}, false},
    };
    for (const Stack& c : stacks) {
        std::vector<uint32_t> out[2];
        // The flag is also the index: out[0] holds the general path's picture and out[1] the fast
        // one's.
        for (int fast = 0; fast < 2; ++fast) {
            auto dev = MakeDevice(61, 47);
            SetFastPaths(dev.get(), fast != 0);
            auto tex = MakeTexture(dev.get(), 13, 9, Noise(13 * 9, 11));
            Set2DStates(dev.get());
            dev->SetTexture(0, tex.get());
            dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
            dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
            dev->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
            dev->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Linear);
            dev->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
            // u leaves 0 to 1 in several stacks, and wrapping repeats the texture there.
            dev->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Wrap);
            dev->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Clamp);
            dev->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
            std::vector<VertexRhwDiffuseTex1> list;
            for (int k = 0; k < 3; ++k) {
                // The sprites take rows from 2, 17 and 32 and are 13 high, so two rows lie between
                // them and they do not overlap.
                const float y0 = 2.0f + 15.0f * float(k), y1 = y0 + 13.0f;
                // Alpha drops by 0x20 a sprite: 0xFF, 0xDF, 0xBF. The colour bits stay white.
                const Color d = 0xFFFFFFFFu - 0x20000000u * uint32_t(k);
                const VertexRhwDiffuseTex1 q[4] = {{c.x0, y0, 0, 1, d, c.u[k][0], 0},
                                                   {c.x1, y0, 0, 1, d, c.u[k][1], 0},
                                                   {c.x0, y1, 0, 1, d, c.u[k][0], 1},
                                                   {c.x1, y1, 0, 1, d, c.u[k][1], 1}};
                // Corners come as top left, top right, bottom left, bottom right; the two
                // triangles share the diagonal from q[1] to q[2].
                list.insert(list.end(), {q[0], q[1], q[2], q[2], q[1], q[3]});
                // Drawn at once and then emptied, so each call holds one sprite. Without the
                // clear, the next call would draw the first sprite's two triangles again.
                if (!c.oneCall) {
                    EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, list.data(), sizeof(list[0])), kOk);
                    list.clear();
                }
            }
            // Here the list has grown to 18 vertices, and the three sprites go out as six
            // triangles.
            if (c.oneCall) {
                EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 6, list.data(), sizeof(list[0])), kOk);
            }
            dev->SetTexture(0, nullptr);
            out[fast] = ReadBackBuffer(dev.get());
        }
        EXPECT_EQ(out[1], out[0]) << c.name;
    }
}

TEST(FastPathTest, RectangleCoversWhatTheTrianglesCover) {
    // Every corner arrangement of the two triangles gives the same pixels with the fast path on.
    auto draw = [](bool fast, PrimitiveType t, float x0, float y0, float x1, float y1) {
        auto dev = MakeDevice(12, 12);
        SetFastPaths(dev.get(), fast);
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        // Colour comes from diffuse alone, so no texture is needed and the pictures differ in
        // coverage only.
        dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
        dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
        DrawQuad(dev.get(), x0, y0, x1, y1, 0xFF00FF00u, 0, 0, 1, 1, t);
        return ReadBackBuffer(dev.get());
    };
    // Edges at 1 and 5 run through pixel centres, where the fill rule decides which side owns the
    // pixel; those at 0.5 and 4.5 run between them. The third rectangle has left and right
    // swapped, the fourth top and bottom.
    const float coords[][4] = {{1, 1, 5, 5}, {0.5f, 0.5f, 4.5f, 4.5f}, {5.2f, 1.7f, 0.9f, 8.01f}, {2, 9.5f, 11.5f, 3}};
    for (const auto& c : coords)
        for (auto t : {PrimitiveType::TriangleStrip, PrimitiveType::TriangleList})
            EXPECT_EQ(draw(true, t, c[0], c[1], c[2], c[3]), draw(false, t, c[0], c[1], c[2], c[3]))
                << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
}

// A rectangle can step its texture coordinates evenly only if the perspective term is the same at
// its corners; otherwise they do not change linearly across it.
TEST(FastPathTest, AffineRectangleNeedsOneRhwOnEveryCorner) {
    // Two triangles over [1, 5) x [1, 5), corners TL TR BL then TR BR BL (TR and BL given twice,
    // as separate vertices); `rhw[k]` is vertex k's.
    struct Case {
        const char* name;
        float rhw[6];
        bool matches;
    };
    // NaN compares unequal even to itself, so six identical entries still must not count as one
    // rhw.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the second row, vertices 1 and 3 are both the top right corner and agree with each other
    // but not with the rest. In the third, vertex 5 disagrees with vertex 2, its twin at the
    // bottom left. In the fourth, vertex 4 is the bottom right, which the first triangle does not
    // hold.
    const Case cases[] = {
        {"one rhw", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, true},
        {"one corner apart, both copies", {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.5f}, false},
        {"a repeated corner's copies disagree", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f}, false},
        {"the corner only the second triangle holds", {0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f}, false},
        {"not a number", {nan, nan, nan, nan, nan, nan}, false},
    };
    const float corners[6][2] = {{1, 1}, {5, 1}, {1, 5}, {5, 1}, {5, 5}, {1, 5}};
    for (const Case& c : cases) {
        // Zeroed first, so the vertices differ in position and rhw and in nothing else that could
        // decide the match.
        platform::gfx::RasterVertex v[6] = {};
        for (int k = 0; k < 6; ++k) {
            v[k].x = corners[k][0];
            v[k].y = corners[k][1];
            v[k].rhw = c.rhw[k];
        }
        const platform::gfx::RasterVertex* t1[3] = {&v[0], &v[1], &v[2]};
        const platform::gfx::RasterVertex* t2[3] = {&v[3], &v[4], &v[5]};
        platform::gfx::AffineRectangle m;
        // Only the answer is checked; what a match writes to `m` is not looked at.
        EXPECT_EQ(platform::gfx::MatchAffineRectangle(t1, t2, 0, &m), c.matches) << c.name;
    }
}

}  // namespace
}  // namespace gfxtest
