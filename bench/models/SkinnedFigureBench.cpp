// Skinned vertices per second: a 2 000-vertex, 20-bone figure (a column of 100 rings of 20
// vertices, each blend set on two neighbouring bones, weights for two matrices) posed on the
// clock and drawn through the render system on the CPU device, in a small frame so that the
// vertex work dominates. In the same run, the same vertices drawn unskinned (one world matrix,
// no vertex blending) and the posing alone, with the ratios in the counters.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "engine/scene3d/AnimationPlayer.h"
#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/HardwareBuffer.h"
#include "engine/scene3d/Entity.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "engine/scene3d/Skeleton.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/system/Clock.h"
#include "tools/figurewriter/SkinnedFigure.h"

namespace {

using namespace quillon;
namespace gfx = platform::gfx;

struct Bench {
    platform::sys::TestClock clock{1000};
    gfx::RefPtr<gfx::IDevice> device;
    std::unique_ptr<Root3D> root;
    std::unique_ptr<ModelManager> models;
    qx::figure::FigureFiles files = qx::figure::MakeSkinnedColumn(100, 20, 20);
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<Model> model;
    std::unique_ptr<SkeletalAnimation> animation;
    Skeleton skeleton;
    Entity entity;
    AnimationClock animClock;
    AnimationPlayer player;
    TransformNode node;

    Bench() {
        gfx::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = gfx::Format::D24S8;
        gfx::CreateDevice(0, 0, &pp, device.put());
        root = std::make_unique<Root3D>(device.get(), gfx::Format::D24S8);
        models = std::make_unique<ModelManager>();
        mesh = models->LoadMeshFromBytes(files.mesh.data(), files.mesh.size());
        model = ModelFile::LoadFromBytes(files.model.data(), files.model.size());
        animation = ModelFile::LoadAnimationFromBytes(files.animation.data(), files.animation.size());
        DataStream s(files.skeleton.data(), files.skeleton.size());
        models->GetSkeletonSerializer().ImportSkeleton(skeleton, s);
        entity.SetMesh(mesh.get(), &model->materials);
        entity.BindSkeleton(&skeleton);
        entity.SetNode(&node);
        animClock.CreatePlayback(0.0f, 1.0f, 1.0f, 1);
        entity.SetClock(&animClock);
        player.animation = animation.get();
        AnimationPlayer::Attach(&skeleton, &player);
        const gfx::Matrix view = gfx::MatrixLookAtLH({0, 1, -30}, {0, 1, 0}, {0, 1, 0});
        const gfx::Matrix projection = gfx::MatrixPerspectiveFovLH(0.8f, 1.0f, 1.0f, 100.0f);
        device->SetTransform(gfx::TransformState::View, &view);
        device->SetTransform(gfx::TransformState::Projection, &projection);
    }
    bool Ready() const { return mesh && model && animation && skeleton.GetNumBones() == 20; }
    void Frame(bool update) {
        clock.Advance(16);
        device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        root->GetRenderSystem()->DrawEntity(update, entity, nullptr, nullptr, nullptr);
        device->EndScene();
    }
};

// The same entity with its blend sets drawn as plain operations: one world matrix, no blending.
class Unskinned : public DrawableEntity {
public:
    explicit Unskinned(Entity& e) : e_(e) {}
    void UpdateAnimation() override {}
    uint32_t GetNumSubEntities() override { return e_.GetNumSubEntities(); }
    Renderable* GetSubEntity(uint32_t i) override {
        plain_.inner = e_.GetSubEntity(i);
        return &plain_;
    }

private:
    struct Plain : Renderable {
        Renderable* inner = nullptr;
        Material* GetMaterial() override { return inner->GetMaterial(); }
        Technique* GetTechnique() override { return inner->GetTechnique(); }
        void GetRenderOperation(RenderOperation& op) override {
            inner->GetRenderOperation(op);  // the buffers; then every vertex and index of them
            op.vertexStart = op.indexStart = 0;
            op.vertexCount = op.vertexBinding->GetBindings().at(0)->GetVertexCount();
            op.indexCount = op.indexBuffer->GetIndexCount();
        }
        void GetWorldTransforms(Matrix4* out) override { out[0] = Matrix4::IDENTITY; }
        uint16_t GetNumWorldTransforms() override { return 1; }
        Quaternion GetWorldOrientation() override { return Quaternion::IDENTITY; }
        Vector3 GetWorldPosition() override { return Vector3::ZERO; }
        float GetSquaredViewDepth() override { return 0; }
        uint32_t GetNumRenderOperations() override { return 1; }
    } plain_;
    Entity& e_;
};

void BM_SkinnedFigure(benchmark::State& state) {
    Bench b;
    if (!b.Ready()) {
        state.SkipWithError("figure did not load");
        return;
    }
    for (auto _ : state) b.Frame(true);
    state.SetItemsProcessed(state.iterations() * b.files.vertexCount);
    state.counters["vertices"] = b.files.vertexCount;
    state.counters["bones"] = b.files.boneCount;
    state.counters["skinned_vertices_per_s"] =
        benchmark::Counter(static_cast<double>(b.files.vertexCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SkinnedFigure)->Unit(benchmark::kMicrosecond);

// The same 2 000 vertices, unskinned: the reference for the blending's own cost.
void BM_SameVerticesUnskinned(benchmark::State& state) {
    Bench b;
    if (!b.Ready()) {
        state.SkipWithError("figure did not load");
        return;
    }
    Unskinned plain(b.entity);
    for (auto _ : state) {
        b.clock.Advance(16);
        b.device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
        b.device->BeginScene();
        b.root->GetRenderSystem()->DrawEntity(false, plain, nullptr, nullptr, nullptr);
        b.device->EndScene();
    }
    state.SetItemsProcessed(state.iterations() * b.files.vertexCount);
    state.counters["vertices_per_s"] =
        benchmark::Counter(static_cast<double>(b.files.vertexCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SameVerticesUnskinned)->Unit(benchmark::kMicrosecond);

// Posing alone: keyframes applied, 20 bones derived, 19 blend sets of matrices rebuilt.
void BM_PoseTwentyBones(benchmark::State& state) {
    Bench b;
    if (!b.Ready()) {
        state.SkipWithError("figure did not load");
        return;
    }
    for (auto _ : state) {
        b.clock.Advance(16);
        b.entity.UpdateAnimation();
    }
}
BENCHMARK(BM_PoseTwentyBones)->Unit(benchmark::kMicrosecond);

}  // namespace
