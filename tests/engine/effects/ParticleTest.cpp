/*
 * Checks billboard and mesh particles on their own, without a group or a system. The cases set
 * fields or call Initialise, run Update at a hand-picked time where motion or geometry matters,
 * and read the public results. The last test covers the helpers that pack float channels into one
 * 32-bit colour.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/BillboardParticle.h"
#include "engine/effects/MeshParticle.h"

using namespace quillon;

TEST(ParticleTest, FarAwayParticlesJumpToTheCorner) {
    struct Case {
        Vector3 at;
        bool jumps;
    };
    const Case cases[] = {{{-4000, 12, 3}, true}, {{12, 4000, 3}, true}, {{3999.9f, 0, 0}, false}, {{0, 0, 0}, false}};
    for (const Case& c : cases) {
        BillboardParticle b;
        b.position = c.at;
        // Speed 0 rules out motion, so a position of 4000 on the axes can come only from the
        // distance rule. One coordinate of that size is enough, as x = -4000 shows, while 3999.9
        // stays put.
        b.speed = 0;
        b.Update(Quaternion::IDENTITY, 100, 0, 1.0f);
        EXPECT_EQ(b.position.x == 4000 && b.position.y == 4000 && b.position.z == 4000, c.jumps) << c.at.x;
        MeshParticle m;
        m.position = c.at;
        m.speed = 0;
        m.Update(Quaternion::IDENTITY, 100, 0, 1.0f);
        EXPECT_EQ(m.position.x == 4000 && m.position.y == 4000, c.jumps) << c.at.x;
    }
}

TEST(ParticleTest, MotionSpeedAndDrop) {
    struct Case {
        float speed;
        float gravity;
        float expectX;
        float expectDrop;
    };
    // Initialise with direction (2, 0, 0): the velocity is the unit direction times speed, or
    // the unit direction when |speed| <= 0.0001; no movement at all when |speed| <= 1e-6.
    const Case cases[] = {{0.0f, 9.8f, 0.0f, 0.0f}, {0.00005f, 0.0f, 1.0f, 0.0f}, {3.0f, 0.0f, 3.0f, 0.0f},
                          {2.0f, 10.0f, 2.0f, 5.0f}};
    for (const Case& c : cases) {
        BillboardParticle b;
        b.Initialise(1, Vector3(2, 0, 0), ParticleColour{1, 1, 1, 1}, 5000, Vector3(1, 1, 1), 0, c.speed);
        b.SetBirthTime(1000);
        b.gravity = c.gravity;
        // Birth at 1000 and an update at 2000 leave one second of motion: speed 2 gives x = 2, and
        // gravity 10 gives a drop of 0.5 * 10 * 1 * 1 = 5. At speed 0 even gravity 9.8 adds no
        // drop.
        b.Update(Quaternion::IDENTITY, 2000, 0, 1.0f);
        EXPECT_NEAR(b.position.x, c.expectX, 1e-5) << c.speed;
        EXPECT_NEAR(b.dropDistance, c.expectDrop, 1e-5) << c.speed;
        EXPECT_EQ(b.lastUpdate, 2000u);
    }
}

TEST(ParticleTest, FrozenParticlesIgnoreTheirSetters) {
    BillboardParticle b;
    b.Initialise(2, Vector3(0, 1, 0), ParticleColour{}, 10, Vector3(2, 2, 2), 0.5f, 1.0f);
    EXPECT_EQ(b.quadCount, 2);
    EXPECT_EQ(b.baseSize, 2.0f);
    // Adds to the base size 2 taken from Initialise: (1, 2, 3) gives (3, 4, 5), which the frozen
    // particle must keep below.
    b.SetSizeAboveBase(Vector3(1, 2, 3));
    EXPECT_EQ(b.size.z, 5.0f);
    b.frozen = 1;
    b.SetSize(Vector3(9, 9, 9));
    b.SetSizeAboveBase(Vector3(9, 9, 9));
    b.SetRotation(3.0f);
    b.SetSpeed(7.0f);
    EXPECT_EQ(b.size.x, 3.0f);
    EXPECT_EQ(b.rotation, 0.5f);
    EXPECT_EQ(b.speed, 1.0f);
    b.Reset();
    EXPECT_EQ(b.frozen, 0);
    EXPECT_EQ(b.quadCount, 1);
    EXPECT_EQ(b.vertices[0].z, -2000.0f);
}

TEST(ParticleTest, BillboardQuadAndColourPacking) {
    BillboardParticle b;
    b.width = 2;
    b.height = 4;
    b.Initialise(1, Vector3(1, 0, 0), ParticleColour{1.0f, 0.5f, 0.0f, 2.0f}, 10, Vector3(1, 1, 1), 0, 0);
    b.position = Vector3(10, 20, 0);
    // The quad is centred on (10, 20): width 2 spans x 9 to 11, height 4 spans y 18 to 22.
    // Vertices 0 and 2 are opposite corners.
    b.Update(Quaternion::IDENTITY, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(b.vertices[0].x, 9);
    EXPECT_FLOAT_EQ(b.vertices[0].y, 22);
    EXPECT_FLOAT_EQ(b.vertices[2].x, 11);
    EXPECT_FLOAT_EQ(b.vertices[2].y, 18);
    // Alpha is the top byte, then red, green and blue; alpha 2.0 is clamped to FF.
    EXPECT_EQ(b.vertices[1].colour, 0xFFFF8000u);  // 0.5 * 255 + 0.5 = 128
    Vector3 n = b.GetNormal();
    EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-6);
}

TEST(ParticleTest, MeshOrientationByFacingMode) {
    struct Case {
        int32_t facing;
        Vector3 velocity;
        // Half a turn about X would also take +Y to -Y but leave +X alone, so probing +X tells
        // which axis was used.
        Vector3 probe, expect;  // model orientation applied to probe
    };
    const Case cases[] = {
        {1, {0, -3, 0}, {1, 0, 0}, {-1, 0, 0}},  // straight down: half a turn about +Z
        {1, {0, 2, 0}, {1, 0, 0}, {1, 0, 0}},    // straight up: identity
        {1, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},    // +Y turned onto the velocity
        {0, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}},    // left unchanged
    };
    for (const Case& c : cases) {
        MeshParticle m;
        m.velocity = c.velocity;
        m.Update(Quaternion::IDENTITY, 0, c.facing, 1.0f);
        Vector3 v = m.modelOrientation.Rotate(c.probe);
        EXPECT_NEAR(v.x, c.expect.x, 1e-5) << c.facing << " " << c.velocity.y;
        EXPECT_NEAR(v.y, c.expect.y, 1e-5) << c.facing << " " << c.velocity.y;
        EXPECT_NEAR(v.z, c.expect.z, 1e-5);
    }
}

TEST(ParticleTest, ColourPackingRoundsHalfUp) {
    EXPECT_EQ(PackChannel(1.5f), 255u);
    EXPECT_EQ(PackChannel(-1.0f), 0u);
    EXPECT_EQ(PackChannel(0.5f), 128u);
    EXPECT_EQ(PackParticleColour(UnpackParticleColour(0x80402010u)), 0x80402010u);
}
