// The map-change transition: the captured picture zooms in and fades on the engine clock.
#include "engine/core/screen/MapEffect.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

class MapEffectTest : public ScreenFixture {
protected:
    // The old map's last picture: red left of x = 256, blue from there on.
    void PaintOldMap() {
        const gfx::Rect left{0, 0, 256, 768}, right{256, 0, 1024, 768};
        Gfx()->Clear(1, &left, gfx::ClearFlags::Target, 0xFFFF0000u, 1.0f, 0);
        Gfx()->Clear(1, &right, gfx::ClearFlags::Target, 0xFF0000FFu, 1.0f, 0);
    }
    // Frames every 100 ms until `untilMs` after the start; the answer of the last one.
    bool RunUntil(int32_t start, int32_t untilMs) {
        bool running = true;
        while (Now() - start < untilMs) {
            Advance(100);
            running = queue->RenderMapEffect();
        }
        return running;
    }
    MapEffect& Effect() { return *queue->GetMapEffect(); }
};

TEST_F(MapEffectTest, FirstFrameShowsTheOldPictureWholeWithoutABorder) {
    PaintOldMap();
    ASSERT_TRUE(Effect().Start());
    EXPECT_FLOAT_EQ(Effect().GetUShare(), 1.0f);
    EXPECT_FLOAT_EQ(Effect().GetVShare(), 1.0f);
    EXPECT_TRUE(queue->RenderMapEffect());  // clears the screen, then draws the capture
    EXPECT_EQ(Pixel(100, 384), 0xFF0000u);
    EXPECT_EQ(Pixel(900, 384), 0x0000FFu);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(1023, 767), 0x0000FFu);
    EXPECT_EQ(Pixel(250, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(262, 10), 0x0000FFu);
}

TEST_F(MapEffectTest, PictureZoomsFromTheCentreAndFadesOutBeforeTheEnd) {
    PaintOldMap();
    const int32_t start = Now();
    ASSERT_TRUE(Effect().Start());
    EXPECT_TRUE(RunUntil(start, 1000));
    EXPECT_NEAR(Effect().GetZoomX(), 1.45f, 1e-3);
    // At zoom 1.405 device x maps to 512 + (x - 512) / 1.405 of the old picture; the fade
    // began at 600 ms and stands at 2000 / 2400 (212 of 255).
    EXPECT_EQ(Effect().GetFadeColour(), 212u << 24);
    EXPECT_EQ(Pixel(20, 384), 0xD40000u);
    EXPECT_EQ(Pixel(200, 384), 0x0000D4u);

    EXPECT_TRUE(RunUntil(start, 2700));
    EXPECT_FLOAT_EQ(Effect().GetZoomX(), 2.0f) << "the zoom stops at 2";
    EXPECT_EQ(Effect().GetFadeColour(), (300u * 255u / 2400u) << 24);
    const uint32_t centre = Pixel(512, 384);
    EXPECT_EQ(centre & 0xFFFF00u, 0u);
    EXPECT_GT(centre & 0xFFu, 20u);
    EXPECT_LT(centre & 0xFFu, 45u) << "faded to about an eighth";

    EXPECT_TRUE(RunUntil(start, 3000));
    EXPECT_FALSE(RunUntil(start, 3100));
    EXPECT_FALSE(Effect().IsRunning());
}

TEST_F(MapEffectTest, StartingAgainWhileRunningDoesNotRestart) {
    PaintOldMap();
    const int32_t start = Now();
    ASSERT_TRUE(Effect().Start());
    RunUntil(start, 1500);
    const float zoom = Effect().GetZoomX();
    EXPECT_TRUE(Effect().Start());
    EXPECT_FLOAT_EQ(Effect().GetZoomX(), zoom);
    EXPECT_FALSE(RunUntil(start, 3100));
}

TEST_F(MapEffectTest, ADeviceLossDropsTheTexturesAndTheEffectRunsOutUndrawn) {
    PaintOldMap();
    const int32_t start = Now();
    ASSERT_TRUE(Effect().Start());
    queue->OnLostDevice();
    Gfx()->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
    EXPECT_TRUE(RunUntil(start, 500));
    EXPECT_EQ(Pixel(100, 384), 0u);
    EXPECT_FALSE(RunUntil(start, 3100));
    PaintOldMap();
    EXPECT_TRUE(Effect().Start()) << "the next start makes the textures again";
}

}  // namespace
}  // namespace quillon::test
