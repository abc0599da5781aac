// Filtering and addressing at texture edges.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "platform/gfx/Sampler.h"

namespace gfxtest {
namespace {

// 2 x 2: black, red / green, blue.
const uint32_t kTexels[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
const TexelView kView{kTexels, 2, 2, 2};

TEST(SamplerTest, BilinearAtTheLeftEdgeByAddressMode) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t expect;
    } cases[] = {
        {"border", TextureAddress::Border, 0xFF808080u},  // half border white, half black
        {"clamp", TextureAddress::Clamp, 0xFF000000u},
        {"wrap", TextureAddress::Wrap, 0xFF800000u},      // half red from the far side
        {"mirror", TextureAddress::Mirror, 0xFF000000u},
        {"mirror once", TextureAddress::MirrorOnce, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SamplerState s{c.mode, c.mode, 0xFFFFFFFFu, true};
        // u = 0 is the left edge of texel 0; v = 0.25 is the centre of row 0.
        EXPECT_EQ(Sample(kView, s, 0.0f, 0.25f), c.expect) << c.name;
    }
}

TEST(SamplerTest, BilinearWeightsAndPointSelection) {
    SamplerState lin{TextureAddress::Clamp, TextureAddress::Clamp, 0, true};
    EXPECT_EQ(Sample(kView, lin, 0.5f, 0.5f), 0xFF404040u);   // the four texels equally
    EXPECT_EQ(Sample(kView, lin, 0.25f, 0.25f), kTexels[0]);  // a texel centre
    EXPECT_EQ(Sample(kView, lin, 0.5f, 0.25f), 0xFF800000u);  // between black and red
    SamplerState pt{TextureAddress::Clamp, TextureAddress::Clamp, 0, false};
    EXPECT_EQ(Sample(kView, pt, 0.49f, 0.1f), kTexels[0]);
    EXPECT_EQ(Sample(kView, pt, 0.5f, 0.1f), kTexels[1]);  // texel 1 starts at u = 0.5
    EXPECT_EQ(Sample(kView, pt, 0.99f, 0.99f), kTexels[3]);
    SamplerState border{TextureAddress::Border, TextureAddress::Border, 0x12345678u, false};
    EXPECT_EQ(Sample(kView, border, 1.0f, 0.5f), 0x12345678u);
    EXPECT_EQ(Sample(kView, border, -0.01f, 0.5f), 0x12345678u);
}

TEST(SamplerTest, DeviceAppliesStageAddressingAndFilter) {
    auto dev = MakeDevice(4, 1);
    auto tex = MakeTexture(dev.get(), 2, 2, {kTexels[0], kTexels[1], kTexels[2], kTexels[3]});
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetTexture(0, tex.get());
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Border);
    dev->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Border);
    dev->SetTextureStageState(0, TextureStageState::BorderColor, 0xFFFFFFFFu);
    dev->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
    // Pixel centres 0..3 sample u = 0, 0.25, 0.5, 0.75 of row 0 (v = 0.25 over the whole quad).
    DrawQuad(dev.get(), 0, 0, 4, 1, 0xFFFFFFFFu, 0.0f, 0.25f, 1.0f, 0.25f);
    const auto px = ReadBackBuffer(dev.get());
    EXPECT_EQ(px[0], 0xFF808080u);  // border blended in at the edge
    EXPECT_EQ(px[1], 0xFF000000u);
    EXPECT_EQ(px[2], 0xFF800000u);
    EXPECT_EQ(px[3], 0xFFFF0000u);
    dev->SetTexture(0, nullptr);
}

}  // namespace
}  // namespace gfxtest
