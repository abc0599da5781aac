// Skeletal playback on the injected clock and the mesh entities: keyframe lookup by play mode,
// clock speeds, posing, blend matrices (bone world x inverse binding pose), drawing one call per
// blend set with the vertex-blend state, materials, attachments and the mesh effects' players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/scene3d/AnimationPlayer.h"
#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/Entity.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshEntity.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/SkeletonSerializer.h"
#include "platform/system/Clock.h"
#include "tests/engine/scene3d/ModelFixtures.h"
#include "tests/engine/scene3d/RecordingDevice.h"

namespace quillon {
namespace {

namespace mw = qx::modelwriter;
namespace gfx = platform::gfx;

std::unique_ptr<SkeletalAnimation> Animation(const mw::AnimationSpec& spec) {
    const auto b = mw::BuildAnimation(spec);
    return ModelFile::LoadAnimationFromBytes(b.data(), b.size());
}

std::unique_ptr<Skeleton> StripSkeleton() {
    auto s = std::make_unique<Skeleton>();
    const auto b = mw::BuildSkeleton(test::StripBones());
    DataStream stream(b.data(), b.size());
    EXPECT_TRUE(SkeletonSerializer().ImportSkeleton(*s, stream));
    return s;
}

bool Same(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            if (std::fabs(a[r][k] - b[r][k]) > 1e-6f) return false;
    return true;
}

// The tip's turn about z (degrees) in its keyframe.
float TurnDegrees(const Quaternion& q) { return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f; }

TEST(Playback, KeyframeByTimeAndMode) {
    auto a = Animation(test::StripAnimation());
    ASSERT_NE(a, nullptr);
    a->Prepare();
    const BoneTrack& tip = *a->GetBoneTracks().at(1);
    EXPECT_EQ(tip.frameDuration, 100u);  // last keyframe 1000 / 10 keyframes
    struct Case {
        uint32_t t, mode;
        int index;  // -1: none
        bool ended;
    } cases[] = {
        {2350, 0, 3, false}, {999, 0, 9, false}, {1000, 0, 0, false},  // loop
        {0, 1, 9, true},     {550, 1, 5, false}, {1000, 1, 9, false}, {1001, 1, 9, true}, {1001, 2, 9, true},
        {20, 3, 9, true},    {20, 4, -1, false},
    };
    for (const Case& c : cases) {
        bool ended = false;
        const BoneKeyFrame* k = tip.FindKeyFrame(c.t, c.mode, &ended);
        const BoneKeyFrame* want = c.index < 0 ? nullptr : tip.GetKeyFrames()[static_cast<size_t>(c.index)].get();
        EXPECT_EQ(k, want) << c.t << " mode " << c.mode;
        EXPECT_EQ(ended, c.ended) << c.t << " mode " << c.mode;
    }

    // Keyframes all at time 0: 0 ms per frame would divide by zero; a frame lasts 1 ms instead.
    mw::AnimationSpec flat = test::StripAnimation();
    for (auto& t : flat.tracks)
        for (auto& k : t.keys) k.time = 0;
    auto f = Animation(flat);
    f->Prepare();
    EXPECT_EQ(f->GetBoneTracks().at(1)->frameDuration, 1u);
    bool ended = false;
    EXPECT_EQ(f->GetBoneTracks().at(1)->FindKeyFrame(2, 0, &ended), f->GetBoneTracks().at(1)->GetKeyFrames()[2].get());
}

TEST(Playback, ClockPlayersAndSpeeds) {
    platform::sys::TestClock clock(1000);
    AnimationPlayer player;
    player.SetProgress(1.7f);
    EXPECT_EQ(player.progress, 1.0f);
    player.SetProgress(-0.2f);
    EXPECT_EQ(player.progress, 0.0f);

    AnimationClock c;
    AnimationPlayback* p = c.CreatePlayback(0.0f, 1.0f, 1.0f, 1);
    EXPECT_EQ(c.CreatePlayback(50.0f, 2.0f, 1.0f, 0), p);  // the existing one, unchanged
    p->SetSpeedForDuration(0, 1000);
    EXPECT_EQ(p->speed, 1.0f);
    p->SetSpeedForDuration(500, 1000);
    EXPECT_EQ(p->speed, 2.0f);
    p->SetSpeedRatio(1.0f, 2.0f);
    Skeleton empty;
    clock.Advance(100);
    empty.Advance(&c);
    EXPECT_EQ(p->time, 50u);  // speed 0.5: 100 ms of engine time -> 50 ms

    // Two players under key 0: only the first entered is applied.
    auto skeleton = StripSkeleton();
    skeleton->BuildHierarchy();
    auto a = Animation(test::StripAnimation());
    mw::AnimationSpec other = test::StripAnimation();
    for (auto& k : other.tracks[0].keys) k.translation[0] = 5.0f;
    auto b = Animation(other);
    AnimationPlayer first, second;
    first.animation = a.get();
    second.animation = b.get();
    AnimationPlayer::Attach(skeleton.get(), &first);
    AnimationPlayer::Attach(skeleton.get(), &second);
    c.Restart();
    clock.Advance(350);
    skeleton->Advance(&c);
    EXPECT_FLOAT_EQ(skeleton->GetBone("root")->GetPosition().x, 0.3f);
    // Once: past the length the player has finished on the last keyframe.
    first.mode = 1;
    clock.Advance(1000);
    skeleton->Advance(&c);
    EXPECT_TRUE(first.finished);
    EXPECT_FLOAT_EQ(skeleton->GetBone("root")->GetPosition().x, 0.9f);
}

// A strip with two blend sets: the lower half on bones {0, 1}, the upper half on bone {1, 0}.
mw::MeshSpec TwoSetStrip() {
    mw::MeshSpec m = test::SkinnedStrip();
    auto& sets = m.geometries[0].subMeshes[0].blendSets;
    sets[0].indexCount = 6;
    mw::BlendSetSpec upper;
    upper.bones = {1, 0};
    upper.vertexStart = 0;
    upper.vertexCount = 6;
    upper.indexStart = 6;
    upper.indexCount = 6;
    sets.push_back(upper);
    return m;
}

struct Figure {
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<Skeleton> skeleton = StripSkeleton();
    std::unique_ptr<SkeletalAnimation> animation = Animation(test::StripAnimation());
    Material material{"strip"};
    std::map<uint32_t, Material*> materials{{7, &material}};
    AnimationClock clock;
    AnimationPlayer player;
    TransformNode node;
    Entity entity;

    Figure(ModelManager& models, const mw::MeshSpec& spec) {
        const auto b = mw::BuildMesh(spec);
        mesh = models.LoadMeshFromBytes(b.data(), b.size());
        material.CreateTechnique("")->CreatePass("")->CreateTextureUnit("");
        EXPECT_TRUE(entity.SetMesh(mesh.get(), &materials));
        EXPECT_TRUE(entity.BindSkeleton(skeleton.get()));
        node.SetPosition({10, 0, 0});
        entity.SetNode(&node);
        entity.SetClock(&clock);
        clock.CreatePlayback(0.0f, 1.0f, 1.0f, 1);
        player.animation = animation.get();
        AnimationPlayer::Attach(skeleton.get(), &player);
        clock.Restart();
    }
};

TEST(MeshEntity, PosesOnTheClockAndBlendsBoneWorldTimesInverseBind) {
    platform::sys::TestClock clock(5000);
    test::Scene3D scene;
    ModelManager models;
    Figure fig(models, TwoSetStrip());
    clock.Advance(350);  // keyframe index 3: root 0.3 along x, tip turned 30 degrees
    fig.entity.UpdateAnimation();
    TransformNode* root = fig.skeleton->GetBone("root");
    TransformNode* tip = fig.skeleton->GetBone("tip");
    EXPECT_NEAR(root->GetDerivedPosition().x, 10.3f, 1e-5f);  // under the figure's node
    EXPECT_NEAR(TurnDegrees(tip->GetDerivedOrientation()), 30.0f, 1e-3f);
    EXPECT_NEAR(tip->GetDerivedPosition().y, 1.0f, 1e-5f);

    const SubMesh& sub = *fig.mesh->GetSubMesh(0);
    ASSERT_EQ(sub.blendSets.size(), 2u);
    const Matrix4 rootBlend = root->GetWorldMatrix() * root->inverseBindMatrix;
    const Matrix4 tipBlend = tip->GetWorldMatrix() * tip->inverseBindMatrix;
    EXPECT_TRUE(Same(sub.blendSets[0]->boneMatrices[0], rootBlend));
    EXPECT_TRUE(Same(sub.blendSets[0]->boneMatrices[1], tipBlend));
    EXPECT_TRUE(Same(sub.blendSets[1]->boneMatrices[0], tipBlend));
    // The strip's top (0, 2, 0) on the tip: turned about the tip's joint at (10.3, 1).
    const Vector3 top = tipBlend * Vector3(0, 2, 0);
    EXPECT_NEAR(top.x, 10.3f - std::sin(30.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_NEAR(top.y, 1.0f + std::cos(30.0f * 3.14159265f / 180.0f), 1e-4f);

    // Later on the clock: index 8 in the loop (time 1850 - 1000).
    clock.Advance(1500);
    fig.entity.UpdateAnimation();
    EXPECT_NEAR(root->GetDerivedPosition().x, 10.8f, 1e-5f);
}

TEST(MeshEntity, DrawsOneCallPerBlendSetWithTheVertexBlendState) {
    platform::sys::TestClock clock(5000);
    test::RecordingDevice recorder(64, 64);
    Root3D root(&recorder, gfx::Format::D24S8);
    ModelManager models;
    Figure fig(models, TwoSetStrip());
    recorder.Take();
    root.GetRenderSystem()->DrawEntity(true, fig.entity, nullptr, nullptr, nullptr);
    const std::vector<std::string> calls = recorder.Take();
    std::vector<std::string> draws;
    for (const std::string& c : calls)
        if (c.rfind("DIP", 0) == 0 || c == "RS 151=1" || c == "RS 151=0" || c == "XF 256" || c == "XF 257") draws.push_back(c);
    // Weights for two matrices (state 1), both world matrices per set, one indexed draw per set
    // over the set's index range, and the state back to 0.
    EXPECT_EQ(draws, (std::vector<std::string>{"RS 151=1", "XF 256", "XF 257", "DIP 4 0 6 0 2", "XF 256", "XF 257",
                                               "DIP 4 0 6 6 2", "RS 151=0"}));
}

TEST(MeshEntity, MaterialsAttachmentsAndRefusedBones) {
    test::Scene3D scene;
    ModelManager models;
    // Three sub-meshes, the second's material missing.
    mw::MeshSpec three;
    mw::GeometrySpec g;
    g.vertices = test::PlainVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    g.indexes = test::Indexes16({0, 1, 2});
    for (int id : {1, 2, 3}) {
        mw::SubMeshSpec s;
        s.materialId = id;
        s.vertexCount = 3;
        s.indexCount = 3;
        g.subMeshes.push_back(s);
    }
    three.geometries.push_back(g);
    const auto bytes = mw::BuildMesh(three);
    auto mesh = models.LoadMeshFromBytes(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    Material m1, m3;
    std::map<uint32_t, Material*> materials{{1, &m1}, {3, &m3}};
    Entity e;
    EXPECT_FALSE(e.SetMesh(mesh.get(), &materials));
    ASSERT_EQ(e.GetNumSubEntities(), 3u);
    EXPECT_EQ(e.GetSubEntity(0)->GetMaterial(), &m1);
    EXPECT_EQ(e.GetSubEntity(1)->GetMaterial(), nullptr);
    EXPECT_EQ(e.GetSubEntity(2)->GetMaterial(), &m3);
    EXPECT_EQ(e.GetSubEntity(0)->GetVertexBlendWeightCount(), 0u);
    EXPECT_FALSE(e.GetSubEntity(0)->UsesIndexedRenderOperations());
    // The mesh is bound: a second entity keeps its own (empty) sub-entities.
    Entity again;
    EXPECT_TRUE(again.SetMesh(mesh.get(), &materials));
    EXPECT_EQ(again.GetNumSubEntities(), 0u);
    mesh->entityBound = false;
    Entity noMap;
    EXPECT_FALSE(noMap.SetMesh(mesh.get(), nullptr));
    EXPECT_EQ(noMap.GetNumSubEntities(), 3u);

    // Attaching a node to bone 5 then to bone 7: one attachment, under 7.
    TransformNode weapon;
    e.AttachToBone(5, &weapon);
    e.AttachToBone(7, &weapon);
    ASSERT_EQ(e.GetAttachments().size(), 1u);
    EXPECT_EQ(e.GetAttachments().begin()->first, 7u);
    e.DetachNode(&weapon);
    EXPECT_TRUE(e.GetAttachments().empty());

    // A blend set naming a bone the skeleton lacks: the skeleton is refused.
    mw::MeshSpec far = test::SkinnedStrip();
    far.geometries[0].subMeshes[0].blendSets[0].bones = {0, 5};
    const auto fb = mw::BuildMesh(far);
    auto farMesh = models.LoadMeshFromBytes(fb.data(), fb.size());
    ASSERT_NE(farMesh, nullptr);
    auto skeleton = StripSkeleton();
    Entity fe;
    fe.SetMesh(farMesh.get(), nullptr);
    EXPECT_FALSE(fe.BindSkeleton(skeleton.get()));
    EXPECT_EQ(farMesh->GetSkeleton(), nullptr);
    AnimationClock c;
    fe.SetClock(&c);
    fe.UpdateAnimation();  // nothing to pose, nothing read out of range
}

TEST(MeshEntity, EffectPlayersById) {
    platform::sys::TestClock clock(100);
    test::Scene3D scene;
    ModelManager models;
    auto skeleton = StripSkeleton();
    auto animation = Animation(test::StripAnimation());
    const auto b = mw::BuildMesh(test::SkinnedStrip());
    MeshEntity me;
    auto mesh = models.LoadMeshFromBytes(b.data(), b.size());
    me.mesh = mesh.get();
    me.entity.SetMesh(mesh.get(), nullptr);
    ASSERT_TRUE(me.entity.BindSkeleton(skeleton.get()));
    for (uint16_t id : {4, 9}) {
        me.players[id] = std::make_unique<AnimationPlayer>();
        me.players[id]->animation = animation.get();
    }
    EXPECT_EQ(MeshEntity::GetAnimationLength(4, me), 10u);
    EXPECT_EQ(MeshEntity::GetAnimationInfo(4, me), 1000u);
    EXPECT_EQ(MeshEntity::GetAnimationLength(5, me), 0u);
    EXPECT_TRUE(MeshEntity::HasAnimation(0x10004, me));  // compared as 16-bit ids

    EXPECT_TRUE(MeshEntity::PlayAnimation(4, me, 2));
    AnimationPlayer* four = me.players[4].get();
    EXPECT_EQ(me.currentPlayer, four);
    EXPECT_EQ(skeleton->players.at(0), four);
    EXPECT_EQ(me.entity.GetClock(), &me.clock);
    // An unknown id: false, kept pending, the current animation goes on.
    EXPECT_FALSE(MeshEntity::PlayAnimation(6, me, 0));
    EXPECT_EQ(me.pendingId, 6u);
    EXPECT_EQ(me.currentPlayer, four);
    // The same animation again: only the frame moves.
    EXPECT_TRUE(MeshEntity::PlayAnimation(4, me, 7));
    EXPECT_EQ(four->frameIndex, 7);
    me.entity.UpdateAnimation();
    EXPECT_NEAR(skeleton->GetBone("root")->GetPosition().x, 0.7f, 1e-5f);
    // Another one: the former player leaves the skeleton, reset.
    EXPECT_TRUE(MeshEntity::PlayAnimation(9, me, 1));
    EXPECT_EQ(four->GetSkeleton(), nullptr);
    EXPECT_EQ(four->frameIndex, -1);
    EXPECT_EQ(skeleton->players.at(0), me.players[9].get());
}

}  // namespace
}  // namespace quillon
