// The scene manager's default light reaches the device as light 0, each time it is set.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene/SceneManager.h"
#include "platform/gfx/Device.h"
#include "tests/engine/sprites/DeviceTestSupport.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;
using DefaultLightTest = DeviceFixture;

TEST_F(DefaultLightTest, LightZeroAndAmbientOnTheDevice) {
    OpenDevice();
    SceneManager scene(1024, 768, device.get());
    EXPECT_FALSE(scene.HasDefaultLight());
    scene.CreateDefaultLight();
    ASSERT_TRUE(scene.HasDefaultLight());

    gfx::IDevice* d = device->GetDevice();
    gfx::Light light;
    ASSERT_EQ(d->GetLight(0, &light), gfx::kOk);
    bool enabled = false;
    d->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(light.type, gfx::LightType::Directional);
    EXPECT_FLOAT_EQ(light.diffuse.r, 0.6f);
    EXPECT_FLOAT_EQ(light.specular.g, 0.8f);
    EXPECT_FLOAT_EQ(light.ambient.b, 0.9f);
    EXPECT_FLOAT_EQ(light.direction.y, 1.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(light.direction.z, -1.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(light.range, 1000.0f);
    uint32_t ambient = 0;
    d->GetRenderState(gfx::RenderState::Ambient, &ambient);
    EXPECT_EQ(ambient, 0xFF595959u);

    // After a reset the device states are back at their defaults; each call sets the light again.
    d->LightEnable(0, false);
    d->SetRenderState(gfx::RenderState::Ambient, 0);
    scene.CreateDefaultLight();
    d->GetRenderState(gfx::RenderState::Ambient, &ambient);
    EXPECT_EQ(ambient, 0xFF595959u);
    d->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
}

TEST(DefaultLightNoDevice, MadeButNothingSet) {
    SceneManager scene(1024, 768, nullptr);
    scene.CreateDefaultLight();  // no device: no crash
    EXPECT_TRUE(scene.HasDefaultLight());
}

}  // namespace
}  // namespace quillon::test
