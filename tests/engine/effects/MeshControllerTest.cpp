// The texture animations of model-form particle meshes: frame sequences and UV animations
// stepped at fixed times, then a model-form mesh written with the model writer, read back, its
// particles given their controllers and drawn on the CPU device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources/PackFile.h"
#include "engine/effects/MeshController.h"
#include "engine/effects/MeshParticle.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleMesh.h"
#include "engine/effects/ParticleRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/ParticleTemplate.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/TextureUnit.h"
#include "platform/gfx/D3dxMath.h"
#include "tests/engine/effects/EffectsRig.h"
#include "tests/engine/sprites/DeviceTestSupport.h"
#include "tools/modelwriter/ChunkBytes.h"
#include "tools/modelwriter/ModelWriter.h"
#include "tools/packwriter/ImageMaker.h"
#include "tests/platform/system/TempDir.h"

namespace quillon::test {
namespace {

struct Unit {
    explicit Unit(uint32_t frames, int32_t mode = 1, uint32_t frameTime = 100) : unit(nullptr, "0") {
        unit.frames.assign(frames, nullptr);
        unit.frameMode = mode;
        unit.frameTime = frameTime;
    }
    TextureUnit unit;
};

TEST(TextureSequence, FramesStepOnTheClockByMode) {
    struct Case {
        const char* what;
        uint32_t frames;
        int32_t mode;
        uint32_t frameTime;
        std::vector<std::pair<uint32_t, int>> steps;  // (now, the unit's frame after the update)
    } cases[] = {
        {"loop: 250 ms moves 2 frames at once, the rest is dropped",
         4, 1, 100, {{1000, 0}, {1250, 2}, {1300, 2}, {1350, 3}, {1550, 1}}},
        {"loop across the wrap of the 32-bit clock", 4, 1, 100, {{0xFFFFFF00u, 0}, {0x64, 3}}},
        {"a frame time of 0 never moves", 4, 1, 0, {{1000, 0}, {5000, 0}, {9000, 0}}},
        {"once: the last frame holds after one frame time", 4, 3, 100,
         {{1000, 0}, {1050, 0}, {1100, 0}, {1120, 3}, {9000, 3}}},
        {"a single frame is left alone", 1, 1, 100, {{1000, 7}, {2000, 7}}},
        {"other modes do nothing after the first run", 4, 9, 100, {{1000, 0}, {2000, 0}}},
    };
    for (const Case& c : cases) {
        Unit u(c.frames, c.mode, c.frameTime);
        u.unit.currentFrame = 7;
        TextureSequenceAnimator a(nullptr, &u.unit);
        for (auto [now, frame] : c.steps) {
            a.Update(now, 1.0f);
            EXPECT_EQ(u.unit.currentFrame, frame) << c.what << " at " << now;
        }
    }
}

TEST(TextureSequence, RandomFramesStayInRangeAndEachParticleShowsItsOwn) {
    // Mode 2 draws a new frame on every update once a frame time has passed; mode 4 starts at a
    // random frame and loops.
    Unit random(5, 2, 100);
    TextureSequenceAnimator r(nullptr, &random.unit);
    uint32_t now = 1000;
    for (int i = 0; i < 50; ++i, now += 40) {
        r.Update(now, 1.0f);
        ASSERT_LT(random.unit.currentFrame, 5u);
    }
    Unit looped(3, 4, 100);
    TextureSequenceAnimator l(nullptr, &looped.unit);
    EXPECT_LT(l.currentFrame, 3u);
    // Two particles of one mesh share the unit: each writes its own frame when it runs, also
    // when its frame did not move.
    Unit shared(4, 1, 100);
    TextureSequenceAnimator first(nullptr, &shared.unit), second(nullptr, &shared.unit);
    first.Update(1000, 1.0f);
    first.Update(1200, 1.0f);  // frame 2
    second.Update(1200, 1.0f);
    EXPECT_EQ(shared.unit.currentFrame, 0);
    first.Update(1250, 1.0f);
    EXPECT_EQ(shared.unit.currentFrame, 2);
    // A factor of 2 runs the time twice as fast.
    Unit fast(4, 1, 100);
    TextureSequenceAnimator f(nullptr, &fast.unit);
    f.Update(1000, 1.0f);
    f.Update(1100, 2.0f);
    EXPECT_EQ(fast.unit.currentFrame, 2);
}

TEST(UVAnimation, ScrollsAndTurnsTheUnit) {
    struct Case {
        const char* what;
        uint32_t kind;
        float speedMin, speedMax;
        uint32_t later;  // ms after the first run
        float u, v, rotation;
    } cases[] = {
        {"both ways: 1.3 continues from 0.3", 1, 1.0f, 1.0f, 130000, 0.3f, 0.3f, 0.0f},
        {"along u only", 2, 2.0f, 2.0f, 100000, 0.5f, 0.9f, 0.0f},
        {"along v only", 3, 2.0f, 2.0f, 100000, 0.9f, 0.5f, 0.0f},
        {"turning, without the 0.01", 4, 2.0f, 2.0f, 1000, 0.9f, 0.9f, 0.5f},
        {"a speed of 0 is 1", 4, 0.0f, 0.0f, 1000, 0.9f, 0.9f, 1.0f},
        {"exactly 1 stays 1", 2, 1.0f, 1.0f, 100000, 1.0f, 0.9f, 0.0f},
    };
    for (const Case& c : cases) {
        Unit u(1);
        u.unit.textureEffect.uvKind = c.kind;
        u.unit.textureEffect.speedMin = c.speedMin;
        u.unit.textureEffect.speedMax = c.speedMax;
        u.unit.scrollU = u.unit.scrollV = 0.9f;  // what another particle left
        UVAnimator a(nullptr, &u.unit);
        a.Update(5000, 1.0f);
        u.unit.rebuildTextureMatrix = false;
        a.Update(5000 + c.later, 1.0f);
        EXPECT_NEAR(u.unit.scrollU, c.u, 1e-4) << c.what;
        EXPECT_NEAR(u.unit.scrollV, c.v, 1e-4) << c.what;
        EXPECT_NEAR(u.unit.rotation, c.rotation, 1e-4) << c.what;
        EXPECT_TRUE(u.unit.rebuildTextureMatrix) << c.what;
    }
    // A speed drawn from its range; kind 0 does nothing.
    Unit ranged(1);
    ranged.unit.textureEffect = TextureEffect{true, 1, {}, 1.0f, 3.0f, 0};
    UVAnimator r(nullptr, &ranged.unit);
    EXPECT_GE(r.speed, 1.0f);
    EXPECT_LT(r.speed, 3.0f);
    Unit none(1);
    UVAnimator n(nullptr, &none.unit);
    n.Update(1000, 1.0f);
    n.Update(2000, 1.0f);
    EXPECT_FALSE(none.unit.rebuildTextureMatrix);
    // A very slow unit (a huge step) is brought into range at once.
    Unit slow(1);
    slow.unit.textureEffect = TextureEffect{true, 1, {}, 0.001f, 0.001f, 0};
    UVAnimator s(nullptr, &slow.unit);
    s.Update(0, 1.0f);
    s.Update(0xFFFFFF00u, 1.0f);
    EXPECT_GE(slow.unit.scrollU, 0.0f);
    EXPECT_LE(slow.unit.scrollU, 1.0f);
}

namespace gfx = platform::gfx;
namespace mw = qx::modelwriter;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

mw::MaterialSpec OneUnit(uint16_t id, const mw::UnitSpec& unit) {
    mw::MaterialSpec m;
    m.id = id;
    mw::PassSpec p;
    p.units.push_back(unit);
    m.techniques.push_back({{p}});
    return m;
}

// A model of version 3: material 1 steps its first unit through a red and a blue frame every
// 100 ms (loop); material 2 scrolls its unit both ways at a speed of 1.
std::vector<uint8_t> AnimatedModel() {
    mw::ModelSpec spec;
    spec.version = 3;
    spec.textures.push_back({10, qx::packwriter::MakeImage("png", 4, 4, {kRed}), -1, -1});
    spec.textures.push_back({11, qx::packwriter::MakeImage("png", 4, 4, {kBlue}), -1, -1});
    mw::UnitSpec frames;  // the frame's texture alone
    frames.colourOp = frames.alphaOp = 1;
    frames.textureId = 10;
    frames.frames = true;
    frames.frameIds = {10, 11};
    frames.frameMode = 1;
    frames.frameLow = frames.frameHigh = 100;
    mw::UnitSpec scroll;
    scroll.textureId = 10;
    scroll.effectKind = 5;  // both ways
    scroll.effect[0] = scroll.effect[1] = 1000;
    spec.materials = {OneUnit(1, frames), OneUnit(2, scroll)};
    return mw::BuildModel(spec);
}

// A model-form mesh record at its 1-based offset `e` of the returned file (junk bytes before
// it): a 40 x 40 textured quad (XYZ | DIFFUSE | TEX1), sub-mesh 0 drawing it and sub-mesh 1
// drawing nothing, and the model file behind the sub-mesh records.
std::vector<uint8_t> ModelFormFile(const std::vector<uint8_t>& model, uint32_t e, uint32_t kind = 1) {
    mw::ChunkBytes b;
    b.Zeros(e - 1);
    b.U32(kind);
    b.U32(0);
    b.U32(0);
    const size_t modelField = b.Size();
    b.U32(0);
    b.U32(0x142);
    b.U32(4);
    b.U32(4 * 24);
    const float xs[4] = {-20, 20, 20, -20}, ys[4] = {20, 20, -20, -20}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        b.F32(xs[i]);
        b.F32(ys[i]);
        b.F32(0);
        b.U32(0xFFFFFFFFu);
        b.F32(us[i]);
        b.F32(vs[i]);
    }
    b.U32(6);
    b.U32(12);
    for (uint16_t i : {0, 1, 3, 2, 3, 1}) b.U16(i);
    const uint32_t subMeshes[2][4] = {{0, 4, 0, 6}, {1, 4, 0, 0}};
    b.U32(2);
    const size_t pairs = b.Size();
    for (int s = 0; s < 2; ++s) {
        b.U32(0);
        b.U32(0);
    }
    for (int s = 0; s < 2; ++s) {
        b.PutU32(pairs + 8 * s + 4, static_cast<uint32_t>(b.Size() - (e - 1)));
        for (uint32_t v : subMeshes[s]) b.U32(v);
    }
    b.PutU32(modelField, static_cast<uint32_t>(b.Size() - (e - 1)));
    b.Bytes(model);
    return b.b;
}

class ModelMeshTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
        d = device->GetDevice();
        root = std::make_unique<Root3D>(d, gfx::Format::D24S8);  // the model's textures go on this device
        manager = std::make_unique<ParticleSystemManager>();
    }
    void TearDown() override {
        manager.reset();
        root.reset();
        DeviceFixture::TearDown();
    }
    std::unique_ptr<ParticleMesh> Read(const std::vector<uint8_t>& bytes, uint32_t e, uint32_t flag = 1) {
        const std::string path = tmp_ / ("model_mesh_" + std::to_string(files++) + ".bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        PackFile f;
        EXPECT_TRUE(f.Open(path));
        return std::unique_ptr<ParticleMesh>(ParticleMesh::ReadReference(flag, e, &f));
    }
    static TextureUnit& UnitOf(const ParticleMesh& mesh, uint32_t subMesh) {
        return *FirstTextureUnit(mesh.FindSubMesh(subMesh)->modelMaterial);
    }

    gfx::IDevice* d = nullptr;
    std::unique_ptr<Root3D> root;
    std::unique_ptr<ParticleSystemManager> manager;
    int files = 0;
    qxtest::TempDir tmp_{"qx-model-mesh"};  // ctest runs this program's cases side by side
};

TEST_F(ModelMeshTest, ReadsTheModelFormAndStepsItsParticlesControllers) {
    const std::vector<uint8_t> model = AnimatedModel();
    auto mesh = Read(ModelFormFile(model, 7), 7);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->model);
    EXPECT_EQ(mesh->subMeshCount, 2u);
    EXPECT_EQ(mesh->indices, (std::vector<uint16_t>{0, 1, 3, 2, 3, 1}));
    // Sub-mesh ids take the materials of id + 1; frames set bit 0, the scroll bit 1.
    EXPECT_EQ(mesh->FindSubMesh(0)->modelMaterial, mesh->model->materials.at(1));
    EXPECT_EQ(mesh->FindSubMesh(1)->modelMaterial, mesh->model->materials.at(2));
    EXPECT_EQ(mesh->animationFlags, 3u);
    // Not a model form, no flag, or a model that does not read.
    EXPECT_FALSE(Read(ModelFormFile(model, 7, 2), 7));
    EXPECT_FALSE(Read(ModelFormFile(model, 7), 7, 0));
    auto broken = Read(ModelFormFile({1, 2, 3}, 3), 3);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->model);
    EXPECT_EQ(broken->animationFlags, 0u);

    TextureUnit& frames = UnitOf(*mesh, 0);
    TextureUnit& scroll = UnitOf(*mesh, 1);
    ASSERT_EQ(frames.frames.size(), 2u);
    MeshParticle p;
    AttachControllers(*mesh, p);
    ASSERT_EQ(p.controllers.size(), 2u);
    EXPECT_EQ(mesh->ControllerSetCount(), 2u);
    struct Step {
        uint32_t advance;
        int frame;
        float scroll;
    } steps[] = {{0, 0, 0.0f}, {100, 1, 0.001f}, {50, 1, 0.0015f}, {50, 0, 0.002f}};
    for (const Step& s : steps) {
        clock.Advance(s.advance);
        p.UpdateControllers(1.0f);
        EXPECT_EQ(frames.currentFrame, s.frame) << s.advance;
        EXPECT_NEAR(scroll.scrollU, s.scroll, 1e-6);
        EXPECT_NEAR(scroll.scrollV, s.scroll, 1e-6);
        EXPECT_TRUE(scroll.rebuildTextureMatrix);
        scroll.RebuildTextureMatrix();
        EXPECT_NEAR(scroll.textureMatrix[0][3], s.scroll, 1e-6);
        EXPECT_NEAR(scroll.textureMatrix[1][3], s.scroll, 1e-6);
    }
    // The death frees the sets from the mesh; sets still kept go with the mesh.
    p.OnDeath();
    EXPECT_TRUE(p.controllers.empty());
    EXPECT_EQ(mesh->ControllerSetCount(), 0u);
    MeshParticle reset;
    AttachControllers(*mesh, reset);
    reset.Reset();
    EXPECT_EQ(mesh->ControllerSetCount(), 2u);
    // A plain-form mesh (no model) gets none.
    MeshParticle plain;
    AttachControllers(*broken, plain);
    EXPECT_TRUE(plain.controllers.empty());
}

TEST_F(ModelMeshTest, GroupsGiveNewParticlesTheirSetsAndTakeThemBackWithTheirSystem) {
    ParticleTemplate tmpl;
    tmpl.meshes[3] = Read(ModelFormFile(AnimatedModel(), 1), 1);
    ASSERT_TRUE(tmpl.meshes[3]);
    const ParticleMesh& mesh = *tmpl.meshes[3];
    ParticleSystem system;
    system.source = &tmpl;
    auto group = std::make_unique<ParticleGroup>(&system, 1);
    ParticleGroup& g = *group;
    system.groups[1] = std::move(group);
    g.renderKind = 1;
    g.meshId = 3;
    g.quota = 10;
    for (int i = 0; i < 3; ++i) {
        auto* p = static_cast<MeshParticle*>(g.NewParticle());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->controllers.size(), 2u);
    }
    EXPECT_EQ(mesh.ControllerSetCount(), 6u);
    system.ReleaseParticles();
    EXPECT_EQ(mesh.ControllerSetCount(), 0u);
    system.source = nullptr;
}

TEST(ModelMeshTemplate, AVersion3MeshTableReadsTheModelFormAndItsGroupAnimatesParticles) {
    EffectsRig rig;
    pw::Template t = OneGroup(21, pw::GroupHead{}, {});
    t.extension = true;
    t.version = 3;
    pw::ChunkSpec c;
    c.renderKind = 1;
    c.meshId = 3;
    t.chunks = {c.Write()};
    t.meshes.push_back({3, 1, ModelFormFile(AnimatedModel(), 1)});
    auto system = rig.Build(t);
    ASSERT_TRUE(system);
    const ParticleMesh* mesh = system->FindMesh(3);
    ASSERT_TRUE(mesh && mesh->model);
    EXPECT_EQ(mesh->animationFlags, 3u);
    ParticleGroup& g = *system->groups.at(1);
    auto* p = static_cast<MeshParticle*>(g.NewParticle());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->controllers.size(), 2u);
    TextureUnit& frames = *FirstTextureUnit(mesh->FindSubMesh(0)->modelMaterial);
    p->UpdateControllers(1.0f);
    rig.clock.Advance(100);
    p->UpdateControllers(1.0f);
    EXPECT_EQ(frames.currentFrame, 1);
    system->ReleaseParticles();  // as the system goes: its particles let their sets go
    EXPECT_EQ(mesh->ControllerSetCount(), 0u);
}

TEST_F(ModelMeshTest, AMeshParticleShowsItsTextureFrameOfTheTime) {
    ASSERT_TRUE(device->BeginScene());
    const gfx::Matrix projection = gfx::MatrixOrthoLH(1024, 768, 3, 3000);
    const gfx::Matrix view = gfx::MatrixTranslation(0, 0, 100);
    d->SetTransform(gfx::TransformState::Projection, &projection);
    d->SetTransform(gfx::TransformState::View, &view);
    ParticleTemplate tmpl;
    tmpl.meshes[3] = Read(ModelFormFile(AnimatedModel(), 5), 5);
    ASSERT_TRUE(tmpl.meshes[3] && tmpl.meshes[3]->model);
    ParticleSystem system;
    system.source = &tmpl;
    ParticleGroup g(&system, 1);
    g.renderKind = 1;
    g.meshId = 3;
    g.blendMode = 0;
    MeshParticle p;
    p.life = kEndlessLife;
    AttachControllers(*tmpl.meshes[3], p);
    g.liveParticles.push_back(&p);
    const uint32_t seen[] = {0xFF0000u, 0x0000FFu, 0xFF0000u};  // frames 0, 1, 0 at 0, 100 and 200 ms
    for (uint32_t colour : seen) {
        device->Clear();
        ParticleRenderer::DrawParticleSystem(*device, &g, nullptr, false);
        EXPECT_EQ(Pixel(512, 384), colour);
        EXPECT_EQ(Pixel(512 + 60, 384), 0x000000u);  // outside the quad
        clock.Advance(100);
    }
    g.liveParticles.clear();
    p.OnDeath();
    system.source = nullptr;
    device->EndScene();
}

}  // namespace
}  // namespace quillon::test
