/*
 * Checks the node tree below the renderer, from key names and parent links to inherited
 * transforms, object attachment, bounds and visibility. Most tests build nodes on the stack with
 * no scene manager, change a local value, run Update on the topmost node and read the derived
 * result back. Parents and children, like nodes and objects, hold plain pointers to each other, so
 * much of the code ends one side first and checks that the other has let go. Listeners record what
 * the nodes and entities report along the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/MovableObjectListener.h"
#include "engine/core/scene/NodeListener.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SceneObjectKey.h"
#include "engine/core/scene/SpriteEntity.h"
#include "tests/engine/scene/SceneTestDoubles.h"

namespace quillon {
namespace {

// Compares each axis by itself within tol, since quarter turns by HALF_PI leave small float errors
// that an exact match would reject.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Each valid type is a single bit. Type 5 is 4 + 1 and still comes out as Invalid, so the type is
// matched whole and not bit by bit; ids are signed and keep their minus sign.
TEST(SceneObjectKeyTest, NamesFromTypeAndId) {
    struct Case {
        uint32_t type;
        int64_t id;
        const char* name;
    } cases[] = {
        {16, 7, "player_7"},     {16, 12345, "player_12345"}, {5, 7, "Invalid_7"},    {2, -3, "map_-3"},
        {4, 1, "building_1"},    {8, 2, "goods_2"},           {32, 3, "eqeffect_3"}, {64, 4, "icon_4"},
        {128, 5, "effect_5"},    {0, 9, "Invalid_9"},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneObjectKey::ToName({c.type, c.id}), c.name) << c.type;
    EXPECT_TRUE((SceneObjectKey{16, 7} == SceneObjectKey{16, 7}));
    EXPECT_FALSE((SceneObjectKey{16, 7} == SceneObjectKey{8, 7}));
}

TEST(NodeTest, UnnamedNodesGetConsecutiveNumbers) {
    SceneNode a(nullptr), b(nullptr);
    ASSERT_EQ(a.GetName().rfind("Unnamed_", 0), 0u);
    ASSERT_EQ(b.GetName().rfind("Unnamed_", 0), 0u);
    // The prefix is eight characters long, so substr(8) leaves the number. Only the difference is
    // checked, because nodes made by earlier tests may have used up numbers.
    EXPECT_EQ(std::stoul(b.GetName().substr(8)), std::stoul(a.GetName().substr(8)) + 1);
}

TEST(NodeTest, AddChildRefusesParentedNodesAndTakenNames) {
    SceneNode p1(nullptr, "p1"), p2(nullptr, "p2"), c(nullptr, "c"), twin(nullptr, "c");
    p1.AddChild(&c);
    // The child still has a parent, so this call is refused rather than moving it; a move takes
    // RemoveChild first, as at the end of this test.
    p2.AddChild(&c);
    EXPECT_EQ(c.GetParent(), &p1);
    EXPECT_EQ(p1.NumChildren(), 1);
    EXPECT_EQ(p2.NumChildren(), 0);
    p1.AddChild(&twin);  // same name as a child already there
    EXPECT_EQ(twin.GetParent(), nullptr);
    EXPECT_EQ(p1.GetChild("c"), &c);

    EXPECT_EQ(p1.GetChild(uint16_t{0}), &c);
    EXPECT_EQ(p1.GetChild(uint16_t{1}), nullptr);
    EXPECT_EQ(p1.RemoveChild("missing"), nullptr);
    // Removal by pointer goes by identity: twin shares the name "c" with the real child but was
    // never added, so nothing is removed.
    EXPECT_EQ(p1.RemoveChild(&twin), nullptr);
    EXPECT_EQ(p1.RemoveChild(&c), &c);
    EXPECT_EQ(c.GetParent(), nullptr);
    p2.AddChild(&c);
    EXPECT_EQ(c.GetParent(), &p2);
}

TEST(NodeTest, DeletedChildLeavesItsParentAndDeletedParentFreesChildren) {
    SceneNode parent(nullptr, "parent");
    auto child = std::make_unique<SceneNode>(nullptr, "child");
    auto grandchild = std::make_unique<SceneNode>(nullptr, "grandchild");
    parent.AddChild(child.get());
    child->AddChild(grandchild.get());
    grandchild->SetPosition(1, 0, 0);  // queued with its parent chain
    // The middle node goes while an update request from below is still pending in the parent. Its
    // end must withdraw that request and clear the grandchild's parent pointer, or the Update
    // below would follow a freed node.
    child.reset();
    EXPECT_EQ(parent.NumChildren(), 0);
    EXPECT_EQ(grandchild->GetParent(), nullptr);
    parent.Update(true, false);  // nothing dangling is visited
    ExpectNear(grandchild->GetDerivedPosition(), {1, 0, 0});
}

TEST(NodeTest, DerivedValuesAreLazyAndFollowTheParent) {
    SceneNode root(nullptr, "root"), child(nullptr, "child");
    root.AddChild(&child);
    root.SetPosition(10, 0, 0);
    ExpectNear(root.GetDerivedPosition(), {10, 0, 0});  // no explicit update needed

    root.SetScale(2, 2, 2);
    root.Roll(MathUtil::HALF_PI);  // +x turns to +y
    child.SetPosition(1, 0, 0);
    root.Update(true, false);
    // The child's (1, 0, 0) is scaled by 2 to (2, 0, 0), turned to (0, 2, 0), then moved by the
    // root's (10, 0, 0), giving (10, 2, 0).
    ExpectNear(child.GetDerivedPosition(), {10, 2, 0});
    ExpectNear(child.GetDerivedScale(), {2, 2, 2});
    const Matrix4& m = child.GetFullTransform();
    EXPECT_NEAR(m[0][3], 10.0f, 1e-4f);
    EXPECT_NEAR(m[1][3], 2.0f, 1e-4f);

    // A parent's move reaches the child at the next update from the root.
    root.SetPosition(20, 0, 0);
    root.Update(true, false);
    ExpectNear(child.GetDerivedPosition(), {20, 2, 0});

    // These switches affect only the scale and orientation the child ends up with; its offset is
    // still scaled and turned by the parent.
    child.SetInheritScale(false);
    child.SetInheritOrientation(false);
    root.Update(true, false);
    ExpectNear(child.GetDerivedScale(), {1, 1, 1});
    ExpectNear(child.GetDerivedPosition(), {20, 2, 0});  // the position still uses the parent's scale
    ExpectNear(child.GetDerivedOrientation().Rotate(Vector3::UNIT_X), {1, 0, 0});
}

TEST(NodeTest, TranslateInEachSpace) {
    SceneNode parent(nullptr, "parent"), node(nullptr, "node");
    parent.AddChild(&node);
    parent.SetScale(2, 2, 2);
    parent.Roll(MathUtil::HALF_PI);
    node.Roll(MathUtil::HALF_PI);

    node.Translate(Vector3(1, 0, 0), Node::TS_LOCAL);  // along the node's own x: parent-space +y
    ExpectNear(node.GetPosition(), {0, 1, 0});
    // Back to zero before each space is tried, since Translate adds to the current position.
    node.SetPosition(0, 0, 0);
    node.Translate(Vector3(1, 0, 0), Node::TS_PARENT);
    ExpectNear(node.GetPosition(), {1, 0, 0});
    node.SetPosition(0, 0, 0);
    // The parent's turn is undone first, (0, 4, 0) to (4, 0, 0), then its scale, 4 / 2 = 2.
    // Deriving the position again gives back (0, 4, 0).
    node.Translate(Vector3(0, 4, 0), Node::TS_WORLD);  // world +y is the parent's +x, halved by its scale
    ExpectNear(node.GetPosition(), {2, 0, 0});
    ExpectNear(node.GetDerivedPosition(), {0, 4, 0});
}

TEST(NodeTest, SetDirectionTurnsTheLocalDirectionOntoTheVector) {
    SceneNode node(nullptr, "n");
    node.SetDirection(Vector3(1, 0, 0), Node::TS_WORLD);
    ExpectNear(node.GetDerivedOrientation().Rotate(Vector3::NEGATIVE_UNIT_Z), {1, 0, 0});
    node.SetDirection(Vector3(0, 0, 0), Node::TS_WORLD);  // zero changes nothing
    ExpectNear(node.GetDerivedOrientation().Rotate(Vector3::NEGATIVE_UNIT_Z), {1, 0, 0});
    node.SetFixedYawAxis(true, Vector3::UNIT_Y);
    // The node sits at the origin, so looking at (0, 0, 5) means facing +z. With the yaw axis
    // fixed, the node's own up must stay on +y, which facing alone would not settle.
    node.LookAt(Vector3(0, 0, 5), Node::TS_WORLD);
    ExpectNear(node.GetDerivedOrientation().Rotate(Vector3::NEGATIVE_UNIT_Z), {0, 0, 1});
    ExpectNear(node.GetDerivedOrientation().Rotate(Vector3::UNIT_Y), {0, 1, 0});
}

// Writes one letter per event into a single string, so a comparison checks the order and the
// number of events together.
class NodeEvents : public NodeListener {
public:
    void NodeUpdated(const Node*) override { log += "u"; }
    void NodeDestroyed(const Node*) override { log += "x"; }
    void NodeAttached(const Node*) override { log += "a"; }
    void NodeDetached(const Node*) override { log += "d"; }
    std::string log;
};

TEST(SceneNodeTest, SceneGraphMembershipAndNodeEvents) {
    NodeEvents events;  // outlives the nodes it hears
    SceneNode root(nullptr, "root"), child(nullptr, "child"), grandchild(nullptr, "grandchild");
    root.NotifyRootNode();
    // Linked before the child joins the root, so membership has to travel down a finished subtree
    // and not just to the node being added.
    child.AddChild(&grandchild);
    child.SetListener(&events);
    root.AddChild(&child);
    EXPECT_TRUE(child.IsInSceneGraph());
    EXPECT_TRUE(grandchild.IsInSceneGraph());
    child.SetPosition(1, 2, 3);
    root.Update(true, false);
    root.Update(true, false);  // nothing changed: no second update
    root.RemoveChild(&child);
    EXPECT_FALSE(child.IsInSceneGraph());
    EXPECT_FALSE(grandchild.IsInSceneGraph());
    // One "a" from AddChild, one "u" from the first Update, one "d" from RemoveChild; a second "u"
    // would mean that an unchanged node was recomputed.
    EXPECT_EQ(events.log, "aud");

    // A queued node is forced up its chain at the next processing.
    root.AddChild(&child);
    root.Update(true, false);
    // Queueing only stores the node; ProcessQueuedUpdates passes the request to its parents, and
    // the next Update from the root clears it.
    Node::QueueNeedUpdate(&grandchild);
    Node::QueueNeedUpdate(&grandchild);  // once
    Node::ProcessQueuedUpdates();
    EXPECT_TRUE(grandchild.NeedsParentUpdate());
    events.log.clear();
    root.Update(true, false);
    EXPECT_FALSE(grandchild.NeedsParentUpdate());
    EXPECT_EQ(events.log, "");  // only the queued node and its chain's requests
    root.RemoveChild(&child);
}

// Counts each kind of event separately, so a refused attach shows up as a count that did not move.
class CountingListener : public MovableObjectListener {
public:
    void ObjectDestroyed(MovableObject*) override { ++destroyed; }
    void ObjectAttached(MovableObject*) override { ++attached; }
    void ObjectDetached(MovableObject*) override { ++detached; }
    int destroyed = 0, attached = 0, detached = 0;
};

TEST(SceneNodeTest, AttachRulesAndDetaching) {
    SceneNode a(nullptr, "a"), b(nullptr, "b");
    // The sprite and the listener are declared outside the entity's block so that both can still
    // be examined after the entity has ended.
    test::FakeSprite sprite(1, {0, 0, 0}, {1, 1, 1});
    CountingListener listener;
    {
        SpriteEntity entity("e", &sprite);
        entity.SetListener(&listener);
        EXPECT_EQ(entity.GetTypeId(), 2u);
        EXPECT_EQ(entity.GetRenderGroup(), 0);
        EXPECT_EQ(sprite.GetOwnerEntity(), &entity);

        a.AttachObject(&entity);
        b.AttachObject(&entity);  // attached elsewhere: nothing
        EXPECT_EQ(entity.GetParentSceneNode(), &a);
        EXPECT_EQ(b.NumAttachedObjects(), 0);
        EXPECT_EQ(listener.attached, 1);

        EXPECT_EQ(a.DetachObject("missing"), nullptr);
        EXPECT_EQ(a.DetachObject(uint16_t{3}), nullptr);
        b.DetachObject(&entity);  // a stranger's object stays where it is
        EXPECT_EQ(entity.GetParentSceneNode(), &a);
        EXPECT_EQ(a.DetachObject("e"), &entity);
        EXPECT_FALSE(entity.IsAttached());
        EXPECT_EQ(listener.detached, 1);

        b.AttachObject(&entity);
        EXPECT_EQ(b.GetAttachedObject("e"), &entity);
        SpriteEntity namesake("e", nullptr);
        b.AttachObject(&namesake);  // the name is taken here
        EXPECT_FALSE(namesake.IsAttached());
        EXPECT_EQ(b.NumAttachedObjects(), 1);
    }
    // The entity's end detached it and told the listener.
    EXPECT_EQ(b.NumAttachedObjects(), 0);
    EXPECT_EQ(listener.destroyed, 1);
    // The entity clears the sprite's pointer back to it, which would otherwise dangle because the
    // sprite lives on.
    EXPECT_EQ(sprite.GetOwnerEntity(), nullptr);

    test::FakeSprite s2(2, {0, 0, 0}, {1, 1, 1});
    SpriteEntity survivor("s", &s2);
    {
        SceneNode doomed(nullptr, "doomed");
        doomed.AttachObject(&survivor);
    }
    EXPECT_FALSE(survivor.IsAttached());  // objects outlive their node
}

TEST(SceneNodeTest, WorldBoundsFollowTheNode) {
    SceneNode node(nullptr, "n");
    test::FakeSprite sprite(1, {0, -10, -0.5f}, {20, 0, 0.5f});
    SpriteEntity entity("e", &sprite);
    node.AttachObject(&entity);
    node.SetPosition(100, -50, 0);
    node.UpdateBounds();
    // The sprite's box runs from (0, -10) to (20, 0) around the node; moved by (100, -50) it runs
    // from (100, -60) to (120, -50).
    ExpectNear(node.GetWorldBoundingBox().GetMinimum(), {100, -60, -0.5f});
    ExpectNear(node.GetWorldBoundingBox().GetMaximum(), {120, -50, 0.5f});
    ExpectNear(entity.GetWorldBoundingBox2().GetMinimum(), {100, -60, -0.5f});

    entity.SetVisible(false);
    EXPECT_TRUE(node.IsRenderPlacementDirty());
    // The entity was hidden just above, so one flip turns its own flag back on.
    node.FlipVisibility(true);
    EXPECT_TRUE(entity.IsVisibleFlagSet());
}

// Returns a value that differs from the -1 an entity reports when it has no user object.
class IdObject : public MovableUserObject {
public:
    int32_t GetUserObjectIdWord() const override { return 42; }
};

TEST(MovableObjectTest, VisibilityFlagsMeetTheLayerMaskAndUserObjectId) {
    test::RecordingDevice device(1024, 768);
    SceneManager scene(1024, 768, &device);
    SpriteEntity entity("e", nullptr);
    EXPECT_EQ(entity.GetUserObjectId(), -1);
    IdObject id;
    entity.SetUserObject(&id);
    EXPECT_EQ(entity.GetUserObjectId(), 42);

    entity.SetVisibilityFlags(0x00010000);
    EXPECT_TRUE(entity.IsVisible());  // default mask 0x7EFFF has bit 16
    // The entity is attached to no node, yet the scene's mask decides IsVisible. The entity's own
    // flag stays set, so restoring the bit is enough to show it again.
    scene.SetLayerMask(0x7EFFF & ~0x10000u);
    EXPECT_FALSE(entity.IsVisible());
    EXPECT_TRUE(entity.IsVisibleFlagSet());
    scene.SetLayerMask(0x10000);
    EXPECT_TRUE(entity.IsVisible());
    entity.SetVisible(false);
    EXPECT_FALSE(entity.IsVisible());

    entity.SetQueryFlags(0x0F);
    entity.AddQueryFlags(0x30);
    entity.RemoveQueryFlags(0x01);
    // 0x0F with 0x30 added is 0x3F, and taking away 0x01 leaves 0x3E.
    EXPECT_EQ(entity.GetQueryFlags(), 0x3Eu);
    entity.SetRenderingDistance(3.0f);
    EXPECT_EQ(entity.GetRenderingDistance(), 3.0f);
    // A new entity already reports group 0, so this flag is what tells an unset group from a
    // chosen one.
    EXPECT_FALSE(entity.IsRenderGroupSet());
    entity.SetRenderGroup(7);
    EXPECT_TRUE(entity.IsRenderGroupSet());
    EXPECT_EQ(entity.GetParentFullTransform()[0][3], 0.0f);  // identity when detached
}

}  // namespace
}  // namespace quillon
