/*
 * Exercises the particle manager through an EffectsRig: what it sets up at start, how requests
 * become live systems, how those are filed by layer, stepped, drawn and released, and how load
 * changes quality and pool size. A request turns live only after the loader has been stepped and
 * its results collected, so tests that look at a live system go through that first. Particles are
 * borrowed from the manager's pools and come back on release. ParticleQualityLevel is global and
 * outlives each rig, so the tests that change it put it back to 1 at their end.
 */
#include <gtest/gtest.h>

#include "engine/effects/Particle.h"
#include "engine/effects/ParticleDrawing.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

namespace {
// The default rate of 100 per second is what the live count after a timed step is worked out from.
pw::Template Simple(uint32_t id, int8_t layer = 0, uint16_t rate = 100) {
    pw::GroupHead h;
    h.layer = layer;
    return OneGroup(id, h, {pw::Emitter(2, RateHeader(rate), Floats({0, 0, 0}))});
}
}  // namespace

TEST(ManagerTest, CreatorsAndPoolAtStart) {
    EffectsRig rig;
    std::vector<int32_t> emitters, affectors;
    for (auto& [id, c] : rig.manager.EmitterCreators()) {
        emitters.push_back(id);
        EXPECT_NE(c, nullptr);
    }
    for (auto& [id, c] : rig.manager.AffectorCreators()) {
        affectors.push_back(id);
        EXPECT_NE(c, nullptr);
    }
    // The ids are compared in iteration order, so the creators must come out ascending as well as
    // complete.
    EXPECT_EQ(emitters, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(affectors.size(), 15u);
    EXPECT_EQ(rig.manager.PoolSize(0), 20000u);
    EXPECT_EQ(rig.manager.PoolSize(1), 1000u);
}

TEST(ManagerTest, RequestsPositionsAndReleasesBeforeTheBuild) {
    EffectsRig rig;
    rig.AddTemplates({Simple(1)});
    // An id is handed out even for template 99, which was never added; that request stays pending
    // after the loader has run.
    uint32_t missing = rig.manager.RequestSystem(99, 1);
    uint32_t a = rig.manager.RequestSystem(1, 1);
    uint32_t released = rig.manager.RequestSystem(1, 1);
    EXPECT_EQ(missing, 1u);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(released, 3u);
    // The first position given before the build becomes the start position, (10, 20); the second
    // moves only the origin, to (40, 50). The z of 60 is not kept, as the origin takes the
    // system's depth.
    rig.manager.SetSystemPosition(a, Vector3(10, 20, 30));
    rig.manager.SetSystemPosition(a, Vector3(40, 50, 60));
    rig.manager.SetSystemPriority(a, 120);
    rig.manager.SetSystemPosition(missing, Vector3(1, 1, 1));
    // Releasing a request that is still waiting withdraws it: after the loader steps it is neither
    // live nor pending.
    rig.manager.ReleaseSystem(released);
    rig.manager.ReleaseSystem(12345);  // neither map: nothing
    for (int i = 0; i < 8; ++i) rig.loader.Step();
    rig.loader.CollectResults();
    ParticleSystem* s = rig.manager.FindLiveSystem(a);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->startPosition.x, 10);
    EXPECT_EQ(s->startPosition.y, 20);
    EXPECT_EQ(s->origin.x, 40);
    EXPECT_EQ(s->origin.y, 50);
    EXPECT_EQ(s->origin.z, s->depth);
    EXPECT_EQ(s->priority, 120);
    EXPECT_EQ(rig.manager.FindLiveSystem(released), nullptr);
    EXPECT_FALSE(rig.manager.IsPending(released));
    ASSERT_TRUE(rig.manager.IsPending(missing));
    EXPECT_EQ(rig.manager.FindPendingRequest(missing)->position.x, 1);
    // A live system: only x and y move, z stays the depth.
    rig.manager.SetSystemPosition(a, Vector3(7, 8, 9));
    EXPECT_EQ(s->origin.x, 7);
    EXPECT_EQ(s->origin.z, s->depth);
    EXPECT_EQ(s->startPosition.x, 10);
}

TEST(ManagerTest, LiveSystemsAreFiledSteppedAndReleased) {
    EffectsRig rig;
    uint32_t world = rig.MakeLive(Simple(1, 2));
    uint32_t hidden = rig.MakeLive(Simple(2, 5));
    // The second argument selects the bucket set, matching the first argument of BucketGroupCount:
    // 2 here, 1 for the others.
    uint32_t attached = rig.MakeLive(Simple(3, 1), 2);
    ASSERT_NE(world, 0u);
    ASSERT_NE(hidden, 0u);
    ASSERT_NE(attached, 0u);
    EXPECT_EQ(rig.manager.BucketGroupCount(1, 2), 1u);
    EXPECT_EQ(rig.manager.BucketGroupCount(1, 5), 1u);  // layer 5: filed but no pass draws it
    EXPECT_EQ(rig.manager.BucketGroupCount(2, 1), 1u);
    rig.manager.Update();
    rig.Advance(100);
    ParticleGroup& g = *rig.manager.FindLiveSystem(world)->groups.at(1);
    ParticleGroup& ga = *rig.manager.FindLiveSystem(attached)->groups.at(1);
    EXPECT_EQ(g.LiveCount(), 10u);  // 100 per second over 100 ms
    EXPECT_EQ(ga.LiveCount(), 0u);  // attached systems are stepped by their owner
    size_t freeBefore = rig.manager.FreeCount(0);
    rig.manager.ReleaseSystem(world);
    EXPECT_EQ(rig.manager.FindLiveSystem(world), nullptr);
    EXPECT_EQ(rig.manager.BucketGroupCount(1, 2), 0u);
    EXPECT_EQ(rig.manager.FreeCount(0), freeBefore + 10);  // the borrowed batch is back
    for (int i = 0; i < 4; ++i) rig.loader.Step();           // the loader destroys it
    EXPECT_EQ(rig.loader.UseCount(1), 0);
    // No loader step follows this call, so the use of template 2 must already be given up when it
    // returns.
    rig.manager.DestroyAllSystems();
    EXPECT_EQ(rig.manager.BucketGroupCount(1, 5), 0u);
    EXPECT_EQ(rig.manager.FindLiveSystem(hidden), nullptr);
    EXPECT_EQ(rig.loader.UseCount(2), 0);
}

TEST(ManagerTest, QualityLevelFollowsTheAverageFrameRate) {
    struct Case {
        std::vector<uint32_t> samples;
        int32_t level;
    };
    // Samples are averaged: 30 and 20 give 25, level 1, while 30 and 10 give 20, level 2. In the
    // last case the first nine samples average 72 / 9 = 8, which is level 3, so level 4 comes out
    // only if the tenth sample counts too.
    const Case cases[] = {{{25}, 1}, {{18}, 2}, {{8}, 3}, {{7}, 4}, {{30, 20}, 1}, {{30, 10}, 2},
                          {{40, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 4}};  // nine samples at most
    for (const Case& c : cases) {
        EffectsRig rig;
        uint32_t now = platform::sys::timeGetTime();
        for (uint32_t fps : c.samples) {
            now += 10000;
            rig.manager.UpdateQuality(now, fps);
        }
        EXPECT_EQ(ParticleQualityLevel.load(), c.level) << c.samples.size();
        rig.manager.UpdateQuality(now + 9999, 0);  // before the next 10 s: no sample
        EXPECT_EQ(ParticleQualityLevel.load(), c.level);
    }
    ParticleQualityLevel = 1;
}

TEST(ManagerTest, ScaleDrawCountByLevel) {
    struct Case {
        int32_t level;
        uint32_t in, out;
    };
    // Small counts pass unchanged and larger ones shrink: at level 2, 49 stays and 51 is halved to
    // 25, rounded down. A level outside the known ones, such as 7, leaves the count alone.
    const Case cases[] = {{1, 500, 500}, {2, 49, 49}, {2, 51, 25}, {3, 19, 19},
                          {3, 20, 10},   {4, 5, 5},   {4, 6, 5},   {7, 99, 99}};
    for (const Case& c : cases) {
        ParticleQualityLevel = c.level;
        EXPECT_EQ(ParticleSystemManager::ScaleDrawCount(c.in), c.out) << c.level << "/" << c.in;
    }
    ParticleQualityLevel = 1;
}

TEST(ManagerTest, PoolGrowsOnceBy5000WhenShort) {
    EffectsRig rig;
    std::vector<Particle*> hold;
    // Taking 19997 of 20000 leaves 3 free, so the next request for 10 forces the growth: 3 + 5000
    // - 10 = 4993.
    EXPECT_EQ(rig.manager.TakeParticles(19997, 0, hold), 19997u);
    std::vector<Particle*> more;
    EXPECT_EQ(rig.manager.TakeParticles(10, 0, more), 10u);
    EXPECT_EQ(rig.manager.PoolSize(0), 25000u);
    EXPECT_EQ(rig.manager.FreeCount(0), 4993u);
    // There is no pool 9, so nothing is handed out.
    EXPECT_EQ(rig.manager.TakeParticles(5, 9, more), 0u);
    rig.manager.ReturnParticles(0, hold);
    rig.manager.ReturnParticles(0, more);
    EXPECT_TRUE(hold.empty());
    // The pool keeps its grown size once everything is returned.
    EXPECT_EQ(rig.manager.FreeCount(0), 25000u);
}

TEST(ManagerTest, LayerPassesDrawOnlyWorldGroupsOfTheirLayer) {
    EffectsRig rig;
    pw::Template two = Simple(1, 2);
    two.groups.push_back(two.groups[0]);  // two groups in layer 2
    uint32_t world = rig.MakeLive(two);
    uint32_t attached = rig.MakeLive(Simple(2, 2), 2);
    ASSERT_NE(world, 0u);
    ASSERT_NE(attached, 0u);
    // DrawCount is a running total, so each pass is measured as a difference.
    auto draws = [&](auto f) {
        uint64_t before = ParticleDrawing::DrawCount();
        f();
        return ParticleDrawing::DrawCount() - before;
    };
    // The attached system also has a group in layer 2; a pass that included it would count 3.
    EXPECT_EQ(draws([&] { rig.manager.Render(2); }), 2u);
    EXPECT_EQ(draws([&] { rig.manager.Render(1); }), 0u);
    EXPECT_EQ(draws([&] { rig.manager.RenderSystemById(attached); }), 1u);  // its owner draws it
    EXPECT_EQ(draws([&] { rig.manager.RenderSystemById(999); }), 0u);
}
