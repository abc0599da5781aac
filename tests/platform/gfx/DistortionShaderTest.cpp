// The one pixel program: assembly of its text, creation on the device, and what it draws.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "platform/gfx/DistortionShader.h"

namespace gfxtest {
namespace {

TEST(DistortionShaderTest, AssemblesOnlyTheDistortionProgram) {
    // The tokens of the unchanged source are the reference for the rewritten text below.
    std::vector<uint32_t> tokens;
    std::string errors;
    ASSERT_EQ(AssembleShader(kDistortionShaderSource, 0, &tokens, &errors), kOk);
    EXPECT_EQ(tokens.front(), 0xFFFF0104u);
    // Layout, case and comments do not matter.
    std::string relaxed = "// distortion\r\n  PS.1.4 \r\n";
    // The first seven characters, the place of the version line, are cut off and replaced by the
    // respelled one above; a trailing `;` comment is added.
    relaxed += std::string(kDistortionShaderSource.substr(7)) + "; end\n";
    std::vector<uint32_t> again;
    EXPECT_EQ(AssembleShader(relaxed, 0, &again, nullptr), kOk);
    EXPECT_EQ(again, tokens);
    // Anything else is refused.
    std::string changed(kDistortionShaderSource);
    // A single changed constant of the same length is enough for a refusal, so the content is
    // compared and not just the shape.
    changed.replace(changed.find("0.05"), 4, "0.06");
    EXPECT_EQ(AssembleShader(changed, 0, &again, &errors), kErrInvalidCall);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(AssembleShader("ps.1.1\nmov r0, v0\n", 0, &again, nullptr), kErrInvalidCall);
    EXPECT_EQ(AssembleShader("", 0, &again, nullptr), kErrInvalidCall);
}

TEST(DistortionShaderTest, CreateSetDelete) {
    auto dev = MakeDevice(4, 4);
    std::vector<uint32_t> tokens;
    ASSERT_EQ(AssembleShader(kDistortionShaderSource, 0, &tokens, nullptr), kOk);
    uint32_t h = 0;
    ASSERT_EQ(dev->CreatePixelShader(tokens.data(), &h), kOk);
    EXPECT_NE(h, 0u);
    // The version token is right but the body is not the known program, so creation must fail too.
    const uint32_t bogus[] = {0xFFFF0104u, 1u, 0x0000FFFFu};
    uint32_t h2 = 0;
    EXPECT_EQ(dev->CreatePixelShader(bogus, &h2), kErrInvalidCall);
    EXPECT_EQ(dev->SetPixelShader(h + 100), kErrInvalidCall);
    EXPECT_EQ(dev->SetPixelShader(h), kOk);
    EXPECT_EQ(dev->DeletePixelShader(h), kOk);
    // Starts non-zero so that the 0 below must have been written by the call.
    uint32_t cur = 1;
    dev->GetPixelShader(&cur);
    EXPECT_EQ(cur, 0u);  // deleting the bound program unbinds it
    // The handle is dead after the first delete, and a second one is an error.
    EXPECT_EQ(dev->DeletePixelShader(h), kErrInvalidCall);
}

// Prepares a back buffer of distinct columns, a texture copy of it on stage 1 and the pixel
// program; Draw then adds a one-texel perturbation on stage 0 and covers the screen.
class DistortionDrawTest : public ::testing::Test {
protected:
    // The field order must match kFvf: a transformed position, then coordinate sets of two, four
    // and two floats.
    struct Vertex {
        float x, y, z, rhw;
        float u0, v0;
        float s, t, r, q;
        float a0, a1;
    };
    // Set 1 is widened to four floats; the other two sets keep the default size of two.
    static constexpr uint32_t kFvf = Fvf::XyzRhw | Fvf::Tex3 | FvfTexCoordSize4(1);

    void SetUp() override {
        dev = MakeDevice(16, 4);
        for (int x = 0; x < 16; ++x) {  // one colour per column
            // Red is x * 16, so column 6 holds 0x60 and a shifted column can be traced to its
            // origin.
            const Rect r{x, 0, x + 1, 4};
            dev->Clear(1, &r, ClearFlags::Target, 0x000000u | uint32_t(x * 16) << 16 | 0x55u, 1.0f, 0);
        }
        RefPtr<ISurface> bb, level;
        dev->GetBackBuffer(0, BackBufferType::Mono, bb.put());
        ASSERT_EQ(dev->CreateTexture(16, 4, 1, 0, Format::X8R8G8B8, Pool::Default, grab.put()), kOk);
        grab->GetSurfaceLevel(0, level.put());
        // The copy is needed because the program reads the old picture while the back buffer is
        // being drawn over.
        ASSERT_EQ(dev->CopyRects(bb.get(), nullptr, 0, level.get(), nullptr), kOk);
        std::vector<uint32_t> tokens;
        AssembleShader(kDistortionShaderSource, 0, &tokens, nullptr);
        ASSERT_EQ(dev->CreatePixelShader(tokens.data(), &shader), kOk);
        Set2DStates(dev.get());
        // Clamping makes a displaced lookup beyond the border repeat the edge column instead of
        // wrapping round.
        dev->SetTextureStageState(1, TextureStageState::AddressU, TextureAddress::Clamp);
        dev->SetTextureStageState(1, TextureStageState::AddressV, TextureAddress::Clamp);
        dev->SetTexture(1, grab.get());
        dev->SetPixelShader(shader);
    }
    void TearDown() override {
        dev->SetTexture(0, nullptr);
        dev->SetTexture(1, nullptr);
    }
    void Draw(Color perturb, float strength) {
        auto p = MakeTexture(dev.get(), 1, 1, {perturb});
        // `p` is local to Draw; the device's own reference keeps the texture until the next
        // binding or TearDown.
        dev->SetTexture(0, p.get());
        // Set 1 carries the screen position in texture units (with w = 1), set 2 the strength.
        auto v = [&](float x, float y) {
            // The half pixel puts each lookup on a texel centre: pixel 0 reads u = 0.5 / 16. At
            // the quad's corners, -0.5 and 15.5, u is exactly 0 and 1.
            return Vertex{x, y, 0, 1, 0, 0, (x + 0.5f) / 16.0f, (y + 0.5f) / 4.0f, 0, 1, strength, strength};
        };
        const Vertex q[4] = {v(-0.5f, -0.5f), v(15.5f, -0.5f), v(-0.5f, 3.5f), v(15.5f, 3.5f)};
        dev->SetVertexShader(kFvf);
        ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(Vertex)), kOk);
    }
    RefPtr<IDevice> dev;
    RefPtr<ITexture> grab;
    uint32_t shader = 0;
};

TEST_F(DistortionDrawTest, DisplacesTheGrabbedPicture) {
    const auto before = ReadBackBuffer(dev.get());
    // Red 255 -> +1 x strength 0.25 mirrored: 4 columns to the left; green 128 -> ~0 in y.
    Draw(0xFFFF8000u, 0.25f);
    const auto after = ReadBackBuffer(dev.get());
    for (int x = 0; x < 16; ++x) {
        // A strength of 0.25 over 16 columns is 4 columns: column 10 shows column 6, and columns 0
        // to 3 show column 0.
        const int from = std::max(0, x - 4);
        EXPECT_EQ(after[1 * 16 + x], before[1 * 16 + from] | 0xFF000000u) << "column " << x;
    }
}

TEST_F(DistortionDrawTest, FaintPerturbationIsDiscarded) {
    const auto before = ReadBackBuffer(dev.get());
    Draw(0x0BFF8000u, 0.25f);  // alpha 11/255 < 0.05
    // The whole buffer is compared, so a change in any pixel fails the test.
    EXPECT_EQ(ReadBackBuffer(dev.get()), before);
}

}  // namespace
}  // namespace gfxtest
