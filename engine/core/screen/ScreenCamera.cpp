/*
 * Holds no state: both functions look the singletons up again on each call and zero their outputs
 * first, so they still answer before a scene or device exists.
 */
#include "engine/core/screen/ScreenCamera.h"

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"

namespace quillon {

void MainCameraPosition(float& x, float& y) {
    x = y = 0.0f;
    if (SceneManager* scene = SceneManager::Instance()) {
        if (Camera* camera = scene->GetCamera()) {
            const Vector3& p = camera->GetPosition();
            x = p.x;
            y = p.y;
            // Leaves before the fallback below, which would otherwise overwrite the camera's
            // position with the view centre.
            return;
        }
    }
    if (RenderDevice* device = RenderDevice::Instance()) {
        const Vector3& c = device->GetViewCentre();
        x = c.x;
        y = c.y;
    }
}

void ScreenDeviceSize(float& width, float& height) {
    width = height = 0.0f;
    if (RenderDevice* device = RenderDevice::Instance()) device->GetDeviceSize(width, height);
}

}  // namespace quillon
