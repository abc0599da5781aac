// The scene manager's default light: made once through the 3D side's lights, and set as light 0
// with the ambient light through its render system each time (at start and after a device reset).
// Without a 3D root (scene tests) the same values go straight to the device.
#include <cmath>

#include "engine/core/device/DeviceLights.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/SceneLighting.h"
#include "engine/core/scene/SceneManager.h"
#include "platform/gfx/Device.h"

namespace quillon {

void SceneManager::CreateDefaultLight() {
    SceneLighting* lighting = SceneLighting::Current();
    if (!defaultLightMade_) {
        Light made;
        Light& light = lighting ? *lighting->CreateLight() : made;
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
    if (lighting && lighting->ApplyLight(defaultLight_, 0, 0.35f, 0.35f, 0.35f)) return;
    platform::gfx::IDevice* device = device_ ? device_->GetDevice() : nullptr;
    if (!device) return;
    SetDeviceAmbientLight(device, 0.35f, 0.35f, 0.35f);
    SetDeviceLight(device, &defaultLight_, 0);
}

}  // namespace quillon
