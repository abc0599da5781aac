// The dimming layer behind the big player figure: a black gradient from 184/255 at the top to
// clear at the bottom, with an additive glow in the middle.
#include <cstdlib>

#include "engine/core/screen/ScreenQuad.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

using ScreenQuadTest = ScreenFixture;

int Grey(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

TEST_F(ScreenQuadTest, DimsFromTheTopAndGlowsInTheCentre) {
    ScreenQuad* quad = queue->GetScreenQuad();
    ASSERT_TRUE(quad->IsCreated());
    ASSERT_TRUE(quad->IsValid());
    Gfx()->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFFFFFFu, 1.0f, 0);
    ASSERT_TRUE(device->BeginScene());
    quad->Render();
    device->EndScene();
    EXPECT_NEAR(Grey(Pixel(10, 0)), 255 - 184, 2);
    EXPECT_NEAR(Grey(Pixel(10, 767)), 255, 2);
    EXPECT_NEAR(Grey(Pixel(10, 384)), 255 - 92, 2);
    EXPECT_NEAR(Grey(Pixel(512, 384)), 255 - 92 + 0x1E, 3) << "the glow adds at the centre";
    EXPECT_NEAR(Grey(Pixel(512 - 250, 384)), 255 - 92, 3) << "and fades to nothing at the rim";
    EXPECT_EQ(Pixel(512, 384) >> 16, Pixel(512, 384) & 0xFF) << "grey throughout";
}

}  // namespace
}  // namespace quillon::test
