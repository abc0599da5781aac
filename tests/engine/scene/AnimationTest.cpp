/*
 * Checks keyframe animation from the stored keys up to the scene. A track keeps its keys in time
 * order and blends the two around a requested time, treating the animation as a loop. Apply then
 * writes the blended values to the track's target node, scaled by a weight, either replacing or
 * adding to what the node holds. The last two tests use a whole scene: its tables of animations
 * and states by name, and a node that an animation moves before the next frame files it into grid
 * cells.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene/Animation.h"
#include "engine/core/scene/AnimationTrack.h"
#include "engine/core/scene/MathUtil.h"
#include "tests/engine/scene/SceneFixture.h"

namespace quillon {
namespace {

// Reads the key times in index order, so comparing with a list checks both the number of keys and
// the place each was given.
std::vector<float> Times(const AnimationTrack& track) {
    std::vector<float> out;
    for (std::size_t i = 0; i < track.GetNumKeyFrames(); ++i) out.push_back(track.GetKeyFrame(i)->time);
    return out;
}

TEST(AnimationTrackTest, KeyFramesKeepTimeOrder) {
    Animation anim("walk", 1.0f);
    AnimationTrack* track = anim.CreateNodeTrack(0);
    track->CreateKeyFrame(0.0f);
    track->CreateKeyFrame(0.5f);
    track->CreateKeyFrame(1.0f);
    // Created last but stored at index 1, between 0.0 and 0.5: the order of creation does not
    // decide the index.
    track->CreateKeyFrame(0.25f);
    track->CreateKeyFrame(0.5f);  // after the key of equal time
    EXPECT_EQ(Times(*track), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.5f, 1.0f}));

    track->RemoveAllKeyFrames();
    track->CreateKeyFrame(0.0f);  // appended although the last-key time is 1.0
    track->CreateKeyFrame(0.75f);
    EXPECT_EQ(Times(*track), (std::vector<float>{0.0f, 0.75f}));
}

// Two keys at 0.0 and 0.5 in an animation of length 1.0. The second half has no key at its end, so
// sampling there has to blend from the last key back to the first. The first key's scale is left
// at its default, which the samples expect to be 1.
class InterpolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        track = anim.CreateNodeTrack(0);
        KeyFrame* k0 = track->CreateKeyFrame(0.0f);
        k0->translation = Vector3(0, 0, 0);
        KeyFrame* k1 = track->CreateKeyFrame(0.5f);
        k1->translation = Vector3(100, -40, 0);
        k1->scale = Vector3(3, 3, 3);
    }
    Animation anim{"walk", 1.0f};
    AnimationTrack* track = nullptr;
};

// At t = 0.75 the sample is (0.75 - 0.5) / (1.0 - 0.5) = 0.5 of the way from the last key back to
// the first, so x = 100 + (0 - 100) * 0.5 = 50 and the scale is 2. Times past the length lose
// whole loops first: 2.5 samples as 0.5 and gives the second key.
TEST_F(InterpolationTest, SamplesInterpolateAndWrap) {
    struct Case {
        float t;
        float x, y, sx;
    } cases[] = {
        {0.0f, 0, 0, 1},      {0.25f, 50, -20, 2},  {0.5f, 100, -40, 3},
        {0.75f, 50, -20, 2},  // between the last key and the length: towards the first key
        {1.25f, 50, -20, 2},  // beyond the length: wraps
        {2.5f, 100, -40, 3},
    };
    for (const Case& c : cases) {
        KeyFrame k = track->GetInterpolatedKeyFrame(c.t);
        // The result carries the time that was asked for, not the wrapped one: 1.25 stays 1.25
        // although the sample is taken at 0.25.
        EXPECT_FLOAT_EQ(k.time, c.t);
        EXPECT_NEAR(k.translation.x, c.x, 1e-3f) << c.t;
        EXPECT_NEAR(k.translation.y, c.y, 1e-3f) << c.t;
        EXPECT_NEAR(k.scale.x, c.sx, 1e-4f) << c.t;
    }
    // The index names the earlier key of the pair, here the last one, while k2 wraps round to key
    // 0.
    AnimationTrack::KeyPair kp = track->GetKeyFramesAtTime(0.75f);
    EXPECT_EQ(kp.index, 1u);
    EXPECT_EQ(kp.k2, track->GetKeyFrame(0));
    EXPECT_FLOAT_EQ(kp.parameter, 0.5f);
}

// Key 0 keeps its default rotation and key 1 is a quarter turn about z. Time 0.25 is halfway, a
// turn of 45 degrees, which takes the unit x axis to (0.7071, 0.7071).
TEST_F(InterpolationTest, RotationsSlerp) {
    track->GetKeyFrame(1)->rotation = Quaternion::FromAngleAxis(MathUtil::HALF_PI, Vector3::UNIT_Z);
    KeyFrame k = track->GetInterpolatedKeyFrame(0.25f);
    Vector3 v = k.rotation.Rotate(Vector3::UNIT_X);
    EXPECT_NEAR(v.x, 0.70710678f, 1e-4f);
    EXPECT_NEAR(v.y, 0.70710678f, 1e-4f);
}

TEST(AnimationTrackTest, SingleKeyIsConstant) {
    Animation anim("still", 1.0f);
    AnimationTrack* track = anim.CreateNodeTrack(0);
    track->CreateKeyFrame(0.0f)->translation = Vector3(7, 8, 9);
    // With one key there is no second to blend with, so its value holds at each sampled time, also
    // at 1.7, beyond the length.
    for (float t : {0.0f, 0.3f, 0.99f, 1.7f}) {
        KeyFrame k = track->GetInterpolatedKeyFrame(t);
        EXPECT_FLOAT_EQ(k.translation.x, 7.0f) << t;
        EXPECT_FLOAT_EQ(k.translation.z, 9.0f) << t;
    }
    // Spline mode passes through the keys too.
    anim.SetInterpolationMode(Animation::IM_SPLINE);
    EXPECT_FLOAT_EQ(track->GetInterpolatedKeyFrame(0.4f).translation.y, 8.0f);
}

TEST(AnimationTrackTest, SplineModePassesThroughKeys) {
    Animation anim("curve", 3.0f);
    anim.SetInterpolationMode(Animation::IM_SPLINE);
    AnimationTrack* track = anim.CreateNodeTrack(0);
    const float xs[] = {0, 10, 40, 90};
    for (int i = 0; i < 4; ++i) track->CreateKeyFrame(static_cast<float>(i))->translation = Vector3(xs[i], 0, 0);
    EXPECT_NEAR(track->GetInterpolatedKeyFrame(1.0f).translation.x, 10.0f, 1e-4f);
    EXPECT_NEAR(track->GetInterpolatedKeyFrame(2.0f).translation.x, 40.0f, 1e-4f);
    // Between keys only the bounds are checked, not the exact curve value; a straight line would
    // give 25 here.
    float mid = track->GetInterpolatedKeyFrame(1.5f).translation.x;
    EXPECT_GT(mid, 10.0f);
    EXPECT_LT(mid, 40.0f);
}

TEST(AnimationTest, ReplacedTrackStaysAliveAndApplyMovesTargets) {
    Animation anim("walk", 1.0f);
    AnimationTrack* first = anim.CreateNodeTrack(0);
    // Handle 0 is already taken: the new track replaces the first in lookups, but the pointer to
    // the first must stay valid.
    AnimationTrack* second = anim.CreateNodeTrack(0);
    EXPECT_EQ(anim.GetNodeTrack(0), second);
    EXPECT_EQ(first->GetParent(), &anim);  // still usable by whoever kept it

    SceneNode node(nullptr, "mover");
    second->SetTargetNode(&node);
    second->CreateKeyFrame(0.0f)->translation = Vector3(0, 0, 0);
    second->CreateKeyFrame(1.0f)->translation = Vector3(200, -100, 0);
    // The arguments are time, weight and whether to accumulate. Halfway between the keys the
    // translation is (100, -50). The three calls act on the same node, so their order matters to
    // the numbers expected below.
    anim.Apply(0.5f, 1.0f, false);
    EXPECT_NEAR(node.GetDerivedPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(node.GetDerivedPosition().y, -50.0f, 1e-3f);
    // Without accumulation the earlier result is dropped: 100 * 0.5 = 50, not 100 + 50.
    anim.Apply(0.5f, 0.5f, false);  // weighted
    EXPECT_NEAR(node.GetPosition().x, 50.0f, 1e-3f);
    // Adds the full 100 to the 50 left by the call before.
    anim.Apply(0.5f, 1.0f, true);  // accumulates onto the position
    EXPECT_NEAR(node.GetPosition().x, 150.0f, 1e-3f);
}

using SceneAnimationTest = test::SceneFixture;

TEST_F(SceneAnimationTest, AnimationAndStateTables) {
    Animation* a = scene->CreateAnimation("walk", 2.0f);
    EXPECT_EQ(scene->GetAnimation("walk"), a);
    EXPECT_EQ(a->GetInterpolationMode(), Animation::IM_LINEAR);

    AnimationState* st = scene->CreateAnimationState("walk");
    ASSERT_NE(st, nullptr);
    EXPECT_FLOAT_EQ(st->GetLength(), 2.0f);
    EXPECT_FLOAT_EQ(st->GetInverseLength(), 0.5f);
    EXPECT_FLOAT_EQ(st->GetWeight(), 1.0f);
    EXPECT_FALSE(st->GetEnabled());
    EXPECT_FLOAT_EQ(st->GetTimePosition(), 0.0f);
    // A state name can be used once and needs an existing animation; otherwise the result is null.
    // CreateAnimation differs: a name already in use gets a new animation.
    EXPECT_EQ(scene->CreateAnimationState("walk"), nullptr);
    EXPECT_EQ(scene->CreateAnimationState("no such animation"), nullptr);

    // A length of zero has no reciprocal, so the inverse length is defined as 0 instead of a
    // division by zero.
    scene->CreateAnimation("still", 0.0f);
    AnimationState* zero = scene->CreateAnimationState("still");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->GetInverseLength(), 0.0f);

    Animation* replacement = scene->CreateAnimation("walk", 1.0f);
    EXPECT_EQ(scene->GetAnimation("walk"), replacement);
    EXPECT_FLOAT_EQ(a->GetLength(), 2.0f);  // the replaced one lives on with the scene

    EXPECT_TRUE(scene->DestroyAnimation("still"));
    EXPECT_FALSE(scene->DestroyAnimation("still"));
    // RemoveAnimation hands the animation over to the caller, so the test must own and delete it;
    // DestroyAnimation returns only whether the name was found.
    std::unique_ptr<Animation> removed(scene->RemoveAnimation("walk"));
    EXPECT_EQ(removed.get(), replacement);
    EXPECT_EQ(scene->GetAnimation("walk"), nullptr);
    scene->DestroyAnimationState("walk");
    EXPECT_EQ(scene->GetAnimationState("walk"), nullptr);
}

TEST_F(SceneAnimationTest, WalkingNodeIsRefiledAlongItsPath) {
    LookAtScreenOrigin();
    auto p = AddSprite("walker", 0, 0);
    Animation* anim = scene->CreateAnimation("walker_walk", 1.0f);
    AnimationTrack* track = anim->CreateNodeTrack(0);
    track->SetTargetNode(p.node);
    track->CreateKeyFrame(0.0f)->translation = Vector3(100, -100, 0);
    track->CreateKeyFrame(1.0f)->translation = Vector3(900, -100, 0);
    AnimationState* st = scene->CreateAnimationState("walker_walk");
    st->SetEnabled(true);
    st->SetTimePosition(0.5f);
    // Has to come before Frame, which files the node by the position it has then. Halfway from 100
    // to 900 is x = 500.
    anim->Apply(st->GetTimePosition(), st->GetWeight(), false);
    Frame();
    EXPECT_EQ(p.sprite->GetWorldMatrix()[0][3], 500.0f);
    // The sprite is 32 wide, so it spans x 500 to 532 and crosses the column edge at 4 * 128 =
    // 512, which puts it in columns 3 and 4. A grid row has 258 cells, and world (0, 0) starts at
    // row 2, column 4 of the grid.
    EXPECT_EQ(p.node->CellList(), (std::vector<int32_t>{2 * 258 + 4 + 3, 2 * 258 + 4 + 4}));
}

}  // namespace
}  // namespace quillon
