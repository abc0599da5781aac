// Particle groups drawn on the CPU device: the dynamic-buffer fills (append and restart), the
// blend table, the distortion pass (and its skip without the shader, and its buffer bound), and
// a ribbon trail's strips, read back in pixels where it matters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/scene/MathUtil.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/ParticleFill.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleRenderer.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/RibbonTrail.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/DistortionShader.h"
#include "tests/engine/sprites/DeviceTestSupport.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

class ParticleDrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
        manager = std::make_unique<ParticleSystemManager>();
        d = device->GetDevice();
        ASSERT_TRUE(device->BeginScene());  // the frame's states (no culling among them)
        // Screen pixels: x -512..512 left to right, y 384..-384 top to bottom, z = 0 in front.
        const gfx::Matrix projection = gfx::MatrixOrthoLH(1024, 768, 3, 3000);
        const gfx::Matrix view = gfx::MatrixTranslation(0, 0, 100);
        const gfx::Matrix identity = gfx::Matrix::Identity();
        d->SetTransform(gfx::TransformState::Projection, &projection);
        d->SetTransform(gfx::TransformState::View, &view);
        d->SetTransform(gfx::TransformState::World, &identity);
        group = std::make_unique<ParticleGroup>(nullptr, 1);
        group->blendMode = 0;
    }
    void TearDown() override {
        group.reset();
        manager.reset();
        if (device) device->EndScene();
        DeviceFixture::TearDown();
    }
    // n particles of w x h at (x, y), already stepped (their quads laid out and placed).
    void AddParticles(uint32_t n, float x, float y, float w, float h, float alpha = 1.0f) {
        for (uint32_t i = 0; i < n; ++i) {
            auto p = std::make_unique<BillboardParticle>();
            p->quadCount = group->quadsPerParticle;
            p->width = w;
            p->height = h;
            p->position = Vector3(x, y, 0);
            p->colour = ParticleColour{1, 1, 1, alpha};
            p->life = kEndlessLife;
            p->Update(Quaternion::IDENTITY, 5000, 0, 1.0f);
            group->liveParticles.push_back(p.get());
            owned.push_back(std::move(p));
        }
    }
    uint32_t State(gfx::RenderState s) {
        uint32_t v = 0;
        d->GetRenderState(s, &v);
        return v;
    }
    void FillBack(uint32_t left, uint32_t right) {
        gfx::RefPtr<gfx::ISurface> bb;
        d->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
        gfx::LockedRect r;
        ASSERT_TRUE(gfx::Succeeded(bb->LockRect(&r, nullptr, 0)));
        for (int y = 0; y < 768; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
            for (int x = 0; x < 1024; ++x) row[x] = x < 512 ? left : right;
        }
        bb->UnlockRect();
    }

    std::unique_ptr<ParticleSystemManager> manager;
    gfx::IDevice* d = nullptr;
    std::unique_ptr<ParticleGroup> group;
    std::vector<std::unique_ptr<BillboardParticle>> owned;
};

TEST_F(ParticleDrawTest, FillsAppendWhileTheyFitAndRestartWithADiscardOtherwise) {
    gfx::IVertexBuffer* vb = device->GetParticleVertexBuffer();
    gfx::IIndexBuffer* ib = device->GetParticleIndexBuffer();
    ASSERT_TRUE(vb && ib);
    AddParticles(100, 0, 0, 10, 10);  // 400 vertices, 600 indices
    struct Case {
        uint32_t vertexCursor, indexCursor;
        uint32_t baseVertex, startIndex, vertexAfter, indexAfter;
    } cases[] = {
        {40000, 60000, 0, 0, 400, 600},          // full buffers (just made): start over
        {39600, 59400, 39600, 59400, 40000, 60000},  // fits exactly: appended
        {39800, 1000, 0, 1000, 400, 1600},       // 200 vertices left: the vertices start over
        {0, 0, 0, 0, 400, 600},
    };
    for (const Case& c : cases) {
        uint32_t vc = c.vertexCursor, ic = c.indexCursor;
        ParticleFill::BillboardResult r =
            ParticleFill::FillBillboardVertices(*group, vb, ib, 40000 - vc, 60000 - ic, vc, ic);
        EXPECT_EQ(r.triangles, 200u);
        EXPECT_EQ(r.baseVertex, c.baseVertex) << c.vertexCursor;
        EXPECT_EQ(r.startIndex, c.startIndex) << c.indexCursor;
        EXPECT_EQ(vc, c.vertexAfter);
        EXPECT_EQ(ic, c.indexAfter);
    }
    // The quality level reduces what is drawn unless the system asks for priority.
    ParticleQualityLevel = 3;
    uint32_t vc = 0, ic = 0;
    EXPECT_EQ(ParticleFill::FillBillboardVertices(*group, vb, ib, 40000, 60000, vc, ic).triangles, 20u);
    ParticleQualityLevel = 1;
}

TEST_F(ParticleDrawTest, BlendTableAndOverrides) {
    struct Case {
        int32_t blendMode;
        uint8_t src, dst;
        uint32_t wantSrc, wantDst;
    } cases[] = {{0, 0, 0, 5, 6}, {1, 0, 0, 2, 2}, {2, 0, 0, 5, 7}, {1, 5, 2, 5, 2}, {0, 9, 3, 9, 3}, {7, 0, 0, 11, 12}};
    AddParticles(1, 0, 0, 10, 10);
    for (const Case& c : cases) {
        d->SetRenderState(gfx::RenderState::SrcBlend, 11);
        d->SetRenderState(gfx::RenderState::DestBlend, 12);
        group->blendMode = c.blendMode;
        group->srcBlendOverride = c.src;
        group->dstBlendOverride = c.dst;
        ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
        EXPECT_EQ(State(gfx::RenderState::SrcBlend), c.wantSrc) << "mode " << c.blendMode;
        EXPECT_EQ(State(gfx::RenderState::DestBlend), c.wantDst) << "mode " << c.blendMode;
        EXPECT_EQ(State(gfx::RenderState::AlphaBlendEnable), 0u);
    }
    // Render mode 2 (distortion without a shader) stops after the stage operations: blending
    // stays on as its first step set it.
    group->renderMode = 2;
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_EQ(State(gfx::RenderState::AlphaBlendEnable), 1u);
}

TEST_F(ParticleDrawTest, BillboardsShowInPixels) {
    device->Clear();
    auto tex = SolidTexture(8, 8, 0xFFFF0000u);
    group->texture = tex.get();
    group->blendMode = 1;  // additive over black
    AddParticles(1, -100, 100, 40, 20);
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_EQ(Pixel(512 - 100, 384 - 100), 0xFF0000u);
    EXPECT_EQ(Pixel(512 - 100 + 15, 384 - 100 + 8), 0xFF0000u);
    EXPECT_EQ(Pixel(512 - 100 + 25, 384 - 100), 0x000000u);  // outside the 40-pixel width
    EXPECT_EQ(Pixel(512 - 100, 384 - 100 + 15), 0x000000u);  // outside the 20-pixel height
}

TEST_F(ParticleDrawTest, DistortionRedrawsTheBackBufferDisplacedAndSkipsWithoutTheShader) {
    // A normal map pushing full left: the quad on the right half shows the left edge's colour.
    auto normals = SolidTexture(8, 8, 0xFFFF8080u);
    group->texture = normals.get();
    group->renderMode = 1;
    AddParticles(1, 200, 0, 100, 100);
    FillBack(0xFFFF0000u, 0xFF0000FFu);
    manager->distortionShader = 0;
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_EQ(Pixel(512 + 200, 384), 0x0000FFu);  // no shader: nothing drawn

    std::vector<uint32_t> tokens;
    ASSERT_EQ(gfx::AssembleShader(gfx::kDistortionShaderSource, 0, &tokens, nullptr), gfx::kOk);
    uint32_t handle = 0;
    ASSERT_EQ(d->CreatePixelShader(tokens.data(), &handle), gfx::kOk);
    manager->distortionShader = handle;
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_EQ(Pixel(512 + 200, 384), 0xFF0000u);
    EXPECT_EQ(Pixel(512 + 300, 384), 0x0000FFu);  // outside the quad
    uint32_t shader = 1;
    d->GetPixelShader(&shader);
    EXPECT_EQ(shader, 0u);  // restored

    // A texture whose alpha is below 0.05 everywhere discards every pixel.
    auto faint = SolidTexture(8, 8, 0x08FF8080u);
    group->texture = faint.get();
    FillBack(0xFFFF0000u, 0xFF0000FFu);
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_EQ(Pixel(512 + 200, 384), 0x0000FFu);
    d->DeletePixelShader(handle);
}

TEST_F(ParticleDrawTest, DistortionDrawsOnlyWhatItsBuffersHold) {
    EXPECT_EQ(ParticleFill::DistortionDrawCount(400, 1), 250u);
    EXPECT_EQ(ParticleFill::DistortionDrawCount(400, 2), 125u);
    EXPECT_EQ(ParticleFill::DistortionDrawCount(100, 2), 100u);
    EXPECT_EQ(ParticleFill::DistortionDrawCount(0, 1), 0u);
    group->renderMode = 1;
    group->quadsPerParticle = 2;
    auto tex = SolidTexture(8, 8, 0xFFFF8080u);
    group->texture = tex.get();
    AddParticles(400, 0, 0, 4, 4);
    ParticleFill::DistortionResult r = ParticleFill::FillDistortionVertices(
        *device, *group, device->GetDistortionVertexBuffer(), device->GetDistortionIndexBuffer());
    EXPECT_EQ(r.vertices, 1000u);
    EXPECT_EQ(r.triangles, 500u);
    EXPECT_NE(r.grab, nullptr);
}

TEST_F(ParticleDrawTest, ARibbonTrailDrawsItsStripFacingTheCamera) {
    device->Clear();
    auto tex = SolidTexture(8, 8, 0xFF00FF00u);
    group->texture = tex.get();
    group->blendMode = 1;
    group->cameraPosition = Vector3(0, 0, 1000);
    group->ribbonTrail = std::make_unique<RibbonTrail>(1, 10);
    RibbonTrail& t = *group->ribbonTrail;
    t.segmentLength = 20.0f;
    t.segmentLengthSquared = 400.0f;
    t.SetInitialWidth(0, 16.0f);
    RibbonTrailNode node;
    node.position = Vector3(-100, 0, 0);
    ASSERT_TRUE(t.AttachNode(&node));
    t.SetChainColour(&node, 0xFFFFFFFFu);
    t.NodeUpdated(&node, Vector3::ZERO);
    node.position = Vector3(100, 0, 0);  // 200 units in one step: ten segments, a full chain
    t.NodeUpdated(&node, Vector3::ZERO);
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_GT(t.GetBuffers().indexCount, 0u);
    EXPECT_EQ(Pixel(512 + 50, 384), 0x00FF00u);
    EXPECT_EQ(Pixel(512 + 50, 384 + 6), 0x00FF00u);
    EXPECT_EQ(Pixel(512 + 50, 384 + 12), 0x000000u);  // beyond the 16-unit width
    // Texture coordinates of a full chain run 0, 1/10, ..., 9/10 from the head.
    const RibbonChain& ch = t.Chain(0);
    ASSERT_EQ((ch.tail + 1) % 10, ch.head);
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(t.Element(0, (static_cast<uint32_t>(ch.head) + k) % 10).texCoord, k / 10.0f);
}

}  // namespace
}  // namespace quillon::test
