// Lights on the device: one light (null switches the index off) and the ambient colour.
#pragma once

#include <cstdint>

#include "engine/core/scene/Light.h"
#include "platform/gfx/Device.h"

namespace quillon {

void SetDeviceLight(platform::gfx::IDevice* device, const Light* light, uint32_t index);
void SetDeviceAmbientLight(platform::gfx::IDevice* device, float r, float g, float b);

}  // namespace quillon
