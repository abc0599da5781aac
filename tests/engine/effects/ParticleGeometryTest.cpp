// Billboard quads (anchor modes, cross quads, facing), the frame grid and frame choice, the
// draw-time facing of facing modes 4-8, and ribbon trail chains.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/scene/MathUtil.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/ParticleFill.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/RibbonTrail.h"
#include "platform/system/Clock.h"

namespace quillon::test {
namespace {

// Fixture for the geometry that needs no device: a clock set to 5000 and a group without a system.
// The clock is declared first, so it is in place while the group is built and outlives it.
class GeometryTest : public ::testing::Test {
protected:
    platform::sys::TestClock clock{5000};
    ParticleGroup group{nullptr, 1};
};

// The mode says which point of the quad sits on the particle's origin. For a 2 x 4 quad, mode 0
// centres it (x -1 to 1, y 2 to -2) and mode 3 puts the top left corner there (x 0 to 2, y 0 to
// -4). Mode 9 lies outside the list and is laid out like mode 0.
TEST_F(GeometryTest, AnchorModesPlaceTheQuadAroundTheParticleOrigin) {
    struct Case {
        int32_t mode;
        float left, right, top, bottom;
    } cases[] = {{0, -1, 1, 2, -2}, {1, 0, 2, 2, -2}, {2, -2, 0, 2, -2}, {3, 0, 2, 0, -4}, {4, -2, 0, 0, -4},
                 {5, -1, 1, 0, -4}, {6, 0, 2, 4, 0},  {7, -2, 0, 4, 0},  {8, -1, 1, 4, 0},  {9, -1, 1, 2, -2}};
    for (const Case& c : cases) {
        BillboardParticle p;
        p.anchorMode = c.mode;
        p.LayoutCorners(2, 4);
        const float xs[4] = {c.left, c.right, c.right, c.left}, ys[4] = {c.top, c.top, c.bottom, c.bottom};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(p.vertices[i].x, xs[i]) << "mode " << c.mode << " vertex " << i;
            EXPECT_FLOAT_EQ(p.vertices[i].y, ys[i]) << "mode " << c.mode << " vertex " << i;
            EXPECT_FLOAT_EQ(p.vertices[i].z, 0.0f);
        }
    }
}

// The second quad is the first one turned a quarter about the y axis: each x becomes z = -x, so
// -1, 1, 1, -1 turns into 1, -1, -1, 1 while y stays.
TEST_F(GeometryTest, TheSecondQuadCrossesTheFirstAtRightAngles) {
    BillboardParticle p;
    p.quadCount = 2;
    p.LayoutCorners(2, 2);
    const float z[4] = {1, -1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        // A tolerance, because a quarter turn worked out in floats leaves a tiny rest instead of
        // 0.
        EXPECT_NEAR(p.vertices[4 + i].x, 0.0f, 1e-6f);
        EXPECT_NEAR(p.vertices[4 + i].z, z[i], 1e-6f);
        EXPECT_FLOAT_EQ(p.vertices[4 + i].y, p.vertices[i].y);
    }
}

// The quad is turned within its own plane until its up axis points along the velocity. Moving
// straight down is half a turn, which takes corner 0 from (-1, 1) to (1, -1).
TEST_F(GeometryTest, VelocityFacingTurnsTheQuadAlongTheMotion) {
    BillboardParticle p;
    p.LayoutCorners(2, 2);
    p.velocity = Vector3(0, -5, 0);  // straight down: upside down
    p.Face(Quaternion::IDENTITY, 0.0f, 1);
    EXPECT_NEAR(p.vertices[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.vertices[0].y, -1.0f, 1e-5f);
    BillboardParticle q;
    q.LayoutCorners(2, 2);
    q.velocity = Vector3(3, 0, 0);  // to the right: the quad's up axis points along +x
    q.Face(Quaternion::IDENTITY, 0.0f, 1);
    // Corner 3 to corner 0 is the left edge from bottom to top; its length of 2 shows that the
    // turn does not change the size.
    const Vector3 up(q.vertices[0].x - q.vertices[3].x, q.vertices[0].y - q.vertices[3].y, 0);
    EXPECT_NEAR(up.x, 2.0f, 1e-5f);
    EXPECT_NEAR(up.y, 0.0f, 1e-5f);
    // The normal still points along +z, so the quad was not flipped over on the way.
    EXPECT_NEAR(q.GetNormal().z, 1.0f, 1e-5f);
}

TEST_F(GeometryTest, RotatedTextureTurnsTheCoordinatesNotTheQuad) {
    BillboardParticle p;
    p.rotateTexture = 1;
    p.OnFrameChanged();
    p.LayoutCorners(2, 2);
    p.Face(Quaternion::IDENTITY, 3.14159265f, 0);
    EXPECT_FLOAT_EQ(p.vertices[0].x, -1.0f);
    EXPECT_NEAR(p.vertices[0].u, 1.0f, 1e-5f);  // corner (0, 0) turned half a turn about (0.5, 0.5)
    EXPECT_NEAR(p.vertices[0].v, 1.0f, 1e-5f);
}

TEST_F(GeometryTest, FrameGridAndFrameChoice) {
    group.frameMode = 1;
    group.frameColumns = 4;
    group.frameRows = 2;
    group.BuildFrameTable();
    ASSERT_EQ(group.frameCount, 8);
    // Cells are numbered row by row: with 4 columns, cell 5 is column 1 of row 1, so u runs from
    // 1/4 to 2/4 and v from 1/2 to 1.
    const FrameRect& r = group.frameTable.at(5);
    EXPECT_FLOAT_EQ(r.u0, 0.25f);
    EXPECT_FLOAT_EQ(r.v0, 0.5f);
    EXPECT_FLOAT_EQ(r.u1, 0.5f);
    EXPECT_FLOAT_EQ(r.v1, 1.0f);
    BillboardParticle p;
    p.frame = 5;
    group.ShowFrame(&p);
    // The same order as the quad's corners: top left, top right, bottom right, bottom left.
    const float want[4][2] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.0f}, {0.25f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(p.cornerUV[i][0], want[i][0]);
        EXPECT_FLOAT_EQ(p.cornerUV[i][1], want[i][1]);
    }
    // Half of one cell's width, 0.25 / 2.
    EXPECT_FLOAT_EQ(p.halfFrameWidth, 0.125f);

    // Sequential frames of a new group: 1, 2, 3, 0, 1.
    group.frameMode = 4;
    group.frameColumns = 4;
    group.frameRows = 1;
    group.BuildFrameTable();
    // Set by hand so that the start of the sequence is known; after frame 3, the last of four, it
    // wraps to 0.
    group.nextSequentialFrame = 1;
    const int seq[5] = {1, 2, 3, 0, 1};
    for (int want_frame : seq) {
        group.ChooseFrame(&p);
        EXPECT_EQ(p.frame, want_frame);
    }

    // Random frames never repeat over 3 frames; one frame always gives 0.
    MathUtil::SetRandomStateForTest(7, 11);
    group.frameMode = 2;
    group.frameColumns = 3;
    group.BuildFrameTable();
    // No frame has the number -1, so the first pick cannot count as a repeat.
    int last = -1;
    for (int i = 0; i < 200; ++i) {
        group.ChooseFrame(&p);
        ASSERT_NE(p.frame, last);
        ASSERT_LT(p.frame, 3);
        last = p.frame;
    }
    // With a single frame a repeat cannot be avoided, so the rule against repeats has to give way
    // here.
    group.frameColumns = 1;
    group.BuildFrameTable();
    for (int i = 0; i < 5; ++i) {
        group.ChooseFrame(&p);
        EXPECT_EQ(p.frame, 0);
    }
    // No cells: no frames at all.
    group.frameColumns = 0;
    group.BuildFrameTable();
    // The table builder itself resets the mode, so a group without cells acts as one that has no
    // frames.
    EXPECT_EQ(group.frameMode, 0);
}

// The facing rebuilds the quad from its centre, its size and two axes. The 4 x 2 quad anchored by
// mode 3 spans x 0 to 4 and y 0 to -2; moved by 10 its centre is (12, -1), right below the camera.
// In mode 6 the expected y axis is the velocity, in mode 8 the group's direction.
TEST_F(GeometryTest, DrawTimeFacingRecentresTheQuadOnItsAxes) {
    group.cameraPosition = Vector3(12, -1, 100);  // straight above the quad centre
    group.viewDirection = Vector3(0, 0, -1);
    group.direction = Vector3(0, 1, 0);
    struct Case {
        int32_t mode;
        Vector3 velocity, direction;
        Vector3 x, y;  // the expected axes
    } cases[] = {
        {4, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {5, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {6, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}},
        {7, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {8, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        group.facingMode = c.mode;
        group.direction = c.direction;
        BillboardParticle p;
        p.anchorMode = 3;  // the anchor offset is lost: the quad is re-centred
        p.velocity = c.velocity;
        p.LayoutCorners(4, 2);
        // Three floats a corner, read and then overwritten in place by FaceQuad.
        float q[12];
        for (int i = 0; i < 4; ++i) {
            q[3 * i] = p.vertices[i].x + 10;
            q[3 * i + 1] = p.vertices[i].y;
            q[3 * i + 2] = 0;
        }
        ParticleFill::FaceQuad(group, p, q);
        const Vector3 centre(12, -1, 0);
        // Half the width along x and half the height along y. For mode 6 corner 0 is (12, -1) -
        // (0, -2) + (1, 0) = (13, 1), and the opposite corner 2 is (11, -3).
        const Vector3 p0 = centre - c.x * 2.0f + c.y * 1.0f;
        EXPECT_NEAR(q[0], p0.x, 1e-4f) << "mode " << c.mode;
        EXPECT_NEAR(q[1], p0.y, 1e-4f) << "mode " << c.mode;
        EXPECT_NEAR(q[2], p0.z, 1e-4f) << "mode " << c.mode;
        const Vector3 p2 = centre + c.x * 2.0f - c.y * 1.0f;
        EXPECT_NEAR(q[6], p2.x, 1e-4f) << "mode " << c.mode;
        EXPECT_NEAR(q[7], p2.y, 1e-4f) << "mode " << c.mode;
    }
}

// ---- ribbon trails

std::vector<float> ChainXs(const RibbonTrail& t, uint32_t c) {
    std::vector<float> xs;
    const RibbonChain& ch = t.Chain(c);
    // Walks the ring from head to tail, wrapping at the end: head 8 and tail 1 of 10 slots give 8,
    // 9, 0, 1. The tail is tested after its element is taken, so it is included and a full ring
    // stops after one round.
    for (uint32_t s = static_cast<uint32_t>(ch.head);; s = (s + 1) % t.elementsPerChain) {
        xs.push_back(t.Element(c, s).position.x);
        if (s == static_cast<uint32_t>(ch.tail)) break;
    }
    return xs;
}

std::unique_ptr<RibbonTrail> Trail(uint32_t chains, uint32_t elements, float length) {
    auto t = std::make_unique<RibbonTrail>(chains, elements);
    t->totalLength = length;
    // The segment length and its square are stored apart from the total, so all three are set
    // together: 10 units over 10 elements give 1 and 1.
    t->segmentLength = length / static_cast<float>(elements);
    t->segmentLengthSquared = t->segmentLength * t->segmentLength;
    return t;
}

TEST_F(GeometryTest, ARibbonChainFollowsItsNodeInSegments) {
    auto t = Trail(1, 10, 10.0f);
    RibbonTrailNode node;
    ASSERT_TRUE(t->AttachNode(&node));
    t->NodeUpdated(&node, Vector3::ZERO);  // snaps every slot to the node
    const size_t before = ChainXs(*t, 0).size();
    node.position = Vector3(3.5f, 0, 0);
    t->NodeUpdated(&node, Vector3::ZERO);
    std::vector<float> xs = ChainXs(*t, 0);
    // Attaching gives two elements and the first update adds one, so there were three. Moving 3.5
    // adds one for each whole segment, giving 3.5, 3, 2, 1, 0, 0: the head sits on the node and
    // the others stay at multiples of the segment length.
    ASSERT_EQ(xs.size(), before + 3);
    EXPECT_FLOAT_EQ(xs[0], 3.5f);
    EXPECT_FLOAT_EQ(xs[1], 3.0f);
    EXPECT_FLOAT_EQ(xs[2], 2.0f);
    EXPECT_FLOAT_EQ(xs[3], 1.0f);
    for (size_t i = 4; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i], 0.0f);
}

// A chain grows even when its node stands still: two elements on attaching plus one for each
// update gives 9 after seven and 10, a full ring, after eight. Later updates do not add to it.
TEST_F(GeometryTest, AStaticNodeFillsItsChainOneElementPerUpdate) {
    auto t = Trail(1, 10, 10.0f);
    RibbonTrailNode node;
    ASSERT_TRUE(t->AttachNode(&node));
    EXPECT_EQ(ChainXs(*t, 0).size(), 2u);
    for (int i = 0; i < 7; ++i) t->NodeUpdated(&node, Vector3::ZERO);
    const RibbonChain& ch = t->Chain(0);
    EXPECT_NE((ch.tail + 1) % 10, ch.head);
    t->NodeUpdated(&node, Vector3::ZERO);
    EXPECT_EQ((ch.tail + 1) % 10, ch.head);  // full after 8 updates
    t->NodeUpdated(&node, Vector3::ZERO);
    EXPECT_EQ(ChainXs(*t, 0).size(), 10u);  // and stays full
}

TEST_F(GeometryTest, TheTrailColourFollowsTheParticleAtOnce) {
    auto t = Trail(1, 10, 10.0f);
    RibbonTrailNode node;
    ASSERT_TRUE(t->AttachNode(&node));
    // Builds up several elements in the former colour first, so the loop below shows that one
    // update recolours the whole chain and not just the new head.
    for (int i = 0; i < 4; ++i) t->NodeUpdated(&node, Vector3::ZERO);
    t->SetChainColour(&node, 0xFF00FF00u);
    t->NodeUpdated(&node, Vector3::ZERO);
    const RibbonChain& ch = t->Chain(0);
    for (uint32_t s = static_cast<uint32_t>(ch.head);; s = (s + 1) % 10) {
        EXPECT_FLOAT_EQ(t->Element(0, s).g, 1.0f) << "slot " << s;
        EXPECT_FLOAT_EQ(t->Element(0, s).r, 0.0f);
        if (s == static_cast<uint32_t>(ch.tail)) break;
    }
}

TEST_F(GeometryTest, ChainsAreSharedOutUntilNoneIsFree) {
    auto t = Trail(2, 4, 4.0f);
    RibbonTrailNode a, b, c;
    EXPECT_TRUE(t->AttachNode(&a));
    EXPECT_TRUE(t->AttachNode(&b));
    EXPECT_FALSE(t->AttachNode(&c));  // the third particle has no trail
    // Moved without an update, so the 7s below show that detaching reads the node's position
    // itself.
    a.position = Vector3(7, 0, 0);
    t->DetachNode(&a);
    // The detached chain keeps two elements where its particle died.
    EXPECT_EQ(ChainXs(*t, 0), (std::vector<float>{7.0f, 7.0f}));
    EXPECT_TRUE(t->AttachNode(&c));
    // The third node now gets the chain that the first one gave back, while the second keeps its
    // own.
    EXPECT_EQ(c.chain, 0);
}

}  // namespace
}  // namespace quillon::test
