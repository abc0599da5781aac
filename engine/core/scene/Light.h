// One light source of the scene, made by the 3D root and handed to the device.
#pragma once

#include <cstdint>

#include "engine/core/scene/Vector3.h"
#include "engine/core/scene/Colour4.h"

namespace quillon {

struct Light {
    enum Type : int32_t { POINT = 0, DIRECTIONAL = 1, SPOT = 2 };
    int32_t type = POINT;
    Vector3 position = Vector3::ZERO;
    Colour4 diffuse, specular, ambient;
    Vector3 direction{0.0f, 0.0f, 1.0f};
    float innerAngle = 40.0f * 3.14159265358979f / 180.0f;  // kept, not sent to the device
    float outerAngle = 30.0f * 3.14159265358979f / 180.0f;  // kept, not sent to the device
    float falloff = 1.0f;                                    // kept, not sent to the device
    float range = 100000.0f;
    float attenuationConstant = 1.0f;
    float attenuationLinear = 0.0f;
    float attenuationQuadratic = 0.0f;
    int32_t id = 0;
};

}  // namespace quillon
