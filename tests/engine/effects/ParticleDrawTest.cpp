// Particle groups drawn on the CPU device: the dynamic-buffer fills (append and restart), the
// blend table, the distortion pass (and its skip without the shader, and its buffer bound), and
// a ribbon trail's strips, read back in pixels where it matters.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources/PackFile.h"
#include "engine/effects/MeshParticle.h"
#include "engine/effects/ParticleMesh.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleTemplate.h"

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
#include "tests/platform/system/TempDir.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

// Fixture for drawing hand-built particle groups on a real device and reading back cursors, render
// states and pixels. A test sets the group's fields first, then calls AddParticles, which copies
// the group's quad count into each particle, lays it out and lists it in the group. After that the
// test either calls ParticleFill directly to look at buffer contents, or
// ParticleRenderer::DrawParticleSystem to look at states and pixels. The whole test body runs
// between the BeginScene of SetUp and the EndScene of TearDown.
class ParticleDrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
        manager = std::make_unique<ParticleSystemManager>();
        // Borrowed from the device object, so it must not be used once the base class has torn the
        // device down.
        d = device->GetDevice();
        ASSERT_TRUE(device->BeginScene());  // the frame's states (no culling among them)
        // Screen pixels: x -512..512 left to right, y 384..-384 top to bottom, z = 0 in front.
        const gfx::Matrix projection = gfx::MatrixOrthoLH(1024, 768, 3, 3000);
        // Moves the z = 0 plane to depth 100, inside the 3 to 3000 range of the projection; left
        // at depth 0 it would be clipped by the near plane.
        const gfx::Matrix view = gfx::MatrixTranslation(0, 0, 100);
        const gfx::Matrix identity = gfx::Matrix::Identity();
        d->SetTransform(gfx::TransformState::Projection, &projection);
        d->SetTransform(gfx::TransformState::View, &view);
        d->SetTransform(gfx::TransformState::World, &identity);
        group = std::make_unique<ParticleGroup>(nullptr, 1);
        group->blendMode = 0;
    }
    // Works backwards through SetUp: the group goes before the manager, and the scene ends while
    // the device still exists. The device check covers a SetUp that stopped before there was one.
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
            // Taken from the group at the time of the call, so a test that wants two quads has to
            // set quadsPerParticle before adding particles.
            p->quadCount = group->quadsPerParticle;
            p->width = w;
            p->height = h;
            p->position = Vector3(x, y, 0);
            p->colour = ParticleColour{1, 1, 1, alpha};
            p->life = kEndlessLife;
            p->Update(Quaternion::IDENTITY, 5000, 0, 1.0f);
            // The group gets a plain pointer while `owned` keeps the particle. Moving the
            // unique_ptr, or growing the vector, does not move the particle itself, so the pointer
            // stays good.
            group->liveParticles.push_back(p.get());
            owned.push_back(std::move(p));
        }
    }
    uint32_t State(gfx::RenderState s) {
        uint32_t v = 0;
        d->GetRenderState(s, &v);
        return v;
    }
    // Paints the back buffer through a lock rather than a draw, so the result does not depend on
    // any render state. The split at x = 512 gives each half its own colour, which lets a later
    // read tell which half a displaced pixel came from.
    void FillBack(uint32_t left, uint32_t right) {
        gfx::RefPtr<gfx::ISurface> bb;
        d->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
        gfx::LockedRect r;
        ASSERT_TRUE(gfx::Succeeded(bb->LockRect(&r, nullptr, 0)));
        for (int y = 0; y < 768; ++y) {
            // Rows are stepped by the pitch in bytes, because a locked surface may pad its rows
            // beyond 1024 * 4 bytes.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
            for (int x = 0; x < 1024; ++x) row[x] = x < 512 ? left : right;
        }
        bb->UnlockRect();
    }

    // DrawParticleSystem is not handed the manager, yet its distortion pass depends on the shader
    // handle stored here, so the manager has to be alive before a draw.
    std::unique_ptr<ParticleSystemManager> manager;
    gfx::IDevice* d = nullptr;
    std::unique_ptr<ParticleGroup> group;
    // Keeps alive the particles that the group's live list only points to.
    std::vector<std::unique_ptr<BillboardParticle>> owned;
};

// Checks how the fill chooses between appending at the cursors and starting over at 0. The buffers
// hold 40 000 vertices and 60 000 indices, and a one-quad particle takes 4 and 6 of them. The two
// cursors are judged separately, so one buffer may restart while the other goes on.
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
        // The fill gets the room left and the cursors, and moves the cursors on by what it wrote.
        // With the vertex cursor at 39 800 there is room for 200, less than the 400 needed, so it
        // ends at 400; the index cursor goes from 1000 to 1600.
        uint32_t vc = c.vertexCursor, ic = c.indexCursor;
        ParticleFill::BillboardResult r =
            ParticleFill::FillBillboardVertices(*group, vb, ib, 40000 - vc, 60000 - ic, vc, ic);
        EXPECT_EQ(r.triangles, 200u);
        EXPECT_EQ(r.baseVertex, c.baseVertex) << c.vertexCursor;
        EXPECT_EQ(r.startIndex, c.startIndex) << c.indexCursor;
        EXPECT_EQ(vc, c.vertexAfter);
        EXPECT_EQ(ic, c.indexAfter);
    }
    // A group larger than the whole buffer draws the 10 000 particles that fit.
    AddParticles(10000, 0, 0, 1, 1);
    // The cursors start at odd values with no room left, which shows that a restart overwrites
    // them instead of adding to them. There are 10 100 particles by now, needing 40 400 vertices,
    // so the last 100 are cut.
    uint32_t fullV = 123, fullI = 456;
    ParticleFill::BillboardResult big = ParticleFill::FillBillboardVertices(*group, vb, ib, 0, 0, fullV, fullI);
    EXPECT_EQ(big.triangles, 20000u);
    EXPECT_EQ(fullV, 40000u);
    EXPECT_EQ(fullI, 60000u);
    // Drops only the pointers; the particles stay in `owned`.
    group->liveParticles.resize(100);
    // The quality level reduces what is drawn unless the system asks for priority.
    ParticleQualityLevel = 3;
    // Level 3 draws a tenth of the group: 10 of 100 particles, two triangles each. The group was
    // built without a system, so nothing asks for priority.
    uint32_t vc = 0, ic = 0;
    EXPECT_EQ(ParticleFill::FillBillboardVertices(*group, vb, ib, 40000, 60000, vc, ic).triangles, 20u);
    // The level outlives the call above, so it is put back for whatever fills come later in the
    // same run.
    ParticleQualityLevel = 1;
}

// The fill writes each vertex where the group places it: the mesh turn and scale, the origin and
// the node (outside world space), and the drop, worked out as Matrix4 and Vector3 work them (the
// same bits), for groups of one and of two quads a particle.
TEST_F(ParticleDrawTest, FillsPlaceEachVertexAsTheGroupPlacesIt) {
    gfx::IVertexBuffer* vb = device->GetParticleVertexBuffer();
    gfx::IIndexBuffer* ib = device->GetParticleIndexBuffer();
    ASSERT_TRUE(vb && ib);
    // The quaternions used here have unit length (0.64 + 0.16 + 0.04 + 0.16 = 1), so they turn
    // without adding a scale. The node's scale differs on each axis, which makes a wrong order of
    // steps show up in the result.
    Matrix4 node;
    node.MakeTransform(Vector3(3.25f, -7.5f, 11.0f), Vector3(1.5f, 0.75f, 2.0f),
                       Quaternion(0.8f, 0.4f, 0.2f, 0.4f));
    const struct Case {
        const char* name;
        uint8_t quads;
        uint8_t worldSpace;
        bool withNode;
        Vector3 scale;
        Quaternion turn;
        Vector3 origin;
        float drop;
    } cases[] = {
        {"plain spots", 1, 0, false, {1, 1, 1}, Quaternion::IDENTITY, {0, 0, 0}, 0.0f},
        {"turned, scaled, moved and dropped", 1, 0, false, {2.37f, 0.531f, 1.29f},
         Quaternion(0.7f, 0.5f, 0.1f, 0.5f), {-12.13f, 40.57f, 3.11f}, 1.73f},
        {"on a node", 1, 0, true, {1.1f, 0.9f, 1.0f}, Quaternion(0.7071068f, 0.0f, 0.0f, 0.7071068f),
         {5.0f, -6.0f, 7.0f}, 0.3f},
        {"in world space (no origin, no node)", 1, 1, true, {1.1f, 0.9f, 1.0f},
         Quaternion(0.7071068f, 0.0f, 0.0f, 0.7071068f), {5.0f, -6.0f, 7.0f}, 0.3f},
        {"two quads a particle", 2, 0, true, {0.7f, 1.3f, 1.0f}, Quaternion(0.8660254f, 0.0f, 0.5f, 0.0f),
         {1.0f, 2.0f, 3.0f}, 2.5f},
    };
    for (const Case& c : cases) {
        ParticleSystem system;
        system.attachedNode = c.withNode ? &node : nullptr;
        // The new group points at a system that lives for one pass of the loop, which is why the
        // group is reset at the end of the pass, before the system goes.
        group = std::make_unique<ParticleGroup>(&system, 1);
        system.priority = 100;  // every particle drawn
        group->quadsPerParticle = c.quads;
        group->worldSpace = c.worldSpace;
        group->meshScale = c.scale;
        group->meshOrientation = c.turn;
        group->origin = c.origin;
        // Done only after the group has been replaced, since the former group's list pointed at
        // these particles.
        owned.clear();
        AddParticles(3, 0, 0, 10, 6);
        for (size_t i = 0; i < owned.size(); ++i) {
            owned[i]->position = Vector3(-17.37f + 9.213f * float(i), 4.913f * float(i), 1.713f);
            // AddParticles already stepped the particles at (0, 0), so they are stepped again to
            // lay the quads out at their new positions.
            owned[i]->Update(Quaternion::IDENTITY, 5000, 0, 1.0f);
            // Grows with the index: a drop of 1.73 gives 0, 1.73 and 3.46. A fill that used one
            // particle's drop for the whole group would fail.
            owned[i]->dropDistance = c.drop * float(i);
        }
        uint32_t vc = 0, ic = 0;
        const ParticleFill::BillboardResult r = ParticleFill::FillBillboardVertices(*group, vb, ib, 40000, 60000, vc, ic);
        // Four vertices a quad, and two triangles for every four vertices: three particles give 6
        // triangles with one quad each and 12 with two.
        const uint32_t perParticle = 4u * (c.quads > 1 ? 2u : 1u);
        ASSERT_EQ(r.triangles, 3u * perParticle / 2u) << c.name;
        void* bits = nullptr;
        // A vertex takes 24 bytes: three position floats, a colour and two texture coordinates.
        // The cursors began at 0, so vc is now the number of vertices written, and the locked
        // range covers exactly those.
        ASSERT_TRUE(gfx::Succeeded(vb->Lock(r.baseVertex * 24, vc * 24, &bits, gfx::LockFlags::ReadOnly))) << c.name;
        const auto* written = static_cast<const BillboardVertex*>(bits);
        Matrix4 turn;
        turn.MakeTransform(Vector3::ZERO, c.scale, c.turn);
        for (size_t i = 0; i < owned.size(); ++i)
            for (uint32_t k = 0; k < perParticle; ++k) {
                const BillboardVertex& from = owned[i]->vertices[k];
                // The order matters: turn and scale first, then the origin, then the node, so the
                // node also transforms the origin. The drop comes last and so is always along the
                // world's y, whatever the node's turn. World space skips the origin and the node
                // but keeps the turn and the drop.
                Vector3 v = turn * Vector3(from.x, from.y, from.z);
                if (!c.worldSpace) {
                    v += c.origin;
                    if (c.withNode) v = node * v;
                }
                v.y -= owned[i]->dropDistance;
                const BillboardVertex& got = written[i * perParticle + k];
                const std::string at = std::string(c.name) + ", particle " + std::to_string(i) + " vertex " +
                                       std::to_string(k);
                // Compares bits, not values, so even a difference in the last place or between 0
                // and -0 fails. Regrouping the fill's arithmetic can break this although the
                // picture looks the same.
                EXPECT_EQ(std::memcmp(&got.x, &v.x, 4), 0) << at << ": x " << got.x << " vs " << v.x;
                EXPECT_EQ(std::memcmp(&got.y, &v.y, 4), 0) << at << ": y " << got.y << " vs " << v.y;
                EXPECT_EQ(std::memcmp(&got.z, &v.z, 4), 0) << at << ": z " << got.z << " vs " << v.z;
                EXPECT_EQ(got.colour, from.colour) << at;
                EXPECT_EQ(got.u, from.u) << at;
                EXPECT_EQ(got.v, from.v) << at;
            }
        // The buffer has to be unlocked before the next pass fills it again.
        vb->Unlock();
        group.reset();
    }
}

// Each mode picks a source and destination factor, and a non-zero override replaces the table's
// value: mode 1 gives 2 and 2, but with overrides 5 and 2 it gives 5 and 2. Mode 7 is not in the
// table and leaves the device's factors as they were.
TEST_F(ParticleDrawTest, BlendTableAndOverrides) {
    struct Case {
        int32_t blendMode;
        uint8_t src, dst;
        uint32_t wantSrc, wantDst;
    } cases[] = {{0, 0, 0, 5, 6}, {1, 0, 0, 2, 2}, {2, 0, 0, 5, 7}, {1, 5, 2, 5, 2}, {0, 9, 3, 9, 3}, {7, 0, 0, 11, 12}};
    AddParticles(1, 0, 0, 10, 10);
    for (const Case& c : cases) {
        // Marker values that the table never gives, so a draw that sets no factor can be told from
        // one that sets it.
        d->SetRenderState(gfx::RenderState::SrcBlend, 11);
        d->SetRenderState(gfx::RenderState::DestBlend, 12);
        group->blendMode = c.blendMode;
        group->srcBlendOverride = c.src;
        group->dstBlendOverride = c.dst;
        ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
        EXPECT_EQ(State(gfx::RenderState::SrcBlend), c.wantSrc) << "mode " << c.blendMode;
        EXPECT_EQ(State(gfx::RenderState::DestBlend), c.wantDst) << "mode " << c.blendMode;
        // The factors stay on the device after the draw, but blending itself is switched off
        // again.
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
    // World y points up and pixel y down, so the centre (-100, 100) lands on pixel (412, 284). The
    // quad covers x 392 to 432 and y 274 to 294; the reads at 427 and 292 lie inside it, those at
    // 437 and 299 outside.
    AddParticles(1, -100, 100, 40, 20);
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_EQ(Pixel(512 - 100, 384 - 100), 0xFF0000u);
    EXPECT_EQ(Pixel(512 - 100 + 15, 384 - 100 + 8), 0xFF0000u);
    EXPECT_EQ(Pixel(512 - 100 + 25, 384 - 100), 0x000000u);  // outside the 40-pixel width
    EXPECT_EQ(Pixel(512 - 100, 384 - 100 + 15), 0x000000u);  // outside the 20-pixel height
}

// The quad spans pixels 662 to 762, wholly in the blue right half. Red at its centre can therefore
// only come from displaced back-buffer content, and blue means that nothing was drawn.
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

    // The shader is assembled from its source here, so the source itself is tested along with the
    // pass that uses it.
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
    // The draw before left red inside the quad, so the buffer is painted again; otherwise the old
    // pixels would be read as a new draw.
    FillBack(0xFFFF0000u, 0xFF0000FFu);
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    // An alpha of 0x08 is 8 / 255, about 0.03, so it falls under the limit and the blue stays.
    EXPECT_EQ(Pixel(512 + 200, 384), 0x0000FFu);
    d->DeletePixelShader(handle);
}

// The distortion buffers hold far less than the ordinary ones: 1000 vertices, which is 250
// particles of one quad or 125 of two. Smaller groups pass through uncut.
TEST_F(ParticleDrawTest, DistortionDrawsOnlyWhatItsBuffersHold) {
    EXPECT_EQ(ParticleFill::DistortionDrawCount(400, 1), 250u);
    EXPECT_EQ(ParticleFill::DistortionDrawCount(400, 2), 125u);
    EXPECT_EQ(ParticleFill::DistortionDrawCount(100, 2), 100u);
    EXPECT_EQ(ParticleFill::DistortionDrawCount(0, 1), 0u);
    group->renderMode = 1;
    // Set before AddParticles, so that the particles are laid out with two quads like the group.
    group->quadsPerParticle = 2;
    auto tex = SolidTexture(8, 8, 0xFFFF8080u);
    group->texture = tex.get();
    AddParticles(400, 0, 0, 4, 4);
    ParticleFill::DistortionResult r = ParticleFill::FillDistortionVertices(
        *device, *group, device->GetDistortionVertexBuffer(), device->GetDistortionIndexBuffer());
    // 400 particles are cut to 125, which is 125 * 8 = 1000 vertices and 125 * 4 = 500 triangles.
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
    // The square is a separate field that is not worked out from segmentLength, so the two must be
    // changed together.
    t.segmentLengthSquared = 400.0f;
    t.SetInitialWidth(0, 16.0f);
    RibbonTrailNode node;
    node.position = Vector3(-100, 0, 0);
    // Attaching comes first because it gives the node its chain; the colour and the updates then
    // act on that chain.
    ASSERT_TRUE(t.AttachNode(&node));
    t.SetChainColour(&node, 0xFFFFFFFFu);
    t.NodeUpdated(&node, Vector3::ZERO);
    node.position = Vector3(100, 0, 0);  // 200 units in one step: ten segments, a full chain
    t.NodeUpdated(&node, Vector3::ZERO);
    ParticleRenderer::DrawParticleSystem(*device, group.get(), nullptr, false);
    EXPECT_GT(t.GetBuffers().indexCount, 0u);
    EXPECT_EQ(Pixel(512 + 50, 384), 0x00FF00u);
    // The strip is 16 units wide around y = 0, so it reaches 8 pixels to each side: 6 is inside,
    // 12 is outside.
    EXPECT_EQ(Pixel(512 + 50, 384 + 6), 0x00FF00u);
    EXPECT_EQ(Pixel(512 + 50, 384 + 12), 0x000000u);  // beyond the 16-unit width
    // Texture coordinates of a full chain run 0, 1/10, ..., 9/10 from the head.
    const RibbonChain& ch = t.Chain(0);
    // The elements form a ring of 10 slots. When the slot after the tail is the head, no slot is
    // free, so the loop below may visit all ten.
    ASSERT_EQ((ch.tail + 1) % 10, ch.head);
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(t.Element(0, (static_cast<uint32_t>(ch.head) + k) % 10).texCoord, k / 10.0f);
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// Writes the low byte first whatever the machine's own byte order, so 0x042 becomes 42 00 00 00.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& b, float f) {
    uint32_t v;
    // Copies the bits of the float; converting it to an integer would lose the fraction.
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}

// A plain-form mesh file: `quads` quads of four XYZ|DIFFUSE vertices, one sub-mesh per quad with
// the given ids, the index block written with `indexCount` (C) and 16- or 32-bit indices.
std::vector<uint8_t> PlainMesh(const std::vector<std::pair<float, uint32_t>>& quads, const std::vector<uint32_t>& ids,
                               bool wide, uint32_t indexCount) {
    std::vector<uint8_t> b;
    PutU32(b, 0x042);
    // The vertex count is followed by the size in bytes, at 16 bytes a vertex (three floats and a
    // colour): one quad gives 4 and 64.
    PutU32(b, static_cast<uint32_t>(4 * quads.size()));
    PutU32(b, static_cast<uint32_t>(16 * 4 * quads.size()));
    for (auto [x, colour] : quads) {
        // A 40 x 40 square centred on x, with its corners running from top left to top right,
        // bottom right and bottom left.
        const float xs[4] = {x - 20, x + 20, x + 20, x - 20}, ys[4] = {20, 20, -20, -20};
        for (int i = 0; i < 4; ++i) {
            PutF32(b, xs[i]);
            PutF32(b, ys[i]);
            PutF32(b, 0);
            PutU32(b, colour);
        }
    }
    // Two triangles a quad, sharing the diagonal between corners 1 and 3. Quad 1 gives 4, 5, 7 and
    // 6, 7, 5.
    std::vector<uint32_t> idx;
    for (uint32_t q = 0; q < quads.size(); ++q)
        for (uint32_t i : {0u, 1u, 3u, 2u, 3u, 1u}) idx.push_back(4 * q + i);
    // The count comes from the caller while the size is that of the real block, so a test can
    // claim 0 indices in front of 12 bytes of them. The file has no field for the index width; it
    // follows from size over count, 24 / 6 = 4 or 12 / 6 = 2.
    PutU32(b, indexCount);
    PutU32(b, static_cast<uint32_t>(idx.size() * (wide ? 4 : 2)));
    for (uint32_t i : idx) {
        if (wide) {
            PutU32(b, i + 65536);  // only the low 16 bits count
        } else {
            b.push_back(static_cast<uint8_t>(i));
            b.push_back(static_cast<uint8_t>(i >> 8));
        }
    }
    PutU32(b, static_cast<uint32_t>(ids.size()));
    for (size_t s = 0; s < ids.size(); ++s) {
        // One record is 65 bytes with no padding: four integers (16), six floats (24), one byte,
        // three floats (12) and three integers (12).
        std::vector<uint8_t> rec;
        PutU32(rec, ids[s]);
        PutU32(rec, 4);
        // First and end index of the sub-mesh, the end not included: sub-mesh 1 covers 6 to 12.
        // They follow the position in the file, not the id.
        PutU32(rec, static_cast<uint32_t>(6 * s));
        PutU32(rec, static_cast<uint32_t>(6 * s + 6));
        // The second three, 0.2, 0.4 and 0.6, come back as the diffuse colour.
        for (float f : {0.1f, 0.1f, 0.1f, 0.2f, 0.4f, 0.6f}) PutF32(rec, f);
        rec.push_back(0);
        for (int i = 0; i < 3; ++i) PutF32(rec, 0);
        // Written as an integer, but read back as the material's power of 8.0.
        PutU32(rec, 8);
        PutU32(rec, 0);
        PutU32(rec, 0);
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_EQ(rec.size(), 65u);
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

// Adds a way to turn bytes in memory into a mesh by way of a real file, so the reader is tested
// through PackFile. It keeps the device and the scene of the base fixture for preparing and
// drawing the meshes.
class ParticleMeshTest : public ParticleDrawTest {
protected:
    qxtest::TempDir tmp_{"qx-particle-mesh"};  // ctest runs this program's cases side by side
    std::unique_ptr<ParticleMesh> Read(const std::vector<uint8_t>& bytes) {
        const std::string path = tmp_ / ("mesh_" + std::to_string(files++) + ".bin");
        // The stream is a temporary and closes at the end of the statement, so all bytes are in
        // the file before PackFile opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        PackFile f;
        EXPECT_TRUE(f.Open(path));
        // The caller takes ownership and checks for null. The pack file is local and gone by then,
        // so the mesh cannot rely on it afterwards.
        return std::unique_ptr<ParticleMesh>(ParticleMesh::ReadFromFile(&f, 1, 1));
    }
    int files = 0;
};

TEST_F(ParticleMeshTest, IndexBlocksMaterialsAndAnIndexCountOfZero) {
    auto wide = Read(PlainMesh({{0, 0xFFFF0000u}}, {0}, true, 6));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->indices, (std::vector<uint16_t>{0, 1, 3, 2, 3, 1}));  // 65 536 + i stored as i
    const ParticleSubMesh* s = wide->FindSubMesh(0);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->material.diffuse.g, 0.4f);
    // The file stores three floats for a colour, so the alphas are the reader's own: 1 for
    // diffuse, 0 for emissive.
    EXPECT_FLOAT_EQ(s->material.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(s->material.emissive.a, 0.0f);
    EXPECT_FLOAT_EQ(s->material.power, 8.0f);
    auto narrow = Read(PlainMesh({{0, 0xFFFF0000u}}, {0}, false, 6));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->indices.size(), 6u);
    // C = 0: no indices (the size ratio is not taken), and nothing to draw.
    auto none = Read(PlainMesh({{0, 0xFFFF0000u}}, {0}, false, 0));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->indices.empty());
    EXPECT_FALSE(none->PrepareDeviceObjects(d));
}

// The draw looks sub-meshes up by the ids 0 to count - 1. With ids 0 and 2 it asks for 0 and 1,
// finds no 1, and never reaches the green quad with id 2.
TEST_F(ParticleMeshTest, PlainMeshesDrawTheirSubMeshesByNumber) {
    device->Clear();
    ParticleTemplate tmpl;
    // Sub-mesh ids 0 and 2 with a count of 2: only sub-mesh 0 (red, left) is drawn.
    tmpl.meshes[3].reset(Read(PlainMesh({{-100, 0xFFFF0000u}, {100, 0xFF00FF00u}}, {0, 2}, false, 12)).release());
    ParticleSystem system;
    system.source = &tmpl;
    // Used in place of the fixture's group, which has no system; the mesh is found through the
    // system's template, in the slot that meshId names.
    ParticleGroup g(&system, 1);
    g.renderKind = 1;
    g.meshId = 3;
    g.blendMode = 0;
    const uint8_t diffuseOnly[6] = {2, 0, 0, 2, 0, 0};  // select the vertex colour
    std::copy(diffuseOnly, diffuseOnly + 6, g.stageOps);
    MeshParticle p;
    p.life = kEndlessLife;
    g.liveParticles.push_back(&p);
    ParticleRenderer::DrawParticleSystem(*device, &g, nullptr, false);
    EXPECT_EQ(Pixel(512 - 100, 384), 0xFF0000u);
    EXPECT_EQ(Pixel(512 + 100, 384), 0x000000u);
    // The particle was declared after the group and is destroyed before it, so the list is emptied
    // while its pointer is still good.
    g.liveParticles.clear();
    system.source = nullptr;
}

}  // namespace
}  // namespace quillon::test
