// How one texture stage combines colour (type 0) or alpha (type 1). Operations and sources are
// the engine's codes (see RenderCodes.h): sources 1 current, 2 texture, 3 diffuse, 4 specular,
// 5 manual (the texture factor).
#pragma once

#include <cstdint>

#include "engine/core/scene/Colour4.h"

namespace quillon {

struct LayerBlendMode {
    int32_t blendType = 0;
    int32_t operation = 3;
    int32_t source1 = 2;
    int32_t source2 = 3;
    Colour4 colourArg1;
    Colour4 colourArg2;
    float alphaArg1 = 0.0f;
    float alphaArg2 = 0.0f;
    float factor = 0.0f;
};

}  // namespace quillon
