/*
 * Checks how emitters place, count and set up new particles, by running whole particle systems on
 * the test rig. A test writes an emitter block into a template, makes the system live, runs one
 * update to start the emission period, and then advances the clock in known steps. Particle counts
 * follow from rate times elapsed time, so they are compared exactly, while random positions and
 * speeds are compared with the bounds of their shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/effects/EmitterKinds.h"
#include "engine/effects/Particle.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RibbonTrail.h"
#include "tests/engine/effects/EffectsRig.h"
#include "tools/packwriter/ImageMaker.h"

using namespace quillon;
using namespace quillon::test;

namespace {

// Groups are numbered from 1, so this is the first one. The system has to be live, as the result
// of the lookup is not checked.
ParticleGroup& LiveGroup(EffectsRig& rig, uint32_t id) { return *rig.manager.FindLiveSystem(id)->groups.at(1); }

// Steps a fresh live system `steps` times 50 ms apart; all particles of its first group.
std::vector<Particle*> StepAll(EffectsRig& rig, uint32_t id, int steps = 4) {
    // Starts the period at the current time without emitting. The default four steps then cover
    // 200 ms, which at a rate of 100 gives 20 particles.
    rig.manager.Update();
    for (int i = 0; i < steps; ++i) rig.Advance(50);
    ParticleGroup& g = LiveGroup(rig, id);
    std::vector<Particle*> all(g.liveParticles);
    // Particles emitted in the latest step can still be in the list of new ones, so both lists are
    // needed for a full count.
    all.insert(all.end(), g.newParticles.begin(), g.newParticles.end());
    return all;
}

pw::Bytes Picture() {
    // 4 x 2, one-pixel checkerboard of white and black: four pixels count by their colour.
    return qx::packwriter::MakeImage("png", 4, 2, {0xFFFFFFFF, 0x00000000});
}

// Distance from the z axis; z is left out because the round shapes here stand around that axis.
float R(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

// Each case gives an emitter type, the floats that follow its header, and a check run on each
// particle.
TEST(EmitterTest, EveryShapeKindPlacesItsParticles) {
    struct Case {
        const char* name;
        uint16_t type;
        pw::Bytes tail;
        std::function<void(const Particle&)> check;
    };
    const Case cases[] = {
        {"point", 2, Floats({1, 2, 3}),
         [](const Particle& p) {
             // Nothing is random about a point, so exact comparison is right.
             EXPECT_EQ(p.position.x, 1); EXPECT_EQ(p.position.z, 3); EXPECT_EQ(p.origin.y, 2);
         }},
        {"box", 4, Floats({10, 0, 0, 2, 4, 6, 0, 0, 1}),
         [](const Particle& p) {
             // The box sizes 2, 4 and 6 are full lengths around the centre (10, 0, 0), so a
             // particle may be 1, 2 and 3 away from it.
             EXPECT_LE(std::fabs(p.position.x - 10), 1.0f);
             EXPECT_LE(std::fabs(p.position.y), 2.0f);
             EXPECT_LE(std::fabs(p.position.z), 3.0f);
             EXPECT_EQ(p.origin.x, p.position.x);
         }},
        {"disc", 5, Floats({0, 0, 0, 0, 0, 1, 5}),
         [](const Particle& p) { EXPECT_LE(R(p.position), 5.0001f); EXPECT_EQ(p.position.z, 0.0f); }},
        {"disc turned to +x", 5, Floats({0, 0, 0, 1, 0, 0, 5}),
         [](const Particle& p) { EXPECT_NEAR(p.position.x, 0.0f, 1e-5); }},
        {"ring", 6, Floats({0, 0, 0, 0, 0, 0, 0, 0, 1, 5}),
         [](const Particle& p) { EXPECT_NEAR(R(p.position), 5.0f, 1e-4); EXPECT_EQ(p.position.z, 0.0f); }},
        {"ellipse", 9, Floats({0, 0, 0, 4, 2, 0, 0, 1}),
         [](const Particle& p) {
             // Half axes 4 and 2, squared to 16 and 4: the sum is 1 on the rim and less inside. A
             // particle at (4, 0) gives 16 / 16 + 0 = 1.
             float e = p.position.x * p.position.x / 16 + p.position.y * p.position.y / 4;
             EXPECT_LE(e, 1.0001f); EXPECT_EQ(p.position.z, 0.0f);
         }},
        {"ellipse ring", 10, Floats({0, 0, 0, 4, 2, 0, 0, 1, 0, 0, 0}),
         [](const Particle& p) {
             // The ring variant has to lie on the rim, so the sum is compared with 1 from both
             // sides.
             EXPECT_NEAR(p.position.x * p.position.x / 16 + p.position.y * p.position.y / 4, 1.0f, 1e-3);
         }},
        {"ellipse slab", 11, Floats({4, 2, 3, 0, 0, 1, 0, 0, 0}),
         [](const Particle& p) {
             EXPECT_LE(p.position.x * p.position.x / 16 + p.position.y * p.position.y / 4, 1.0001f);
             // The third float is a half height: z runs from -3 to 3.
             EXPECT_LE(std::fabs(p.position.z), 3.0f);
         }},
        {"ellipse with a = 0 keeps 1", 9, Floats({0, 0, 0, 0, 0, 0, 0, 1}),
         [](const Particle& p) { EXPECT_LE(std::fabs(p.position.x), 1.0f); }},
        {"cylinder", 12, Floats({0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 2}),
         [](const Particle& p) { EXPECT_NEAR(R(p.position), 5.0f, 1e-4); EXPECT_LE(std::fabs(p.position.z), 2.0f); }},
    };
    for (const Case& c : cases) {
        EffectsRig rig;
        uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(c.type, RateHeader(100), c.tail)}));
        ASSERT_NE(id, 0u) << c.name;
        auto ps = StepAll(rig, id);
        ASSERT_EQ(ps.size(), 20u) << c.name;
        // The checks are lambdas that don't know their case, so the trace puts the name into their
        // failure messages.
        SCOPED_TRACE(c.name);
        for (Particle* p : ps) c.check(*p);
    }
}

// The two fractions set how far the frame reaches in from the screen's edges: 0 leaves just the
// border line, 1 fills the screen.
TEST(EmitterTest, ScreenBorderFramesTheScreen) {
    struct Case {
        float a, b;
        bool onEdge;
    };
    for (const Case& c : {Case{0, 0, true}, Case{1, 1, false}, Case{0.25f, 0.5f, false}}) {
        EffectsRig rig;
        uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(14, RateHeader(400), Floats({0, 0}))}));
        auto* e = static_cast<ScreenBorderEmitter*>(LiveGroup(rig, id).emitters.at(0).get());
        // Set before the first update, so that no particle is placed with the emitter's earlier
        // values. The screen of 800 x 600 is centred on the origin, which gives the limits 400 and
        // 300 below.
        e->SetFractions(c.a, c.b, 800, 600);
        auto ps = StepAll(rig, id);
        // A rate of 400 over 200 ms.
        ASSERT_EQ(ps.size(), 80u);
        for (Particle* p : ps) {
            float x = std::fabs(p->position.x), y = std::fabs(p->position.y);
            EXPECT_LE(x, 400.0f);
            EXPECT_LE(y, 300.0f);
            // The hole in the middle is where both distances are below the inner halves, so being
            // outside on one axis is enough.
            bool inFrame = x >= e->innerHalfWidth || y >= e->innerHalfHeight;
            EXPECT_TRUE(inFrame) << x << "," << y;
            if (c.onEdge) {
                EXPECT_TRUE(x == 400.0f || y == 300.0f) << x << "," << y;
            }
        }
    }
}

// Three groups in one system: a burst emitter, a sampling emitter, and a burst emitter whose
// picture does not exist. Their header rate is 0, so the particles come from the bursts alone.
TEST(EmitterTest, PictureKindsBurstFromCountedPixels) {
    EffectsRig rig;
    pw::Template t;
    t.id = 1;
    t.resources.push_back({9, 2, Picture()});
    pw::Group g;
    pw::Out burst;  // picture 9, scale 2, 2 copies, interval 200, no jitter, offset (100, 0, 0), normal
    burst.U16(9);
    burst.F32(2);
    burst.I32(2);
    burst.U32(200);
    burst.V3(0, 0, 0);
    burst.V3(100, 0, 0);
    burst.V3(0, 0, 1);
    g.subs = {pw::Emitter(3, RateHeader(0), burst.b)};
    pw::Group s;
    pw::Out sample;  // picture 9, 5 per burst, interval 100, scale 1, offset 0, normal
    sample.U16(9);
    sample.U32(5);
    sample.U32(100);
    sample.F32(1);
    sample.V3(0, 0, 0);
    sample.V3(0, 0, 1);
    s.subs = {pw::Emitter(8, RateHeader(0), sample.b)};
    pw::Group missing;
    pw::Out none = burst;
    // The picture id is the first field of the block. Overwriting it with 77, which has no
    // resource, leaves the rest of the block valid.
    none.PutU16(0, 77);
    missing.subs = {pw::Emitter(3, RateHeader(0), none.b)};
    // The order here decides the group numbers 1, 2 and 3 used below.
    t.groups = {g, s, missing};
    uint32_t id = rig.MakeLive(t);
    ASSERT_NE(id, 0u);
    ParticleSystem* sys = rig.manager.FindLiveSystem(id);
    auto* eb = static_cast<ImageBurstEmitter*>(sys->groups.at(1)->emitters.at(0).get());
    auto* es = static_cast<ImageSampleEmitter*>(sys->groups.at(2)->emitters.at(0).get());
    auto* em = static_cast<ImageBurstEmitter*>(sys->groups.at(3)->emitters.at(0).get());
    EXPECT_EQ(eb->points.size(), 8u);  // four counted pixels, two copies each
    // One point per counted pixel. A burst still gives 5 particles, so points are drawn with
    // repeats.
    EXPECT_EQ(es->points.size(), 4u);
    EXPECT_FALSE(em->hasPicture);
    // The picture is 4 pixels wide at scale 2, so 8 units, centred on x = 100: its left edge is at
    // 96.
    for (const Vector3& p : eb->points) EXPECT_GE(p.x, 100 - 4.0f);
    rig.manager.Update();  // the first step bursts at once
    EXPECT_EQ(sys->groups.at(1)->LiveCount(), 8u);
    EXPECT_EQ(sys->groups.at(2)->LiveCount(), 5u);
    EXPECT_EQ(sys->groups.at(3)->LiveCount(), 0u);
    rig.Advance(100);
    EXPECT_EQ(sys->groups.at(1)->LiveCount(), 8u);   // the next burst waits 200 ms
    // The sampling interval is 100 ms, so its second burst of 5 is already due.
    EXPECT_EQ(sys->groups.at(2)->LiveCount(), 10u);
    rig.Advance(100);
    EXPECT_EQ(sys->groups.at(1)->LiveCount(), 16u);
}

// A trail emitter makes no particles of its own here. It gives the group a ribbon trail, which
// then follows particles of the other emitter.
TEST(EmitterTest, RibbonTrailEmitterEquipsTheGroup) {
    EffectsRig rig;
    pw::Out trail;
    trail.U32(2);
    trail.U32(8);
    trail.F32(40);
    trail.F32(3);
    uint32_t id = rig.MakeLive(OneGroup(
        1, pw::GroupHead{},
        {pw::Emitter(2, RateHeader(60), Floats({0, 0, 0})), pw::Emitter(13, pw::EmitterHeader{}, trail.b)}));
    ParticleGroup& g = LiveGroup(rig, id);
    ASSERT_TRUE(g.ribbonTrail);
    EXPECT_EQ(g.ribbonTrail->chainCount, 2u);
    // A trail length of 40 split into 8 segments.
    EXPECT_FLOAT_EQ(g.ribbonTrail->segmentLength, 5.0f);
    // The flag is on the point emitter, although the trail emitter comes after it in the group.
    EXPECT_EQ(g.emitters[0]->hasTrail, 1);
    auto ps = StepAll(rig, id, 1);
    // One step of 50 ms at a rate of 60 gives 3 particles, one more than there are chains.
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_NE(ps[0]->trailNode, nullptr);
    EXPECT_NE(ps[1]->trailNode, nullptr);
    EXPECT_EQ(ps[2]->trailNode, nullptr);  // two chains only
}

// Each list of steps adds up to 250 ms, which at a rate of 100 makes 25 particles. The count
// depends on the time since the period began, not on how it was cut into frames.
TEST(EmitterTest, RateCountsFromThePeriodStartWhateverTheSteps) {
    for (std::vector<uint32_t> steps : {std::vector<uint32_t>{250}, {50, 50, 50, 50, 50}, {60, 190}, {120, 70, 60}}) {
        EffectsRig rig;
        uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(2, RateHeader(100), Floats({0, 0, 0}))}));
        rig.manager.Update();
        for (uint32_t dt : steps) rig.Advance(dt);
        EXPECT_EQ(LiveGroup(rig, id).LiveCount(), 25u) << steps.size();
    }
}

// A long stall must not end in a flood of particles.
TEST(EmitterTest, BacklogOfMoreThanASecondIsDropped) {
    EffectsRig rig;
    uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(2, RateHeader(10), Floats({0, 0, 0}))}));
    rig.manager.Update();
    rig.Advance(500);
    EXPECT_EQ(LiveGroup(rig, id).LiveCount(), 5u);
    // At a rate of 10 this step alone would owe 50 particles.
    rig.Advance(5000);  // far behind: nothing this step, the count restarts from now
    EXPECT_EQ(LiveGroup(rig, id).LiveCount(), 5u);
    rig.Advance(300);
    // 300 ms at a rate of 10 adds 3. Had the backlog been kept, the total would be 58, for 5800
    // ms.
    EXPECT_EQ(LiveGroup(rig, id).LiveCount(), 8u);
}

// Each case changes a few header fields and checks what a new particle starts with; the remaining
// fields stay as RateHeader sets them.
TEST(EmitterTest, InitialStateRules) {
    struct Case {
        const char* name;
        std::function<void(pw::EmitterHeader&)> set;
        std::function<void(const Particle&)> check;
    };
    const float kPi = 3.14159265f;
    const Case cases[] = {
        {"life max below min", [](auto& h) { h.lifeMin = 500, h.lifeMax = 0; },
         [](const Particle& p) { EXPECT_EQ(p.life, 500u); }},
        {"no life: endless", [](auto& h) { h.lifeMin = h.lifeMax = 0; },
         [](const Particle& p) { EXPECT_TRUE(p.Endless()); }},
        {"rotation across 360", [](auto& h) { h.rotationMin = 350, h.rotationMax = 10; },
         [kPi](const Particle& p) {
             // The header gives degrees, the particle keeps radians. A range from 350 to 10 is the
             // 20 degrees across zero, not the 340 the other way round.
             float deg = p.rotation * 180 / kPi;
             EXPECT_TRUE((deg >= 349.99f && deg < 360.0f) || (deg >= 0.0f && deg <= 10.01f)) << deg;
         }},
        {"no spread: exact direction",
         [](auto& h) { h.direction[0] = 1, h.direction[1] = 0, h.speedMin = h.speedMax = 2; },
         [](const Particle& p) { EXPECT_EQ(p.velocity.x, 2.0f); EXPECT_EQ(p.velocity.y, 0.0f); }},
        {"spread within its cone",
         [](auto& h) { h.direction[0] = 1, h.direction[1] = 0, h.spreadDegrees = 30, h.speedMin = h.speedMax = 1; },
         [](const Particle& p) { EXPECT_GE(p.velocity.x, std::cos(30 * 3.14159265f / 180) - 1e-4f); }},
        {"flatten", [](auto& h) { h.spreadDegrees = 90, h.flatten = 1, h.speedMin = h.speedMax = 1; },
         [](const Particle& p) { EXPECT_EQ(p.velocity.z, 0.0f); }},
        {"colour range drawn per channel", [](auto& h) { h.colourA = 0x00000000, h.colourB = 0xFFFFFFFF; },
         [](const Particle& p) { EXPECT_NE(p.colour.r, p.colour.g); }},
        {"sizes", [](auto& h) { h.sizeMin = 2, h.sizeMax = 3; },
         [](const Particle& p) {
             // One draw is used for x and z, and the same value is kept as the base size.
             EXPECT_GE(p.size.x, 2.0f); EXPECT_LE(p.size.x, 3.0f); EXPECT_EQ(p.size.x, p.size.z);
             EXPECT_EQ(p.baseSize, p.size.x);
         }},
        {"direction from position",
         [](auto& h) { h.directionFromPosition = 1, h.speedMin = h.speedMax = 1; },
         [](const Particle& p) { EXPECT_NEAR(p.velocity.x * p.position.x + p.velocity.y * p.position.y, R(p.position), 1e-3); }},
    };
    for (const Case& c : cases) {
        EffectsRig rig;
        pw::EmitterHeader h = RateHeader(100);
        // The header has to be changed before the emitter block is written, since the system is
        // built from the file.
        c.set(h);
        // A ring of radius 5 keeps particles away from the origin, so the direction taken from the
        // position is well defined. With a unit velocity along the position, their dot product
        // equals the distance R.
        uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(6, h, Floats({0, 0, 0, 0, 0, 0, 0, 0, 1, 5}))}));
        auto ps = StepAll(rig, id, 2);
        // Two steps of 50 ms at a rate of 100.
        ASSERT_EQ(ps.size(), 10u) << c.name;
        SCOPED_TRACE(c.name);
        for (Particle* p : ps) c.check(*p);
    }
}

// The up vector is a cross product of the direction with an axis. With the x axis it would be zero
// for a direction along x, so y takes its place there.
TEST(EmitterTest, UpVectorUsesYForDirectionsAlongX) {
    EffectsRig rig;
    PointEmitter e(nullptr);
    e.SetDirection(Vector3(3, 0, 0));
    // The length of 3 is normalised away.
    EXPECT_FLOAT_EQ(e.direction.x, 1.0f);
    EXPECT_NEAR(std::fabs(e.up.z), 1.0f, 1e-6);  // (1,0,0) x (0,1,0)
    e.SetDirection(Vector3(0, 1, 0));
    EXPECT_NEAR(std::fabs(e.up.z), 1.0f, 1e-6);  // (0,1,0) x (1,0,0)
}

// Walks emitters through duration, pause and lifetime limits. Each step gives the time to advance
// and the live count expected after it.
TEST(EmitterTest, PeriodsPausesAndLifetime) {
    struct Case {
        const char* name;
        std::function<void(pw::EmitterHeader&)> set;
        std::vector<std::pair<uint32_t, size_t>> steps;  // (advance, live count after it)
    };
    const Case cases[] = {
        {"one period, no repeat", [](auto& h) { h.rate = 20, h.durationMin = h.durationMax = 200; },
         {{100, 2}, {100, 2}, {100, 2}, {1000, 2}}},  // the period ends before the step emits
        {"a period with nothing emitted does not end", [](auto& h) { h.rate = 2, h.durationMin = h.durationMax = 100; },
         {{200, 0}, {300, 1}, {500, 1}}},
        {"pause then a new period",
         [](auto& h) {
             // The first step reaches the 100 ms duration, but a period that has emitted nothing
             // cannot end, so it still gives 2. The second step ends it, the pause of 200 ms lasts
             // until the fourth, and the fifth is 100 ms into the new period and adds 2 more.
             h.rate = 20, h.durationMin = h.durationMax = 100;
             h.repeatDelayMin = h.repeatDelayMax = 200;
         },
         {{100, 2}, {100, 2}, {100, 2}, {100, 2}, {100, 4}}},
        {"lifetime ends emission", [](auto& h) { h.rate = 20, h.lifetime = 150; }, {{100, 2}, {100, 2}, {500, 2}}},
    };
    for (const Case& c : cases) {
        EffectsRig rig;
        pw::EmitterHeader h = RateHeader(0);
        c.set(h);
        uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(2, h, Floats({0, 0, 0}))}));
        // Starts the first period, so that the times in the steps count from here.
        rig.manager.Update();
        int i = 0;
        for (auto [dt, live] : c.steps) {
            rig.Advance(dt);
            EXPECT_EQ(LiveGroup(rig, id).LiveCount(), live) << c.name << " step " << i++;
        }
    }
}
