// Transform nodes: roots, parents, tag parents, the final flag and the inherit flag.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene3d/TransformNode.h"

namespace quillon {
namespace {

// A quarter turn in radians, the unit `FromAngleAxis` takes.
constexpr float kHalfPi = 1.5707963267948966f;

// Compares within 1e-5 instead of exactly, since a quarter turn built from a float angle leaves
// tiny remainders where the exact result is 0.
void ExpectVec(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(TransformNodeTest, RootWorldIsItsLocalTransform) {
    TransformNode root("root", 0, nullptr);
    root.SetPosition({1, 2, 3});
    root.SetScale({2, 2, 2});
    // The setters only mark the node. This request derives it, so it must come before the derived
    // values and the cleared mark are checked below.
    const Matrix4 world = root.GetWorldMatrix();
    const Matrix4 local = root.GetLocalMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(world[r][c], local[r][c]);
    // The translation sits in the last column, so `[0][3]` is x and `[1][3]` is y. With no
    // rotation the diagonal holds the scale.
    EXPECT_FLOAT_EQ(world[0][3], 1.0f);
    EXPECT_FLOAT_EQ(world[0][0], 2.0f);
    ExpectVec(root.GetDerivedPosition(), 1, 2, 3);
    ExpectVec(root.GetDerivedScale(), 2, 2, 2);
    EXPECT_FALSE(root.NeedsUpdate());
}

TEST(TransformNodeTest, ChildDerivesFromParentOnlyWhenDerivedAgain) {
    TransformNode parent, child;
    parent.SetPosition({10, 0, 0});
    parent.SetScale({2, 2, 2});
    parent.SetOrientation(Quaternion::FromAngleAxis(kHalfPi, Vector3(0, 0, 1)));
    child.SetPosition({1, 0, 0});
    parent.AddChild(&child);  // derives the child at once
    EXPECT_EQ(child.GetParent(), &parent);
    // Rotated a quarter turn about z and scaled by 2: (1,0,0) -> (0,2,0), plus (10,0,0).
    ExpectVec(child.GetDerivedPosition(), 10, 2, 0);
    ExpectVec(child.GetDerivedScale(), 2, 2, 2);
    EXPECT_NEAR(child.GetWorldMatrix()[1][3], 2.0f, 1e-5f);

    // The child keeps the pose it derived from the parent's old place, so x stays 10 until an
    // update runs from the parent.
    parent.SetPosition({20, 0, 0});
    EXPECT_FALSE(child.NeedsUpdate()) << "moving the parent does not mark the child";
    ExpectVec(child.GetDerivedPosition(), 10, 2, 0);
    // With false the inherit flag is not consulted: the child never had it set and is derived all
    // the same, moving x from 10 to 20.
    parent.Update(false);
    ExpectVec(child.GetDerivedPosition(), 20, 2, 0);
}

TEST(TransformNodeTest, ParentsChildrenAndRemoval) {
    TransformNode a, b, child, stranger;
    child.SetParent(&a);
    child.SetParent(&a);  // the same parent again changes nothing
    EXPECT_EQ(a.GetChildren().size(), 1u);
    // Changing parents moves only the child's own pointer. Membership in a node's child set
    // therefore does not prove parentage; `GetParent` decides it.
    child.SetParent(&b);
    EXPECT_EQ(child.GetParent(), &b);
    EXPECT_EQ(a.GetChildren().count(&child), 1u) << "the former parent keeps it in its set";
    // A node that is not in the set gives null. A real removal returns the node and also clears
    // its parent.
    EXPECT_EQ(a.RemoveChild(&stranger), nullptr);
    EXPECT_EQ(b.RemoveChild(&child), &child);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(b.GetChildren().empty());
}

TEST(TransformNodeTest, TagParentUsesTheTagMatrix) {
    TransformNode bone, attached;
    bone.SetPosition({0, 5, 0});
    bone.UpdateDerived();
    attached.SetPosition({1, 0, 0});
    attached.SetTagParent(&bone);
    Matrix4 tag = Matrix4::IDENTITY;
    // The bone's own height is 5 as well. The result below is 5 and not 10, so the tag matrix
    // stands in for the bone's transform and is not added to it.
    tag[1][3] = 5.0f;
    attached.SetTagMatrix(tag);
    attached.UpdateDerived();
    EXPECT_FLOAT_EQ(attached.GetWorldMatrix()[0][3], 1.0f);
    EXPECT_FLOAT_EQ(attached.GetWorldMatrix()[1][3], 5.0f);
    ExpectVec(attached.GetDerivedPosition(), 1, 5, 0);
    // The local matrix was never requested, so the derivation itself built both halves, as it does
    // for a root.
    EXPECT_EQ(attached.GetDirtyBits(), 0);
    attached.SetTagParent(nullptr);
    EXPECT_FALSE(attached.HasTagParent());
}

// A root's matrices are built with its derivation; a parented node's only on request, unless
// its world matrix was taken (final): then requests rebuild nothing and the derivation builds
// both at once.
TEST(TransformNodeTest, FinalFlagStopsTheLazyRebuild) {
    TransformNode parent, child;
    parent.AddChild(&child);
    child.SetPosition({3, 0, 0});
    child.UpdateDerived();
    // Deriving a parented node marks both matrices stale: the low four bits stand for the world
    // matrix, the high four for the local one.
    EXPECT_EQ(child.GetDirtyBits(), 0xFF);
    EXPECT_FLOAT_EQ(child.GetWorldMatrix()[0][3], 3.0f);
    EXPECT_EQ(child.GetDirtyBits(), 0xF0) << "only the world half was rebuilt";
    EXPECT_FLOAT_EQ(child.GetLocalMatrix()[0][3], 3.0f);
    EXPECT_EQ(child.GetDirtyBits(), 0x00);

    child.TakeWorldMatrix();
    EXPECT_TRUE(child.IsFinal());
    child.SetPosition({4, 0, 0});
    child.UpdateDerived();
    EXPECT_EQ(child.GetDirtyBits(), 0xFF) << "requests no longer clear the bits";
    // The matrix already holds the new place although its bits are still set, so for a final node
    // the bits do not tell whether a matrix is stale.
    EXPECT_FLOAT_EQ(child.GetWorldMatrix()[0][3], 4.0f);
    EXPECT_EQ(child.GetDirtyBits(), 0xFF);
}

TEST(TransformNodeTest, InheritFlagGovernsTheRecursiveUpdate) {
    TransformNode root, mid, leaf;
    root.AddChild(&mid);
    mid.AddChild(&leaf);
    leaf.SetPosition({1, 0, 0});
    root.SetPosition({5, 0, 0});
    root.Update(true);  // inherit clear, flag set: nothing derives
    // Reading the derived position does not derive the node, so the old zero is still there after
    // the skipped update.
    ExpectVec(root.GetDerivedPosition(), 0, 0, 0);
    // The recursive update starts at the root and passes only flagged nodes, so a flagged leaf is
    // reached only if its whole chain is flagged. Then x is 5 + 0 + 1 = 6.
    leaf.SetInherit(true);  // and every ancestor first
    EXPECT_TRUE(root.GetInherit());
    EXPECT_TRUE(mid.GetInherit());
    root.Update(true);
    ExpectVec(leaf.GetDerivedPosition(), 6, 0, 0);
    root.SetInherit(false);
    EXPECT_TRUE(mid.GetInherit()) << "only ancestors follow";
}

TEST(TransformNodeTest, BindingPoseKeepsTheInverse) {
    TransformNode bone;
    bone.SetPosition({2, 0, 0});
    bone.SetScale({2, 4, 1});
    bone.SetOrientation(Quaternion::FromAngleAxis(kHalfPi, Vector3(0, 1, 0)));
    // The three inverses are taken separately: the position is negated without being turned or
    // scaled, and the scale becomes 1/2, 1/4 and 1/1.
    bone.SetBindingPose();
    ExpectVec(bone.GetInitialPosition(), 2, 0, 0);
    ExpectVec(bone.inverseBindPosition, -2, 0, 0);
    ExpectVec(bone.inverseBindScale, 0.5f, 0.25f, 1.0f);
    const Quaternion q = bone.inverseBindOrientation * bone.GetOrientation();
    EXPECT_NEAR(q.w, 1.0f, 1e-5f);
    bone.Rotate(Vector3(0, 1, 0), -kHalfPi);
    EXPECT_NEAR(bone.GetOrientation().w, 1.0f, 1e-5f);
    // Reset does not go back to the binding pose at x = 2: it clears the position to zero and the
    // stored initial scale to one.
    bone.Reset();
    ExpectVec(bone.GetPosition(), 0, 0, 0);
    ExpectVec(bone.GetInitialScale(), 1, 1, 1);
}

}  // namespace
}  // namespace quillon
