/*
 * Drives whole systems on a test clock and checks when they step, emit, change frames and recycle
 * particles. A template is made live through the rig, a first Update sets the starting point, and
 * later advances are chosen so that rates and lifetimes give exact counts. Emission durations are
 * often cut just above one period, which leaves a single particle to follow.
 */
#include <gtest/gtest.h>

#include "engine/effects/BillboardParticle.h"
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

namespace {
// Call it only for a live system, since the lookup result is dereferenced directly; an unknown
// group number throws from at().
ParticleGroup& Group(EffectsRig& rig, uint32_t id, uint32_t g = 1) {
    return *rig.manager.FindLiveSystem(id)->groups.at(g);
}
}  // namespace

TEST(SystemStepTest, StepsAtMostOncePer50ScaledMs) {
    EffectsRig rig;
    uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {}));
    ParticleSystem* s = rig.manager.FindLiveSystem(id);
    std::vector<uint32_t> steps;
    for (uint32_t dt : {0u, 30u, 30u, 20u, 29u, 1u}) {
        rig.clock.Advance(dt);
        uint32_t before = s->lastStep;
        // The first step may leave lastStep at the value it already had, so the flag is what
        // reveals it.
        bool wasStepped = s->everStepped;
        s->Update();
        if (!wasStepped || s->lastStep != before) steps.push_back(platform::sys::timeGetTime());
    }
    uint32_t t0 = steps.at(0);
    // The interval runs from the last step, not on a fixed grid. The calls fall at 0, 30, 60, 80,
    // 109 and 110 ms: 60 is the first at least 50 after 0, 109 is 49 after 60 and too early, 110
    // is exactly 50 and steps.
    ASSERT_EQ(steps.size(), 3u);  // at 0, 60 and 110 ms
    EXPECT_EQ(steps[1] - t0, 60u);
    EXPECT_EQ(steps[2] - t0, 110u);
    // A time scale of 0.5 needs 100 ms of clock for 50 ms of particle time.
    s->timeScale = 0.5f;
    // 99 ms at half speed is 49.5 ms of particle time, just short of a step.
    rig.clock.Advance(99);
    uint32_t last = s->lastStep;
    s->Update();
    EXPECT_EQ(s->lastStep, last);
    rig.clock.Advance(1);
    s->Update();
    EXPECT_NE(s->lastStep, last);
}

TEST(SystemStepTest, ParticlesDieOnlyWhenTheirAgeExceedsTheirLife) {
    EffectsRig rig;
    pw::EmitterHeader h = RateHeader(10);
    h.lifeMin = h.lifeMax = 1000;
    // Rate 10 means one particle per 100 ms, so a second one would be due at 200 ms, after
    // emission has ended.
    h.durationMin = h.durationMax = 150;  // one period; only the first particle
    uint32_t id = rig.MakeLive(OneGroup(1, pw::GroupHead{}, {pw::Emitter(2, h, Floats({0, 0, 0}))}));
    rig.manager.Update();
    rig.Advance(100);  // 1 particle at +100
    ParticleGroup& g = Group(rig, id);
    ASSERT_EQ(g.LiveCount(), 1u);
    Particle* p = g.newParticles.at(0);
    EXPECT_EQ(p->life, 1000u);
    rig.Advance(1000);  // age exactly 1000: survives
    EXPECT_EQ(p->age, 1000u);
    EXPECT_EQ(g.liveParticles.size(), 1u);
    rig.Advance(50);
    EXPECT_EQ(g.liveParticles.size(), 0u);
    // Ten were borrowed as one batch; the dead particle rejoins the nine that were never emitted.
    EXPECT_EQ(g.freeParticles.size(), 10u);  // back in the group's free list, not the pool
}

TEST(SystemStepTest, BillboardFrameModes) {
    struct Case {
        uint8_t mode;
        uint16_t startFrame;
        uint32_t after;
        uint16_t frame;
    };
    // The 2 x 2 grid has frames 0 to 3. In the second case the clamped frame 3 is shown and then
    // advanced by 250 / 100 = 2, so the stored value is 5 again.
    const Case cases[] = {
        {3, 0, 250, 2},  // shows 0, then jumps by 250 / 100
        {3, 5, 250, 5},  // past the end: clamped to 3, shown, then moved on
        {1, 3, 200, 1},  // loops: 3 + 2 wraps to 1
        {1, 0, 99, 0},   // not yet one frame
    };
    for (const Case& c : cases) {
        EffectsRig rig;
        pw::GroupHead head;
        head.frameMode = c.mode;
        head.columns = 2;
        head.rows = 2;
        head.frameDuration = 100;
        pw::EmitterHeader h = RateHeader(20);
        h.lifeMin = h.lifeMax = 0;  // endless particles change frames too
        // At 20 per second a particle is due every 50 ms; stopping at 60 ms leaves one, which the
        // test then moves to its start frame.
        h.durationMin = h.durationMax = 60;
        uint32_t id = rig.MakeLive(OneGroup(1, head, {pw::Emitter(2, h, Floats({0, 0, 0}))}));
        rig.manager.Update();
        rig.Advance(50);
        ParticleGroup& g = Group(rig, id);
        ASSERT_EQ(g.LiveCount(), 1u);
        Particle* p = g.newParticles.at(0);
        EXPECT_TRUE(p->Endless());
        p->frame = c.startFrame;
        rig.Advance(c.after);
        EXPECT_EQ(p->frame, c.frame) << int(c.mode) << " from " << c.startFrame;
    }
}

TEST(SystemStepTest, QuotaBorrowsInBatchesOfTen) {
    EffectsRig rig;
    pw::GroupHead head;
    head.quota = 15;
    uint32_t id = rig.MakeLive(OneGroup(1, head, {pw::Emitter(2, RateHeader(200), Floats({0, 0, 0}))}));
    rig.manager.Update();
    rig.Advance(50);  // 10 owed
    ParticleGroup& g = Group(rig, id);
    EXPECT_EQ(g.borrowedCount, 10u);
    EXPECT_EQ(g.LiveCount(), 10u);
    // A full batch would reach 20, so it is cut to the 5 left under the quota of 15; the next step
    // borrows nothing.
    rig.Advance(50);  // 10 more owed, 5 available
    EXPECT_EQ(g.borrowedCount, 15u);
    EXPECT_EQ(g.LiveCount(), 15u);
    rig.Advance(50);
    EXPECT_EQ(g.borrowedCount, 15u);
    EXPECT_EQ(g.LiveCount(), 15u);
}

TEST(SystemStepTest, StartDelayCountsFromGoingLive) {
    EffectsRig rig;
    pw::GroupHead head;
    head.startDelay = 500;
    uint32_t id = rig.MakeLive(OneGroup(1, head, {pw::Emitter(2, RateHeader(100), Floats({0, 0, 0}))}));
    ParticleGroup& g = Group(rig, id);
    EXPECT_EQ(g.started, 0);
    rig.manager.Update();
    rig.Advance(480);
    EXPECT_EQ(g.started, 0);
    rig.Advance(20);  // 500 ms after going live: starts (the emitter's period begins now)
    EXPECT_EQ(g.started, 1);
    EXPECT_EQ(g.startDelay, 0u);
    // 100 per second over 100 ms gives 10; the 500 ms of waiting add no particles.
    rig.Advance(100);
    EXPECT_EQ(g.LiveCount(), 10u);
}

TEST(SystemStepTest, DyingParentParticlesFireChildBursts) {
    // With size 0 the pool exists but has no burst to hand out, so the parent's death must pass
    // without an effect.
    for (uint32_t poolSize : {2u, 0u}) {
        EffectsRig rig;
        pw::Template t;
        t.id = 1;
        pw::Group parent;
        pw::EmitterHeader h = RateHeader(20);
        h.lifeMin = h.lifeMax = 100;
        // A single parent particle is emitted, so one death fires at most one burst.
        h.durationMin = h.durationMax = 60;
        parent.subs = {pw::Emitter(2, h, Floats({5, 6, 0}))};
        pw::Group child;
        child.head.parent = 1;
        pw::EmitterHeader b = RateHeader(100);
        pw::Out tail;
        tail.U32(poolSize);
        tail.U32(300);  // burst lifetime
        tail.V3(0, 0, 0);
        child.subs = {pw::Emitter(7, b, tail.b)};
        t.groups = {parent, child};
        uint32_t id = rig.MakeLive(t);
        ParticleGroup& c = Group(rig, id, 2);
        EXPECT_EQ(c.deathBurstPoolExists, 1);
        EXPECT_EQ(c.deathBurstFree.size(), poolSize);
        rig.manager.Update();
        rig.Advance(50);   // the parent emits one particle
        // Age reaches exactly 100 here, which the particle survives; the burst waits for the next
        // step.
        rig.Advance(100);
        rig.Advance(50);   // it dies (age 150 > 100)
        EXPECT_EQ(c.deathBurstActive.size(), poolSize ? 1u : 0u) << poolSize;
        if (poolSize) {
            EXPECT_FLOAT_EQ(c.deathBurstActive[0]->firePosition.x, 5.0f);
        }
        // The burst emits at 100 per second, so 100 ms after firing there are 10 particles in the
        // child group.
        rig.Advance(100);
        EXPECT_EQ(c.LiveCount(), poolSize ? 10u : 0u) << poolSize;
        if (poolSize) {
            // 100 + 250 = 350 ms since firing exceeds the 300 ms lifetime.
            rig.Advance(250);  // past its lifetime: back in the pool
            rig.Advance(50);
            EXPECT_EQ(c.deathBurstActive.size(), 0u);
            EXPECT_EQ(c.deathBurstFree.size(), poolSize);
        }
    }
}
