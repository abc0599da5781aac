// The combiners beyond the sprite modes: scaled and signed operations, the blend variants,
// argument modifiers, a second stage and the temporary register.
#include <gtest/gtest.h>

#include "platform/gfx/TextureStages.h"

namespace platform::gfx {
namespace {

// The three alphas 0x80, 0x40 and 0xC0 differ, so a blend that takes its weight from the wrong
// source gives another colour.
constexpr uint32_t kTex = 0x80C06020u, kDif = 0x40408020u, kFac = 0xC0102030u;

// Runs a single stage over the three constants and returns only the colour. `a0` is the third
// argument, which matters to Lerp as the weight and to MultiplyAdd as the term added.
uint32_t RunOneStage(uint32_t op, uint32_t a1, uint32_t a2, uint32_t a0 = TextureArg::Current) {
    StageOps s;
    s.colorOp = op;
    s.colorArg1 = a1;
    s.colorArg2 = a2;
    s.colorArg0 = a0;
    s.alphaOp = TextureOp::SelectArg1;
    s.alphaArg1 = TextureArg::Texture;
    const uint32_t tex[1] = {kTex};
    CombinerInputs in;
    in.diffuse = kDif;
    in.tfactor = kFac;
    in.texture = tex;
    return CombineStages(&s, 1, in) & 0xFFFFFF;
}

TEST(TextureStagesTest, OperationsTable) {
    // Results are rounded after scaling: for modulate4x, red is 0xC0 * 0x40 / 0xFF = 48.19, times
    // 4 is 192.75, so 0xC1; rounding first would give 0xC0. Signed addition subtracts 0x80 and
    // clamps: blue 0x20 + 0x20 - 0x80 becomes 0. Smooth addition is x + y - x * y, so red is 192 +
    // 64 - 48.19, or 0xD0.
    struct Case {
        const char* name;
        uint32_t op, a1, a2, a0;
        uint32_t expect;
    } cases[] = {
        {"modulate2x", TextureOp::Modulate2x, TextureArg::Texture, TextureArg::Diffuse, 0, 0x606008},
        {"modulate4x", TextureOp::Modulate4x, TextureArg::Texture, TextureArg::Diffuse, 0, 0xC1C110},
        {"add signed", TextureOp::AddSigned, TextureArg::Texture, TextureArg::Diffuse, 0, 0x806000},
        {"add signed 2x", TextureOp::AddSigned2x, TextureArg::Texture, TextureArg::Diffuse, 0, 0xFFC000},
        {"add smooth", TextureOp::AddSmooth, TextureArg::Texture, TextureArg::Diffuse, 0, 0xD0B03C},
        // blend by alpha: x * a + y * (1 - a)
        {"blend diffuse alpha", TextureOp::BlendDiffuseAlpha, TextureArg::Texture, TextureArg::TFactor, 0, 0x3C302C},
        {"blend texture alpha", TextureOp::BlendTextureAlpha, TextureArg::Diffuse, TextureArg::TFactor, 0, 0x285028},
        {"blend factor alpha", TextureOp::BlendFactorAlpha, TextureArg::Texture, TextureArg::Diffuse, 0, 0xA06820},
        {"complement", TextureOp::SelectArg1, TextureArg::Texture | TextureArg::Complement, 0, 0, 0x3F9FDF},
        {"alpha replicate", TextureOp::SelectArg1, TextureArg::Texture | TextureArg::AlphaReplicate, 0, 0, 0x808080},
        {"select arg 2", TextureOp::SelectArg2, TextureArg::Texture, TextureArg::TFactor, 0, 0x102030},
        {"lerp", TextureOp::Lerp, TextureArg::Texture, TextureArg::TFactor, TextureArg::Diffuse, 0x3C402E},
        {"multiply add", TextureOp::MultiplyAdd, TextureArg::Texture, TextureArg::Diffuse, TextureArg::TFactor,
         0x405034},
    };
    for (const Case& c : cases) EXPECT_EQ(RunOneStage(c.op, c.a1, c.a2, c.a0), c.expect) << c.name;
}

TEST(TextureStagesTest, StagesChainAndStopAtDisable) {
    StageOps s[3];
    s[0].colorOp = TextureOp::SelectArg1;  // current = texture 0
    s[0].colorArg1 = TextureArg::Texture;
    s[0].alphaOp = TextureOp::SelectArg1;
    s[0].alphaArg1 = TextureArg::Diffuse;
    s[1].colorOp = TextureOp::Add;  // current = texture 0 + texture 1 into temp
    s[1].colorArg1 = TextureArg::Current;
    s[1].colorArg2 = TextureArg::Texture;
    s[1].alphaOp = TextureOp::Disable;  // alpha passes on
    s[1].resultArg = TextureArg::Temp;
    s[2].colorOp = TextureOp::Disable;
    const uint32_t tex[3] = {0xFF101010u, 0xFF010203u, 0xFFFFFFFFu};
    CombinerInputs in;
    in.diffuse = 0x7F000000u;
    in.texture = tex;
    // The disabled third stage is not counted, although it has a texture.
    EXPECT_EQ(ActiveStageCount(s, 3), 2u);
    // Stage 1 wrote temp, so current stays stage 0's result.
    EXPECT_EQ(CombineStages(s, 2, in), 0x7F101010u);
    // With the result back in current, the sum 0x101010 + 0x010203 = 0x111213 comes out. The alpha
    // 0x7F is still that of stage 0, because stage 1 leaves alpha disabled.
    s[1].resultArg = TextureArg::Current;
    EXPECT_EQ(CombineStages(s, 2, in), 0x7F111213u);
}

TEST(TextureStagesTest, UnsupportedOperationsEndTheChain) {
    StageOps s[2];
    // Not a known operation, so it ends the chain just as Disable would, here before the first
    // stage.
    s[0].colorOp = 0x7FFFFFFFu;
    EXPECT_EQ(ActiveStageCount(s, 2), 0u);
    EXPECT_FALSE(IsSupportedTextureOp(0));
    EXPECT_FALSE(IsSupportedTextureOp(TextureOp::BumpEnvMap));
    EXPECT_TRUE(IsSupportedTextureOp(TextureOp::DotProduct3));
}

}  // namespace
}  // namespace platform::gfx
