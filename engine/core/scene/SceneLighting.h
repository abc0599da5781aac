// The lights of the 3D side as the scene manager uses them. The 3D root puts itself here while it
// lives; without one the scene manager sets its light on the device itself.
#pragma once

#include <cstdint>

#include "engine/core/scene/Light.h"

namespace quillon {

class SceneLighting {
public:
    virtual ~SceneLighting() = default;
    // A light of the root's own, kept until the root shuts down.
    virtual Light* CreateLight() = 0;
    // Sets the ambient colour and `light` as light `index` through the 3D render system; false
    // when that has no device.
    virtual bool ApplyLight(const Light& light, uint32_t index, float ambientR, float ambientG, float ambientB) = 0;

    static SceneLighting* Current();

protected:
    static void SetCurrent(SceneLighting* lighting);
};

}  // namespace quillon
