// The animation on the test clock: rounded frame steps (a long stall counts one), the end of a
// play with and without loop, pause after CreateSpriteEx, single frames, the mouse poll, crop
// limits, degenerate sheets and counts, and the hosted screen particle effect through the
// engine's functions.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/core/UI_EngineLink.h"

namespace toolkit::test {
namespace {

// Builds sprite sheets whose frames can be told apart by colour and plays them at (10, 10). Time
// moves only when a test advances the clock, so the expected frame follows exactly from the
// elapsed milliseconds.
class AnimationTest : public ControlsFixture {
protected:
    // A sheet of `frames` 8 x 8 frames in one row, frame i coloured 0xFF000000 | (i + 1) * 0x20 << 16.
    TextureRef Sheet(int frames) {
        FIBITMAP* b = SolidBitmap(8 * frames, 8, 0);
        // The red part tells the frame: frame 0 gets 0x20 and reads back as 0x200000, frame 1 gets
        // 0x40 and reads back as 0x400000.
        for (int i = 0; i < frames; ++i)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    SetBitmapPixel(b, 8 * i + x, y, 0xFF000000u | static_cast<uint32_t>((i + 1) * 0x20) << 16);
        return Texture(b);
    }
    void Play(UI_clsAnimation& a, int frames, int16_t speed = 100) {
        a.CreateSpriteEx(Sheet(frames), 8, 8, 8 * frames, 8, static_cast<int16_t>(frames), speed, 0, 0);
        a.SetLeft(10);
        a.SetTop(10);
        // Starting comes last because CreateSpriteEx leaves the animation paused.
        a.StartAnimation(0);
    }
    void Render(UI_clsAnimation& a) {
        Frame([&](const MouseInput&) { a.Render(); });
    }
};

TEST_F(AnimationTest, LateFramesSkipByRoundedIntervals) {
    // At 100 ms a frame, halves round to the even number: 250 gives 2.5 and so 2, 150 gives 1.5
    // and so 2. 349 rounds down to 3, and 99 stays at 0 because a full interval has not passed.
    // 120000 would be 1200 steps, back at frame 0 of 10, but a long stall counts as one.
    struct Case { uint32_t elapsed; int32_t frame; } cases[] = {{250, 2}, {150, 2}, {349, 3}, {99, 0}, {120000, 1}};
    for (const auto& c : cases) {
        UI_clsAnimation a;
        Play(a, 10);
        a.SetIsLoop(kTrue);
        clock->Advance(c.elapsed);
        Render(a);
        EXPECT_EQ(a.CurrentFrame(), c.frame) << c.elapsed;
    }
}

TEST_F(AnimationTest, PlayEndsOrLoops) {
    for (int16_t loop : {kFalse, kTrue}) {
        UI_clsAnimation a;
        Play(a, 5);
        a.SetIsLoop(loop);
        clock->Advance(300);
        Render(a);
        ASSERT_EQ(a.CurrentFrame(), 3);
        // Three more steps lead to 6, past the last frame of 5. With loop that wraps to 6 - 5 = 1;
        // without it the animation is over, hides itself and goes back to frame 0.
        clock->Advance(300);
        Render(a);
        if (loop) {
            EXPECT_EQ(a.CurrentFrame(), 1);
            EXPECT_FALSE(a.isOver());
        } else {
            EXPECT_TRUE(a.isOver());
            EXPECT_FALSE(a.Visible());
            EXPECT_EQ(a.CurrentFrame(), 0);
        }
    }
}

TEST_F(AnimationTest, SheetFramesAreDrawnInTurn) {
    UI_clsAnimation a;
    Play(a, 3);
    ClearBackBuffer(0);
    Render(a);
    EXPECT_EQ(Pixel(12, 12), 0x200000u);
    clock->Advance(100);
    Render(a);
    // The render above makes the step to frame 1. Clearing and rendering once more leaves only
    // that frame's pixels to check, whatever the stepping render drew.
    ClearBackBuffer(0);
    Render(a);
    EXPECT_EQ(Pixel(12, 12), 0x400000u);
}

TEST_F(AnimationTest, CreateSpriteExWaitsForStart) {
    UI_clsAnimation a;
    a.CreateSpriteEx(Sheet(3), 8, 8, 24, 8, 3, 100, 0, 0);
    a.SetLeft(10);
    a.SetTop(10);
    // Visibility alone does not start it: an animation that is visible but paused draws nothing.
    a.SetVisible(kTrue);
    ClearBackBuffer(0);
    Render(a);
    EXPECT_EQ(Pixel(12, 12), 0u);  // still paused
    a.StartAnimation(0);
    Render(a);
    EXPECT_EQ(Pixel(12, 12), 0x200000u);
    // A single frame never ends.
    UI_clsAnimation one;
    Play(one, 1);
    clock->Advance(100000);
    Render(one);
    EXPECT_FALSE(one.isOver());
    EXPECT_TRUE(one.Visible());
}

TEST_F(AnimationTest, MousePollTooltipAndCrops) {
    UI_clsAnimation a;
    Play(a, 4);
    a.Settooltiptext(u"tip");
    // The text that was set is not reported until showpicture has been called.
    EXPECT_EQ(a.tooltiptext(), u"");
    a.showpicture();
    EXPECT_EQ(a.tooltiptext(), u"tip");
    // The three flags rank in order: a click wins over a button held down, and that wins over a
    // double click.
    EXPECT_EQ(a.MouseIn(12, 12, kTrue, kTrue, kFalse), kHitClick);
    EXPECT_EQ(a.MouseIn(12, 12, kFalse, kTrue, kTrue), kHitDown);
    EXPECT_EQ(a.MouseIn(12, 12, kFalse, kFalse, kTrue), kHitDoubleClick);
    // The far edge belongs to the sprite: 10 + 8 = 18 is still a hit, while 19 is outside.
    EXPECT_EQ(a.MouseIn(18, 18, kFalse, kFalse, kFalse), kHitHover);
    EXPECT_EQ(a.MouseIn(19, 12, kFalse, kFalse, kFalse), kHitOutside);
    UI_clsAnimation wide;
    Play(wide, 2);
    wide.Setwidth(64);
    wide.SetDrawX(500);
    // The crop offset is held between 0 and the width just set, so 500 becomes 64 and -3 becomes
    // 0.
    EXPECT_EQ(wide.DrawX(), 64);
    wide.SetDrawX(-3);
    EXPECT_EQ(wide.DrawX(), 0);
}

TEST_F(AnimationTest, DegenerateSheetsAndCountsAreSafe) {
    // Speed 0: the frame stands.
    UI_clsAnimation still;
    Play(still, 3, 0);
    clock->Advance(500);
    Render(still);
    EXPECT_EQ(still.CurrentFrame(), 0);
    // A sheet narrower than a frame: nothing drawn, nothing divided by zero.
    UI_clsAnimation narrow;
    narrow.CreateSpriteEx(Sheet(1), 16, 8, 8, 8, 3, 100, 0, 0);
    narrow.StartAnimation(0);
    clock->Advance(100);
    Render(narrow);
    // The sheet holds 8 / 16 = 0 whole frames across, yet the frame count still moves on with the
    // clock.
    EXPECT_EQ(narrow.CurrentFrame(), 1);
    // More frames than textures: play within the textures.
    UI_clsAnimation frames;
    // Six frames are asked for but two textures given. Five steps in a loop would reach frame 5,
    // so the loop has to wrap at 2 to keep the index within the textures.
    frames.CreateSpriteQL(6, 100, {Sheet(1), Sheet(1)}, {0, 0}, {0, 0}, {8, 8}, {8, 8});
    frames.SetIsLoop(kTrue);
    frames.StartAnimation(0);
    for (int i = 0; i < 5; ++i) {
        clock->Advance(100);
        Render(frames);
        EXPECT_LT(frames.CurrentFrame(), 2);
    }
}

struct ParticleCalls {
    std::vector<std::vector<int32_t>> calls;  // {kind, id, x, y}
};
// The engine lambdas capture nothing, so their record lives at namespace scope, and the test
// empties it before use.
ParticleCalls g_particles;

TEST_F(AnimationTest, HostsAScreenParticleEffectThroughTheEngine) {
    // Starts from a copy of the current functions and replaces four, so the rest of the engine
    // keeps working.
    UI_EngineFunctions f = EngineFunctions();
    f.AddScreenParticleEffect = [](int32_t id) {
        g_particles.calls.push_back({0, id, 0, 0});
        return 77;
    };
    f.DeleteScreenParticleEffect = [](int32_t h) { g_particles.calls.push_back({1, h, 0, 0}); };
    f.SetScreenParticleEffectPos = [](int32_t h, int32_t x, int32_t y) { g_particles.calls.push_back({2, h, x, y}); };
    f.RenderScreenParticleEffect = [](int32_t h, int32_t x, int32_t y) { g_particles.calls.push_back({3, h, x, y}); };
    SetEngineFunctions(f);
    g_particles = {};
    {
        UI_clsAnimation a;
        a.CreateParticleEffect(5, 100, 40);
        EXPECT_EQ(a.hParticleID(), 77);
        EXPECT_EQ(a.width(), 64);
        Render(a);
        a.SetLeft(120);
    }
    // Creation adds effect 5 and places handle 77 at once. Rendering passes the centre of the
    // 64-wide box, 100 + 32 and 40 + 32, while SetLeft forwards the plain corner. The delete comes
    // from the animation's destructor at the end of the block.
    const std::vector<std::vector<int32_t>> want = {
        {0, 5, 0, 0}, {2, 77, 100, 40}, {3, 77, 132, 72}, {2, 77, 120, 40}, {1, 77, 0, 0}};
    EXPECT_EQ(g_particles.calls, want);
}

}  // namespace
}  // namespace toolkit::test
