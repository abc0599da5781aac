/*
 * Checks particle affectors by building small effect systems from hand-written binary blocks and
 * comparing particles with values worked out by hand. Most checks apply one affector directly to a
 * particle on the stack, so no emitter or renderer takes part; the last test runs a live system
 * through its manager instead. Time comes from the rig's clock, which moves only when a test
 * advances it, so steps are exact. An affector has to be enabled before the clock advances,
 * because its step and its window count from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/effects/AffectorKinds.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

namespace {

constexpr float kPi = 3.14159265f;

// Joins the fields of a block in the order given, which has to be the order the affector reads
// them in.
pw::Bytes Cat(std::initializer_list<pw::Bytes> parts) {
    pw::Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
pw::Bytes U8(uint8_t v) { return {v}; }
pw::Bytes U32(uint32_t v) {
    pw::Out o;
    o.U32(v);
    return o.b;
}

// One row of the table: the affector's type and raw block, the curves its block names by id, and
// what to do to the particle before and after the step. The setup overrides the defaults that
// RunCase gives the particle: life 1000, size 1 and opaque white.
struct Case {
    const char* name;
    uint16_t type;
    pw::Bytes block;
    std::vector<pw::Curve> curves;
    std::function<void(BillboardParticle&)> setup;  // the particle before the step
    uint32_t dt;                                       // ms between enabling and Apply
    std::function<void(const BillboardParticle&)> check;
};

// Builds a system with one affector, enables it, waits dt and applies it to one particle.
void RunCase(const Case& c) {
    EffectsRig rig;
    auto s = rig.Build(OneGroup(1, pw::GroupHead{}, {pw::Affector(c.type, c.block)}, c.curves));
    ASSERT_TRUE(s) << c.name;
    ParticleGroup& g = *s->groups.at(1);
    ASSERT_EQ(g.affectors.size(), 1u) << c.name;
    ParticleAffector& a = *g.affectors[0];
    EXPECT_EQ(a.typeId, c.type);
    a.SetEnabled(true);
    EXPECT_EQ(g.activeAffectors.size(), 1u);
    // Birth is stamped before the clock moves, so the particle is as old as the step is long.
    uint32_t t0 = platform::sys::timeGetTime();
    BillboardParticle p;
    p.Initialise(1, Vector3(0, 1, 0), ParticleColour{1, 1, 1, 1}, 1000, Vector3(1, 1, 1), 0, 1);
    p.SetBirthTime(t0);
    c.setup(p);
    rig.clock.Advance(c.dt);
    std::vector<Particle*> list{&p};
    a.Apply(list);
    // Adds the case name to failures inside the check, which has no access to it.
    SCOPED_TRACE(c.name);
    c.check(p);
}

}  // namespace

TEST(AffectorTest, EveryKindOnOneParticle) {
    // Ends the blocks below except those of kinds 10 and 14, which carry no window.
    const pw::Bytes noWindow = Window(0, 0);
    // Size grows from 1 to 3 over the life, so half way it is 2. The arguments are the fade times
    // in ms: with 200 and 300, age 100 gives 100 / 200 = 0.5, and age 850 of 1000 leaves 150 / 300
    // = 0.5.
    auto fade = [&](uint32_t in, uint32_t out) {
        pw::Out o;
        o.U8(1);
        o.F32(1);
        o.F32(3);
        o.U8(0);
        o.U32(0);
        o.U32(0);
        o.U8(1);
        o.U32(in);
        o.U32(out);
        return Cat({o.b, noWindow});
    };
    // Sets the age directly, so progress is known without moving the clock: 250 of 1000 gives
    // 0.25.
    auto at = [](uint32_t age, uint32_t life) {
        return [=](BillboardParticle& p) { p.age = age, p.life = life; };
    };
    // The number that opens each name is the affector's type. Some results worked out: the
    // attractor at x = 10 raises a speed of 2 by 1 within a second and aims it along x, giving 3;
    // the cyclic gradient at clock 7500 with period 1000 is at phase 0.5, so 127.5 rounds to 128;
    // the axis (0, 3, 0) is not of unit length, yet 90 degrees per second still makes a quarter
    // turn. A curve id that is not found leaves its value as it was, as z shows in the scale case.
    const Case cases[] = {
        {"1 size by progress", 1, fade(0, 0), {}, at(500, 1000), 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.size.x, 2.0f); }},
        {"1 fade in", 1, fade(200, 300), {}, at(100, 1000), 0, [](auto& p) { EXPECT_FLOAT_EQ(p.colour.a, 0.5f); }},
        {"1 full between", 1, fade(200, 300), {}, at(500, 1000), 0, [](auto& p) { EXPECT_FLOAT_EQ(p.colour.a, 1.0f); }},
        {"1 fade out", 1, fade(200, 300), {}, at(850, 1000), 0, [](auto& p) { EXPECT_FLOAT_EQ(p.colour.a, 0.5f); }},
        {"1 fade out wins when both apply", 1, fade(200, 300), {}, at(100, 200), 0,
         [](auto& p) { EXPECT_NEAR(p.colour.a, 100.0f / 300, 1e-6); }},
        {"1 endless never fades out", 1, fade(0, 300), {}, at(500, kEndlessLife), 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.colour.a, 1.0f); }},
        {"2 spin", 2, Cat({Floats({90, 90}), noWindow}), {}, [](auto&) {}, 1000,
         [](auto& p) { EXPECT_NEAR(p.rotation, kPi / 2, 1e-5); }},
        {"2 spin 0..0", 2, Cat({Floats({0, 0}), noWindow}), {}, [](auto&) {}, 1000,
         [](auto& p) { EXPECT_EQ(p.rotation, 0.0f); }},
        {"3 stop on the surface", 3, Cat({U8(0), Floats({0, 0, 0, 0, 2, 0}), noWindow}), {},
         [](auto& p) { p.position = Vector3(3, 0, 0); }, 0,
         [](auto& p) { EXPECT_EQ(p.speed, 0.0f); EXPECT_EQ(p.frozen, 1); }},
        {"3 kill behind", 3, Cat({U8(1), Floats({0, 0, 0, 0, 1, 0}), noWindow}), {},
         [](auto& p) { p.position = Vector3(0, -1, 0); }, 0, [](auto& p) { EXPECT_EQ(p.life, 0u); }},
        {"3 bounce", 3, Cat({U8(2), Floats({0, 0, 0, 0, 1, 0}), noWindow}), {},
         [](auto& p) { p.position = Vector3(0, -1, 0), p.velocity = Vector3(1, -2, 0); }, 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.velocity.y, 2.0f); EXPECT_FLOAT_EQ(p.velocity.x, 1.0f); }},
        {"3 halt", 3, Cat({U8(3), Floats({0, 0, 0, 0, 1, 0}), noWindow}), {},
         [](auto& p) { p.position = Vector3(0, -1, 0); }, 0,
         [](auto& p) { EXPECT_EQ(p.speed, 0.0f); EXPECT_EQ(p.frozen, 0); }},
        {"3 in front untouched", 3, Cat({U8(1), Floats({0, 0, 0, 0, 1, 0}), noWindow}), {},
         [](auto& p) { p.position = Vector3(0, 1, 0); }, 0, [](auto& p) { EXPECT_EQ(p.life, 1000u); }},
        {"4 force adds", 4, Cat({U8(1), Floats({0, 2, 0}), U32(0), noWindow}), {},
         [](auto& p) { p.velocity = Vector3(0, 0, 0); }, 500, [](auto& p) { EXPECT_FLOAT_EQ(p.velocity.y, 0.5f); }},
        {"4 force blends", 4, Cat({U8(0), Floats({0, 1, 0}), U32(0), noWindow}), {},
         [](auto& p) { p.velocity = Vector3(0, 2, 0); }, 500, [](auto& p) { EXPECT_FLOAT_EQ(p.velocity.y, 1.5f); }},
        {"4 force scaled by a curve", 4, Cat({U8(1), Floats({0, 1, 0}), U32(3), noWindow}), {pw::ConstantCurve(3, 4)},
         [](auto& p) { p.velocity = Vector3(0, 0, 0); }, 500, [](auto& p) { EXPECT_FLOAT_EQ(p.velocity.y, 2.0f); }},
        {"5 attractor", 5, Cat({Floats({10, 0, 0}), U32(0), noWindow}), {},
         [](auto& p) { p.origin = Vector3(0, 0, 0), p.speed = 2; }, 1000,
         [](auto& p) { EXPECT_FLOAT_EQ(p.velocity.x, 3.0f); EXPECT_FLOAT_EQ(p.velocity.y, 0.0f); }},
        {"6 scale curves, missing z", 6, Cat({U32(1), U32(2), U32(99), noWindow}),
         {pw::ConstantCurve(1, 2), pw::TableCurve(2, 3, {{0, 0}, {1, 4}})}, at(250, 1000), 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.size.x, 2); EXPECT_FLOAT_EQ(p.size.y, 1); EXPECT_FLOAT_EQ(p.size.z, 1); }},
        {"7 gradient", 7, Cat({U32(5), noWindow}), {pw::GradientCurve(5, {{0, 0xFF000000}, {1, 0xFFFFFFFF}})},
         at(500, 1000), 0, [](auto& p) { EXPECT_NEAR(p.colour.r, 128 / 255.0f, 1e-6); }},
        {"7 not a gradient: transparent black", 7, Cat({U32(5), noWindow}), {pw::ConstantCurve(5, 1)}, at(500, 1000),
         0, [](auto& p) { EXPECT_EQ(p.colour.a, 0.0f); EXPECT_EQ(p.colour.r, 0.0f); }},
        {"7 no curve: nothing", 7, Cat({U32(5), noWindow}), {}, at(500, 1000), 0,
         [](auto& p) { EXPECT_EQ(p.colour.r, 1.0f); }},
        {"8 axis rotation", 8, Cat({Floats({0, 3, 0}), U32(1), noWindow}), {pw::ConstantCurve(1, 90)},
         [](auto& p) { p.position = Vector3(1, 0, 0); }, 1000,
         [](auto& p) { EXPECT_NEAR(p.position.x, 0, 1e-5); EXPECT_NEAR(p.position.z, -1, 1e-5); }},
        {"9 orbit about minus the offset", 9, Cat({Floats({5, 0, 0, 0, 0, 1}), U32(1), U8(1), noWindow}),
         {pw::ConstantCurve(1, 180)}, [](auto& p) { p.position = Vector3(0, 0, 0); }, 1000,
         [](auto& p) {
             // The centre is minus the offset, (-5, 0, 0). 180 degrees per second for one second
             // is a half turn about z, which carries the particle from 0 to -10.
             EXPECT_NEAR(p.position.x, -10, 1e-4); EXPECT_NEAR(p.position.y, 0, 1e-4);
             // The particle's own rotation turns along with the orbit, in radians although the
             // curve is in degrees.
             EXPECT_NEAR(p.rotation, kPi, 1e-5);
         }},
        {"10 anchor mode", 10, U8(3), {}, [](auto&) {}, 0, [](auto& p) { EXPECT_EQ(p.anchorMode, 3); }},
        {"11 cyclic gradient by the clock", 11, Cat({U32(5), U32(1000), noWindow}),
         {pw::GradientCurve(5, {{0, 0xFF000000}, {1, 0xFFFFFFFF}})}, [](auto& p) { p.lastUpdate = 7500; }, 0,
         [](auto& p) { EXPECT_NEAR(p.colour.g, 128 / 255.0f, 1e-6); }},
        {"11 cyclic gradient by age", 11, Cat({U32(5), U32(0), noWindow}),
         {pw::GradientCurve(5, {{0, 0xFF000000}, {1, 0xFFFFFFFF}})}, at(1000, 1000), 0,
         [](auto& p) { EXPECT_EQ(p.colour.g, 1.0f); }},
        {"12 size range", 12, Cat({U8(1), Floats({0, 2, 0, 4, 1, 1}), noWindow}), {}, at(500, 1000), 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.size.x, 1); EXPECT_FLOAT_EQ(p.size.y, 2); EXPECT_FLOAT_EQ(p.size.z, 1); }},
        {"12 other mode: no effect", 12, Cat({U8(5), Floats({0, 2, 0, 4, 1, 1}), noWindow}), {}, at(500, 1000), 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.size.x, 1); EXPECT_FLOAT_EQ(p.size.y, 1); }},
        {"13 path moves particles", 13, Cat({U8(1), U32(4), noWindow}),
         {pw::PathCurve(4, 10, {{0, 0, 0, 0}, {1, 10, 20, 0}})}, at(500, 1000), 0,
         [](auto& p) { EXPECT_FLOAT_EQ(p.position.x, 5); EXPECT_FLOAT_EQ(p.position.y, 10); }},
        {"14 gravity", 14, Floats({3.5f}), {}, [](auto& p) { p.gravity = 1; }, 0,
         [](auto& p) { EXPECT_EQ(p.gravity, 3.5f); }},
        {"15 3D spin", 15, Cat({Floats({90, 90, 0, 0, 0, 0}), noWindow}), {}, [](auto&) {}, 1000,
         [](auto& p) {
             EXPECT_NEAR(p.spinAngles.x, 90, 1e-3);
             // The angles are kept in degrees and also turned into an orientation: a quarter turn
             // about x takes +y to +z.
             Vector3 v = p.orientation.Rotate(Vector3(0, 1, 0));
             EXPECT_NEAR(v.z, 1, 1e-5);
         }},
        {"15 angle past 360 drops to 0 first", 15, Cat({Floats({90, 90, 0, 0, 0, 0}), noWindow}), {},
         [](auto& p) { p.spinAngles.x = 361; }, 1000, [](auto& p) { EXPECT_NEAR(p.spinAngles.x, 90, 1e-3); }},
    };
    // A failed ASSERT leaves only RunCase, so the remaining cases still run, each with a rig of
    // its own.
    for (const Case& c : cases) RunCase(c);
}

TEST(AffectorTest, WindowsAndProgress) {
    struct Case {
        // All three are in ms; after is the time since the affector was enabled.
        uint32_t offset, length, after;
        bool inside;
        float progress;  // for a particle at age 250 of 1000
    };
    // The start is exclusive and the end inclusive: with offset 100 and length 1000, 100 is still
    // outside, 1100 is inside with progress 1, and 1101 is outside again. At 600 the progress is
    // (600 - 100) / 1000 = 0.5.
    const Case cases[] = {
        {0, 0, 0, true, 0.25f},      // no window: always inside, progress from age / life
        {500, 0, 600, false, 0.0f},  // a start offset without a length never opens
        {100, 1000, 100, false, 0.0f},
        {100, 1000, 600, true, 0.5f},  // the window's own progress, whatever the particle
        {100, 1000, 1100, true, 1.0f},
        {100, 1000, 1101, false, 0.0f},
    };
    for (const Case& c : cases) {
        EffectsRig rig;
        // The zero spin only carries the window, as Apply is never called here.
        auto s = rig.Build(OneGroup(1, pw::GroupHead{}, {pw::Affector(2, Cat({Floats({0, 0}), Window(c.offset, c.length)}))}));
        ASSERT_TRUE(s);
        ParticleAffector& a = *s->groups.at(1)->affectors.at(0);
        a.SetEnabled(true);
        rig.clock.Advance(c.after);
        uint32_t now = platform::sys::timeGetTime();
        BillboardParticle p;
        p.age = 250;
        p.life = 1000;
        EXPECT_EQ(!a.IsOutsideWindow(now), c.inside) << c.offset << "/" << c.length << "@" << c.after;
        if (c.inside) {
            EXPECT_FLOAT_EQ(a.Progress(now, &p), c.progress);
        }
    }
}

// Neither affector is enabled before Apply is called by hand, so the results show which kinds look
// at the flag themselves.
TEST(AffectorTest, DisabledKindsThatTestItDoNothing) {
    EffectsRig rig;
    auto s = rig.Build(OneGroup(1, pw::GroupHead{},
                                {pw::Affector(2, Cat({Floats({90, 90}), Window(0, 0)})),
                                 pw::Affector(10, U8(4))}));
    ASSERT_TRUE(s);
    auto& g = *s->groups.at(1);
    BillboardParticle p;
    std::vector<Particle*> list{&p};
    // Long enough for a quarter turn, had the spin been enabled.
    rig.clock.Advance(1000);
    g.affectors[0]->Apply(list);
    g.affectors[1]->Apply(list);
    EXPECT_EQ(p.rotation, 0.0f);  // spin tests enabled
    EXPECT_EQ(p.anchorMode, 4);   // anchor mode does not
}

TEST(AffectorTest, PathMovesThePointEmitterOncePerPeriod) {
    EffectsRig rig;
    pw::EmitterHeader h = RateHeader(0);
    // Equal bounds fix the duration at 1000 ms, which is the period the path repeats with.
    h.durationMin = h.durationMax = 1000;
    uint32_t id = rig.MakeLive(OneGroup(
        1, pw::GroupHead{},
        {pw::Emitter(2, h, Floats({0, 0, 0})), pw::Affector(13, Cat({U8(0), U32(4), Window(0, 0)}))},
        {pw::PathCurve(4, 10, {{0, 0, 0, 0}, {1, 100, 0, 0}})}));
    ASSERT_NE(id, 0u);
    auto& g = *rig.manager.FindLiveSystem(id)->groups.at(1);
    // The unchecked cast relies on emitter type 2 being the point emitter. The affector's leading
    // 0 makes the path move this emitter, where the 1 in the table above moves particles.
    auto* point = static_cast<PointEmitter*>(g.emitters.at(0).get());
    rig.manager.Update();
    rig.Advance(250);
    // 250 of 1000 ms is a quarter of the way from x = 0 to x = 100.
    EXPECT_NEAR(point->point.x, 25, 1e-3);
    rig.Advance(1000);
    EXPECT_NEAR(point->point.x, 25, 1e-3);  // the phase wraps every 1000 ms
}
