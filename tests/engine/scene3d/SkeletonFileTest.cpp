// Skeleton and animation files made by the writer: bones and hierarchy, tracks and keyframes,
// the format's edge cases and malformed files refused cleanly.
#include <gtest/gtest.h>

#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/SkeletonSerializer.h"
#include "tests/engine/scene3d/ModelFixtures.h"

namespace quillon {
namespace {

namespace mw = qx::modelwriter;

bool Import(Skeleton& s, const std::vector<uint8_t>& bytes) {
    DataStream stream(bytes.data(), bytes.size());
    return SkeletonSerializer().ImportSkeleton(s, stream);
}

std::unique_ptr<SkeletalAnimation> LoadAnimation(const std::vector<uint8_t>& b) {
    return ModelFile::LoadAnimationFromBytes(b.data(), b.size());
}

TEST(SkeletonFile, BonesHierarchyAndBindingPose) {
    // Handles stored 2, 0, 1: the built list is ordered 0, 1, 2.
    std::vector<mw::BoneSpec> bones(3);
    bones[0].name = "c";
    bones[0].handle = 2;
    bones[0].parent = 1;
    bones[0].position[1] = 2.0f;
    bones[1].name = "a";
    bones[1].handle = 0;
    bones[1].position[0] = 1.0f;
    bones[2].name = "b";
    bones[2].handle = 1;
    bones[2].parent = 0;
    bones[2].scale[0] = bones[2].scale[1] = bones[2].scale[2] = 2.0f;
    Skeleton s;
    ASSERT_TRUE(Import(s, mw::BuildSkeleton(bones)));
    EXPECT_TRUE(s.loaded);
    s.BuildHierarchy();
    ASSERT_EQ(s.GetNumBones(), 3u);
    EXPECT_EQ(s.GetBone(size_t(0))->GetName(), "a");
    EXPECT_EQ(s.GetBone(size_t(2))->GetName(), "c");
    EXPECT_EQ(s.GetRoots(), std::vector<TransformNode*>{s.GetBone("a")});
    EXPECT_EQ(s.GetBone("c")->GetParent(), s.GetBone("b"));
    // The derived place of "c": (1, 0, 0) + 2 x (0, 2, 0); the inverse binding matrix undoes it.
    EXPECT_EQ(s.GetBone("c")->GetDerivedPosition(), Vector3(1, 4, 0));
    const Matrix4 m = s.GetBone("c")->GetWorldMatrix() * s.GetBone("c")->inverseBindMatrix;
    const Vector3 p = m * Vector3(0.5f, 0.25f, 3);
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.25f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);

    // Header only: success, no bones.
    Skeleton empty;
    EXPECT_TRUE(Import(empty, mw::BuildSkeleton({})));
    EXPECT_EQ(empty.GetNumBones(), 0u);
}

TEST(SkeletonFile, DuplicatesLoopsAndMalformedFiles) {
    // A duplicate name fails the import; the first bone stays.
    std::vector<mw::BoneSpec> dup = test::StripBones();
    dup[1].name = "root";
    Skeleton s;
    EXPECT_FALSE(Import(s, mw::BuildSkeleton(dup)));
    EXPECT_FALSE(s.loaded);
    EXPECT_EQ(s.GetNumBones(), 1u);

    // Parents naming each other or the bone itself: the loop is not closed.
    std::vector<mw::BoneSpec> loop = test::StripBones();
    loop[0].parent = 1;
    mw::BoneSpec self;
    self.name = "self";
    self.handle = 5;
    self.parent = 5;
    loop.push_back(self);
    Skeleton l;
    ASSERT_TRUE(Import(l, mw::BuildSkeleton(loop)));
    l.BuildHierarchy();
    EXPECT_EQ(l.GetBone("root")->GetParent(), l.GetBone("tip"));
    EXPECT_EQ(l.GetBone("tip")->GetParent(), nullptr);
    EXPECT_EQ(l.GetBone("self")->GetParent(), nullptr);
    l.SetInheritAll(true);  // walks up the parents: ends
    l.UpdateAll();

    const std::vector<uint8_t> good = mw::BuildSkeleton(test::StripBones());
    // A prefix that ends exactly between chunks is a whole, shorter file: only those load.
    int accepted = test::CountAcceptedPrefixes(good, [](const std::vector<uint8_t>& b) {
        Skeleton k;
        return Import(k, b);
    });
    EXPECT_EQ(accepted, 2);  // the header alone, the header and the first bone
    std::vector<uint8_t> version = mw::BuildSkeleton(test::StripBones(), "1.1");
    Skeleton v;
    EXPECT_FALSE(Import(v, version));
    std::vector<uint8_t> unknown = good;
    unknown[good.size() - 60] = 0x77;  // the last bone chunk's id
    Skeleton u;
    EXPECT_FALSE(Import(u, unknown));
}

TEST(AnimationFile, TracksKeyframesAndEdgeCases) {
    auto a = LoadAnimation(mw::BuildAnimation(test::StripAnimation()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length, 1000u);
    ASSERT_EQ(a->GetBoneTracks().size(), 2u);
    EXPECT_EQ(a->GetFrameCount(), 10u);
    const BoneTrack& tip = *a->GetBoneTracks().at(1);
    EXPECT_FLOAT_EQ(tip.baseTranslation.y, 1.0f);
    EXPECT_EQ(tip.GetKeyFrames()[3]->time, 400u);

    // Three announced keyframes, one real one between two sub-chunks of other ids.
    mw::AnimationSpec odd = test::StripAnimation();
    odd.tracks.resize(1);
    odd.tracks[0].keys.resize(3);
    odd.tracks[0].keys[0].chunkId = 0x02020299;
    odd.tracks[0].keys[2].chunkId = 0x02020298;
    auto one = LoadAnimation(mw::BuildAnimation(odd));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetBoneTracks().at(0)->GetKeyFrames().size(), 1u);

    // Keyed tracks after the bone animation chunk are not read (it runs to the end of the data);
    // before it they are, and a count of 0 is fine.
    mw::AnimationSpec keyed = test::StripAnimation();
    keyed.keyed = {{3, 9, {}}};  // 24 bytes: read as three sub-chunk headers of the bone animation
    keyed.keyedAfter = true;
    auto after = LoadAnimation(mw::BuildAnimation(keyed));
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->GetKeyedTracks().empty());
    keyed.keyedAfter = false;
    keyed.keyedChunk = true;
    auto before = LoadAnimation(mw::BuildAnimation(keyed));
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->GetKeyedTracks().size(), 1u);
    EXPECT_EQ(before->GetKeyedTracks().at(3)->value, 9u);
    keyed.keyed.clear();
    EXPECT_NE(LoadAnimation(mw::BuildAnimation(keyed)), nullptr);

    // Offset tracks are read but refuse the file.
    mw::AnimationSpec offset = test::StripAnimation();
    offset.offsetChunk = true;
    EXPECT_EQ(LoadAnimation(mw::BuildAnimation(offset)), nullptr);
}

TEST(AnimationFile, MalformedFilesAreRefused) {
    mw::AnimationSpec spec = test::StripAnimation();
    spec.keyedChunk = true;
    spec.keyed = {{3, 9, {mw::KeySpec{}, mw::KeySpec{}}}};
    const std::vector<uint8_t> good = mw::BuildAnimation(spec);
    ASSERT_NE(LoadAnimation(good), nullptr);
    // The bone animation chunk runs to the end: a prefix ending between its sub-chunks is whole.
    int accepted = test::CountAcceptedPrefixes(good, [](const std::vector<uint8_t>& b) {
        return LoadAnimation(b) != nullptr;
    });
    EXPECT_EQ(accepted, 4);  // the header; the keyed chunk; the bone animation without and with the root's track

    mw::AnimationSpec many = test::StripAnimation();
    many.tracks[0].countOverride = 0x7FFFFFFF;
    EXPECT_EQ(LoadAnimation(mw::BuildAnimation(many)), nullptr);
    mw::AnimationSpec version = test::StripAnimation();
    version.version = "1.1";
    EXPECT_EQ(LoadAnimation(mw::BuildAnimation(version)), nullptr);
    std::vector<uint8_t> keyedCount = good;
    keyedCount[12 + 3 + 8 + 3] = 0x7F;  // the keyed chunk's track count (after the header chunk "1.0")
    EXPECT_EQ(LoadAnimation(keyedCount), nullptr);
    EXPECT_EQ(LoadAnimation({}), nullptr);
}

}  // namespace
}  // namespace quillon
