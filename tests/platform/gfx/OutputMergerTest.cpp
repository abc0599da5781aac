// Alpha test, blend factors and operations, colour write mask.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "platform/gfx/OutputMerger.h"

namespace gfxtest {
namespace {

// Calls BlendPixel directly, without a device. Products are divided by 255 and rounded to nearest:
// in "src colour" red is 192 * 192 / 255 = 144.56, stored as 0x91. Differences stop at 0:
// "subtract" has green 0x40 - 0x60, stored as 0.
TEST(OutputMergerTest, BlendFactorsAndOperations) {
    const uint32_t src = 0x80C04020u, dst = 0x40206080u;
    struct Case {
        const char* name;
        uint32_t srcBlend, destBlend, op;
        uint32_t expect;
    } cases[] = {
        {"one zero", Blend::One, Blend::Zero, BlendOp::Add, src},
        {"zero one", Blend::Zero, Blend::One, BlendOp::Add, dst},
        {"one one saturates", Blend::One, Blend::One, BlendOp::Add, 0xC0E0A0A0u},
        {"dest alpha", Blend::SrcAlpha, Blend::DestAlpha, BlendOp::Add, 0x50683830u},
        {"src colour", Blend::SrcColor, Blend::Zero, BlendOp::Add, 0x40911004u},
        {"subtract", Blend::One, Blend::One, BlendOp::Subtract, 0x40A00000u},
        {"reverse subtract", Blend::One, Blend::One, BlendOp::RevSubtract, 0x00002060u},
        {"min", Blend::One, Blend::One, BlendOp::Min, 0x40204020u},
        {"max", Blend::One, Blend::One, BlendOp::Max, 0x80C06080u},
        {"both source alpha", Blend::BothSrcAlpha, Blend::Zero, BlendOp::Add, 0x60705050u},
    };
    for (const Case& c : cases) {
        MergerState m;
        m.blend = true;
        m.srcBlend = c.srcBlend;
        // BothSrcAlpha also replaces this factor: its case passes Zero, yet red is expected as
        // (192 * 128 + 32 * 127) / 255 = 112 (0x70), where a zero factor would give 96.
        m.destBlend = c.destBlend;
        m.blendOp = c.op;
        EXPECT_EQ(BlendPixel(m, src, dst), c.expect) << c.name;
    }
    // Alpha and red come from src (0x80, 0xC0); the masked green and blue keep dst's 0x60 and
    // 0x80.
    MergerState masked;
    masked.writeMask = ColorWrite::Red | ColorWrite::Alpha;
    EXPECT_EQ(BlendPixel(masked, src, dst), 0x80C06080u);
    MergerState noAlphaTarget;
    noAlphaTarget.targetHasAlpha = false;
    EXPECT_EQ(BlendPixel(noAlphaTarget, src, dst), 0xFFC04020u);
}

TEST(OutputMergerTest, AlphaTestOnTheDevice) {
    struct Case {
        uint32_t func, ref;
        bool drawn;  // texel alpha is 0x80
    } cases[] = {
        {CmpFunc::Greater, 0x7F, true},  {CmpFunc::Greater, 0x80, false}, {CmpFunc::GreaterEqual, 0x80, true},
        {CmpFunc::Less, 0x80, false},    {CmpFunc::Equal, 0x180, true},   {CmpFunc::Never, 0, false},
        {CmpFunc::Always, 0xFF, true},
    };
    for (const Case& c : cases) {
        // A new device for each case, as nothing here clears the target: a rejected pixel must
        // still read the 0 it started with.
        auto dev = MakeDevice(4, 4);
        auto tex = MakeTexture(dev.get(), 1, 1, {0x80FFFFFFu});
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        dev->SetRenderState(RenderState::AlphaTestEnable, 1);
        dev->SetRenderState(RenderState::AlphaFunc, c.func);
        dev->SetRenderState(RenderState::AlphaRef, c.ref);  // only the low byte counts
        dev->SetTexture(0, tex.get());
        dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
        DrawQuad(dev.get(), 0, 0, 4, 4, 0xFFFFFFFFu);
        // Index 5 is pixel (1, 1) of the 4 x 4 target. A drawn pixel reads 0xFF on top although
        // the texel's alpha is 0x80, since the back buffer is X8R8G8B8.
        EXPECT_EQ(ReadBackBuffer(dev.get())[5], c.drawn ? 0xFFFFFFFFu : 0u) << c.func << " " << c.ref;
        dev->SetTexture(0, nullptr);
    }
}

}  // namespace
}  // namespace gfxtest
