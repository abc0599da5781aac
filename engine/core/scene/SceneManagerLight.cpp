// The scene manager's default light: made once through the 3D root, and set as light 0 with the
// ambient light through the render system each time (at start and after a device reset). Without
// a 3D root (scene tests) the same values go straight to the device.
#include <cmath>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Root3D.h"
#include "platform/gfx/Device.h"

namespace quillon {

void SceneManager::CreateDefaultLight() {
    namespace gfx = platform::gfx;
    Root3D* root = Root3D::Instance();
    if (!defaultLightMade_) {
        Light made;
        Light& light = root ? *root->CreateLight() : made;
        light.type = Light::DIRECTIONAL;
        light.diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
        light.specular = {0.8f, 0.8f, 0.8f, 1.0f};
        light.ambient = {0.9f, 0.9f, 0.9f, 1.0f};
        light.direction = Vector3(0.0f, 1.0f, -1.0f).NormalisedCopy();
        light.position = {0.0f, 10.0f, 0.0f};
        light.range = 1000.0f;
        defaultLight_ = light;  // a copy: the root's lights go at its shutdown
        defaultLightMade_ = true;
    }
    RenderSystem* system = root ? root->GetRenderSystem() : nullptr;
    if (system && system->GetDevice()) {
        system->SetAmbientLight(0.35f, 0.35f, 0.35f);
        system->SetLight(&defaultLight_, 0);
        return;
    }
    gfx::IDevice* device = device_ ? device_->GetDevice() : nullptr;
    if (!device) return;
    RenderSystem::SetAmbientLightOn(device, 0.35f, 0.35f, 0.35f);
    RenderSystem::SetLightOn(device, &defaultLight_, 0);
}

}  // namespace quillon
