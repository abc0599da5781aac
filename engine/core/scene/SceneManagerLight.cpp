// The scene manager's default light. The 3D side's render system will own lights later; until
// then the light goes straight to the device as light 0.
#include <cmath>

#include "engine/core/RenderDevice.h"
#include "engine/core/scene/SceneManager.h"
#include "platform/gfx/Device.h"

namespace quillon {

void SceneManager::CreateDefaultLight() {
    namespace gfx = platform::gfx;
    if (!defaultLightMade_) {
        gfx::Light light;
        light.type = gfx::LightType::Directional;
        light.diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
        light.specular = {0.8f, 0.8f, 0.8f, 1.0f};
        light.ambient = {0.9f, 0.9f, 0.9f, 1.0f};
        const float n = 1.0f / std::sqrt(2.0f);
        light.direction = {0.0f, n, -n};
        light.position = {0.0f, 10.0f, 0.0f};
        light.range = 1000.0f;
        defaultLight_ = light;
        defaultLightMade_ = true;
    }
    gfx::IDevice* device = device_ ? device_->GetDevice() : nullptr;
    if (!device) return;
    // Ambient (0.35, 0.35, 0.35) as a device colour: 0.35 * 255 = 89.25 -> 89.
    device->SetRenderState(gfx::RenderState::Ambient, 0xFF595959u);
    device->SetLight(0, &defaultLight_);
    device->LightEnable(0, true);
}

}  // namespace quillon
