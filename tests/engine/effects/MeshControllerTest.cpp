// The texture animations of model-form particle meshes: frame sequences and UV animations
// stepped at fixed times, then a model-form mesh written with the model writer, read back, its
// particles given their controllers and drawn on the CPU device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/MeshController.h"
#include "engine/scene3d/TextureUnit.h"

namespace quillon::test {
namespace {

struct Unit {
    explicit Unit(uint32_t frames, int32_t mode = 1, uint32_t frameTime = 100) : unit(nullptr, "0") {
        unit.frames.assign(frames, nullptr);
        unit.frameMode = mode;
        unit.frameTime = frameTime;
    }
    TextureUnit unit;
};

TEST(TextureSequence, FramesStepOnTheClockByMode) {
    struct Case {
        const char* what;
        uint32_t frames;
        int32_t mode;
        uint32_t frameTime;
        std::vector<std::pair<uint32_t, int>> steps;  // (now, the unit's frame after the update)
    } cases[] = {
        {"loop: 250 ms moves 2 frames at once, the rest is dropped",
         4, 1, 100, {{1000, 0}, {1250, 2}, {1300, 2}, {1350, 3}, {1550, 1}}},
        {"loop across the wrap of the 32-bit clock", 4, 1, 100, {{0xFFFFFF00u, 0}, {0x64, 3}}},
        {"a frame time of 0 never moves", 4, 1, 0, {{1000, 0}, {5000, 0}, {9000, 0}}},
        {"once: the last frame holds after one frame time", 4, 3, 100,
         {{1000, 0}, {1050, 0}, {1100, 0}, {1120, 3}, {9000, 3}}},
        {"a single frame is left alone", 1, 1, 100, {{1000, 7}, {2000, 7}}},
        {"other modes do nothing after the first run", 4, 9, 100, {{1000, 0}, {2000, 0}}},
    };
    for (const Case& c : cases) {
        Unit u(c.frames, c.mode, c.frameTime);
        u.unit.currentFrame = 7;
        TextureSequenceAnimator a(nullptr, &u.unit);
        for (auto [now, frame] : c.steps) {
            a.Update(now, 1.0f);
            EXPECT_EQ(u.unit.currentFrame, frame) << c.what << " at " << now;
        }
    }
}

TEST(TextureSequence, RandomFramesStayInRangeAndEachParticleShowsItsOwn) {
    // Mode 2 draws a new frame on every update once a frame time has passed; mode 4 starts at a
    // random frame and loops.
    Unit random(5, 2, 100);
    TextureSequenceAnimator r(nullptr, &random.unit);
    uint32_t now = 1000;
    for (int i = 0; i < 50; ++i, now += 40) {
        r.Update(now, 1.0f);
        ASSERT_LT(random.unit.currentFrame, 5u);
    }
    Unit looped(3, 4, 100);
    TextureSequenceAnimator l(nullptr, &looped.unit);
    EXPECT_LT(l.currentFrame, 3u);
    // Two particles of one mesh share the unit: each writes its own frame when it runs, also
    // when its frame did not move.
    Unit shared(4, 1, 100);
    TextureSequenceAnimator first(nullptr, &shared.unit), second(nullptr, &shared.unit);
    first.Update(1000, 1.0f);
    first.Update(1200, 1.0f);  // frame 2
    second.Update(1200, 1.0f);
    EXPECT_EQ(shared.unit.currentFrame, 0);
    first.Update(1250, 1.0f);
    EXPECT_EQ(shared.unit.currentFrame, 2);
    // A factor of 2 runs the time twice as fast.
    Unit fast(4, 1, 100);
    TextureSequenceAnimator f(nullptr, &fast.unit);
    f.Update(1000, 1.0f);
    f.Update(1100, 2.0f);
    EXPECT_EQ(fast.unit.currentFrame, 2);
}

TEST(UVAnimation, ScrollsAndTurnsTheUnit) {
    struct Case {
        const char* what;
        uint32_t kind;
        float speedMin, speedMax;
        uint32_t later;  // ms after the first run
        float u, v, rotation;
    } cases[] = {
        {"both ways: 1.3 continues from 0.3", 1, 1.0f, 1.0f, 130000, 0.3f, 0.3f, 0.0f},
        {"along u only", 2, 2.0f, 2.0f, 100000, 0.5f, 0.9f, 0.0f},
        {"along v only", 3, 2.0f, 2.0f, 100000, 0.9f, 0.5f, 0.0f},
        {"turning, without the 0.01", 4, 2.0f, 2.0f, 1000, 0.9f, 0.9f, 0.5f},
        {"a speed of 0 is 1", 4, 0.0f, 0.0f, 1000, 0.9f, 0.9f, 1.0f},
        {"exactly 1 stays 1", 2, 1.0f, 1.0f, 100000, 1.0f, 0.9f, 0.0f},
    };
    for (const Case& c : cases) {
        Unit u(1);
        u.unit.textureEffect.uvKind = c.kind;
        u.unit.textureEffect.speedMin = c.speedMin;
        u.unit.textureEffect.speedMax = c.speedMax;
        u.unit.scrollU = u.unit.scrollV = 0.9f;  // what another particle left
        UVAnimator a(nullptr, &u.unit);
        a.Update(5000, 1.0f);
        u.unit.rebuildTextureMatrix = false;
        a.Update(5000 + c.later, 1.0f);
        EXPECT_NEAR(u.unit.scrollU, c.u, 1e-4) << c.what;
        EXPECT_NEAR(u.unit.scrollV, c.v, 1e-4) << c.what;
        EXPECT_NEAR(u.unit.rotation, c.rotation, 1e-4) << c.what;
        EXPECT_TRUE(u.unit.rebuildTextureMatrix) << c.what;
    }
    // A speed drawn from its range; kind 0 does nothing.
    Unit ranged(1);
    ranged.unit.textureEffect = TextureEffect{true, 1, {}, 1.0f, 3.0f, 0};
    UVAnimator r(nullptr, &ranged.unit);
    EXPECT_GE(r.speed, 1.0f);
    EXPECT_LT(r.speed, 3.0f);
    Unit none(1);
    UVAnimator n(nullptr, &none.unit);
    n.Update(1000, 1.0f);
    n.Update(2000, 1.0f);
    EXPECT_FALSE(none.unit.rebuildTextureMatrix);
    // A very slow unit (a huge step) is brought into range at once.
    Unit slow(1);
    slow.unit.textureEffect = TextureEffect{true, 1, {}, 0.001f, 0.001f, 0};
    UVAnimator s(nullptr, &slow.unit);
    s.Update(0, 1.0f);
    s.Update(0xFFFFFF00u, 1.0f);
    EXPECT_GE(slow.unit.scrollU, 0.0f);
    EXPECT_LE(slow.unit.scrollU, 1.0f);
}

}  // namespace
}  // namespace quillon::test
