// One key of a node track: time, translation, scale and rotation.
#pragma once

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

struct KeyFrame {
    float time = 0.0f;
    Vector3 translation = Vector3::ZERO;
    Vector3 scale = Vector3::UNIT_SCALE;
    Quaternion rotation = Quaternion::IDENTITY;
};

}  // namespace quillon
