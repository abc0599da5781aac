// The stage set-ups of the engine's sprite colour and alpha modes, drawn through the device on a
// known texel, diffuse colour and tint, into an A8R8G8B8 render target; then source-alpha blending.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace gfxtest {
namespace {

// Alpha 0x80, red 0xC0, green 0x60, blue 0x20. The three colour bytes differ, so a swapped channel
// changes the result.
constexpr Color kTexel = 0x80C06020u;
constexpr Color kDiffuse = 0xFF408020u;
constexpr Color kFactor = 0x40102030u;  // tint: red 0x10, green 0x20, blue 0x30, alpha 0x40

// One row of a mode table. In colour rows `expect` is 0xRRGGBB without alpha; in alpha rows it is
// the alpha byte already shifted down to 0..0xFF.
struct StageCase {
    const char* name;
    uint32_t op, arg1, arg2;
    uint32_t expect;  // the channels of interest (colour: RGB, alpha: A)
};

// Holds one device, a one-texel texture and a 4 x 4 target with a real alpha channel. Tests set
// stage 0 and then call DrawAndRead. Members are destroyed in reverse order, so the target and
// texture references go before the device.
class ColorModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev = MakeDevice(8, 8);
        tex = MakeTexture(dev.get(), 1, 1, {kTexel});
        // The target needs stored alpha because the tests read the top byte; the X8R8G8B8 back
        // buffer reads back as 0xFF there.
        ASSERT_EQ(dev->CreateRenderTarget(4, 4, Format::A8R8G8B8, MultiSampleType::None, true, target.put()), kOk);
        ASSERT_EQ(dev->SetRenderTarget(target.get(), nullptr), kOk);
        // Lighting is on by default and could replace the vertex diffuse colour that the expected
        // values rely on.
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        dev->SetRenderState(RenderState::TextureFactor, kFactor);
        dev->SetTexture(0, tex.get());
    }
    // The device holds its own reference to a bound texture, so the binding is dropped before the
    // members are released.
    void TearDown() override { dev->SetTexture(0, nullptr); }
    uint32_t DrawAndRead() {
        dev->Clear(0, nullptr, ClearFlags::Target, 0, 1.0f, 0);
        DrawQuad(dev.get(), -0.5f, -0.5f, 3.5f, 3.5f, kDiffuse);
        // Index 6 is column 2 of row 1 in a target four pixels wide, a pixel well inside the quad.
        return ReadSurface(target.get())[1 * 4 + 2];
    }
    RefPtr<IDevice> dev;
    RefPtr<ITexture> tex;
    RefPtr<ISurface> target;
};

TEST_F(ColorModeTest, ColourModesOnKnownTexelAndTint) {
    // Modulate multiplies and divides by 255: red 0xC0 x 0x40 is 192 * 64 / 255 = 48.2, so 0x30.
    // Subtract stops at zero: blue 0x20 - 0x30 gives 0x00. A second argument of 0 is a filler,
    // since SelectArg1 reads only the first.
    const StageCase cases[] = {
        {"0 texture", TextureOp::SelectArg1, TextureArg::Texture, 0, 0xC06020},
        {"1 diffuse", TextureOp::SelectArg1, TextureArg::Diffuse, 0, 0x408020},
        {"2 texture x diffuse", TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, 0x303004},
        {"3 texture x tint", TextureOp::Modulate, TextureArg::Texture, TextureArg::TFactor, 0x0C0C06},
        {"4 texture + tint", TextureOp::Add, TextureArg::Texture, TextureArg::TFactor, 0xD08050},
        {"5 tint", TextureOp::SelectArg1, TextureArg::TFactor, 0, 0x102030},
        {"6 texture - tint", TextureOp::Subtract, TextureArg::Texture, TextureArg::TFactor, 0xB04000},
    };
    for (const StageCase& c : cases) {
        dev->SetTextureStageState(0, TextureStageState::ColorOp, c.op);
        dev->SetTextureStageState(0, TextureStageState::ColorArg1, c.arg1);
        dev->SetTextureStageState(0, TextureStageState::ColorArg2, c.arg2);
        // Alpha stays on the plain texel, so the 0x80 check below shows that a colour operation
        // leaves alpha alone.
        dev->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
        dev->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
        // The same pixel is required with the fast paths switched on and off.
        for (bool fast : {true, false}) {
            SetFastPaths(dev.get(), fast);
            const uint32_t px = DrawAndRead();
            EXPECT_EQ(px & 0xFFFFFF, c.expect) << c.name << (fast ? " fast" : " general");
            EXPECT_EQ(px >> 24, 0x80u) << c.name;
        }
    }
}

TEST_F(ColorModeTest, AlphaModesOnKnownTexelAndTint) {
    // Worked on alpha alone: texel x tint is 128 * 64 / 255 = 32.1, so 0x20, and texel + tint is
    // 0x80 + 0x40 = 0xC0. Number 5, the bare tint, appears only in the colour table.
    const StageCase cases[] = {
        {"0 texture", TextureOp::SelectArg1, TextureArg::Texture, 0, 0x80},
        {"1 diffuse", TextureOp::SelectArg1, TextureArg::Diffuse, 0, 0xFF},
        {"2 texture x diffuse", TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, 0x80},
        {"3 texture x tint", TextureOp::Modulate, TextureArg::Texture, TextureArg::TFactor, 0x20},
        {"4 texture + tint", TextureOp::Add, TextureArg::Texture, TextureArg::TFactor, 0xC0},
        {"6 texture - tint", TextureOp::Subtract, TextureArg::Texture, TextureArg::TFactor, 0x40},
    };
    // Colour is fixed to the texel once for the whole loop, so a changed RGB value would mean that
    // an alpha operation leaked into it.
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    for (const StageCase& c : cases) {
        dev->SetTextureStageState(0, TextureStageState::AlphaOp, c.op);
        dev->SetTextureStageState(0, TextureStageState::AlphaArg1, c.arg1);
        dev->SetTextureStageState(0, TextureStageState::AlphaArg2, c.arg2);
        for (bool fast : {true, false}) {
            SetFastPaths(dev.get(), fast);
            const uint32_t px = DrawAndRead();
            EXPECT_EQ(px >> 24, c.expect) << c.name << (fast ? " fast" : " general");
            EXPECT_EQ(px & 0xFFFFFF, 0xC06020u) << c.name;
        }
    }
}

TEST_F(ColorModeTest, SourceAlphaBlendingOverBackground) {
    // Back buffer (X8R8G8B8): 0x204060 under the texel (alpha 0x80):
    // round((s * 128 + d * 127) / 255) per channel.
    ASSERT_EQ(dev->SetRenderTarget(nullptr, nullptr), kOk);
    RefPtr<ISurface> bb;
    dev->GetBackBuffer(0, BackBufferType::Mono, bb.put());
    ASSERT_EQ(dev->SetRenderTarget(bb.get(), nullptr), kOk);
    // This test sets no blend state before the first loop, so the source-alpha factors come from
    // this helper.
    Set2DStates(dev.get());
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
    for (bool fast : {true, false}) {
        SetFastPaths(dev.get(), fast);
        dev->Clear(0, nullptr, ClearFlags::Target, 0x00204060u, 1.0f, 0);
        DrawQuad(dev.get(), 0, 0, 8, 8, kDiffuse);
        // Red is (192 * 128 + 32 * 127) / 255 = 112.3, so 0x70. Blue is (32 * 128 + 96 * 127) /
        // 255 = 63.9, so 0x40; cutting the fraction off would give 0x3F.
        EXPECT_EQ(ReadBackBuffer(dev.get())[3 * 8 + 3], 0xFF705040u) << (fast ? "fast" : "general");
    }
    // Additive (one, one) saturates.
    dev->SetRenderState(RenderState::SrcBlend, Blend::One);
    // The loop ended with the fast paths off, so the additive case runs on the general path.
    dev->SetRenderState(RenderState::DestBlend, Blend::One);
    dev->Clear(0, nullptr, ClearFlags::Target, 0x00A04060u, 1.0f, 0);
    DrawQuad(dev.get(), 0, 0, 8, 8, kDiffuse);
    // Red 0xA0 + 0xC0 = 0x160 is held at 0xFF, while green 0x40 + 0x60 and blue 0x60 + 0x20 stay
    // in range.
    EXPECT_EQ(ReadBackBuffer(dev.get())[0], 0xFFFFA080u);
}

}  // namespace
}  // namespace gfxtest
