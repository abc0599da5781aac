// The engine object and the 3D side: the root comes with the first stage (and the scene's default
// light through it), the picture target and the distortion shader with the second, a device
// reset carries the picture target's surfaces over, and the stop takes everything down.
#include <gtest/gtest.h>

#include "engine/core/device/RenderDevice.h"
#include "engine/exports/EngineCore.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/ShaderRegistry.h"
#include "engine/scene3d/Surface.h"
#include "platform/window/Window.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

TEST(EngineRoot, MadeWithTheEngineAndCarriedOverAReset) {
    const win::HWND window = qxtest::HeadlessClientWindow(640, 480);
    ASSERT_NE(window, 0);
    {
        EngineCore engine;
        gfx::IDevice* device = engine.Init(window, 1, 640, 480);
        ASSERT_NE(device, nullptr);
        ASSERT_NE(engine.GetRoot3D(), nullptr);
        EXPECT_EQ(Root3D::Instance(), engine.GetRoot3D());
        EXPECT_EQ(engine.GetRoot3D()->LightCount(), 1u) << "the scene's default light";
        uint32_t ambient = 0;
        device->GetRenderState(gfx::RenderState::Ambient, &ambient);
        EXPECT_EQ(ambient, 0xFF595959u);
        EXPECT_FALSE(engine.GetRoot3D()->GetRenderSystem()->HasPictureTarget());

        engine.EndInit();
        RenderSystem* system = engine.GetRoot3D()->GetRenderSystem();
        ASSERT_TRUE(system->HasPictureTarget());
        EXPECT_EQ(system->GetPictureTargetSurface()->GetWidth(), 512u);
        EXPECT_EQ(engine.GetDistortionShaderId(), 1);
        ASSERT_NE(ShaderRegistry::Instance(), nullptr);
        EXPECT_NE(ShaderRegistry::Instance()->GetPixelShaderHandle(1), 0u);

        // A lost device resets at the frame end: the target's surfaces go before and come back.
        RenderDevice* render = engine.GetRenderDevice();
        device->SetLostState(gfx::DeviceLostState::Lost);
        engine.BeginRender();
        engine.EndRender();
        device->SetLostState(gfx::DeviceLostState::Resettable);
        engine.BeginRender();
        engine.EndRender();
        EXPECT_FALSE(render->IsLost());
        EXPECT_EQ(device->GetLostState(), gfx::DeviceLostState::Ready);
        EXPECT_NE(system->GetPictureTargetSurface()->GetDeviceSurface(), nullptr);
        EXPECT_FALSE(system->GetPictureTargetSurface()->IsLost());
        bool lightOn = false;
        device->GetLightEnable(0, &lightOn);
        EXPECT_TRUE(lightOn);
        EXPECT_EQ(engine.GetRoot3D()->LightCount(), 1u) << "the same light set again, not a new one";

        EXPECT_TRUE(engine.Shutdown());
        EXPECT_EQ(Root3D::Instance(), nullptr);
        EXPECT_EQ(ShaderRegistry::Instance(), nullptr);
        EXPECT_EQ(HardwareBufferManager::Instance(), nullptr);
    }
    win::DestroyWindow(window);
}

}  // namespace
}  // namespace quillon
