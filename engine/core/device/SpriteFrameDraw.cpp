/*
 * Rounds float coordinates to whole numbers.
 */
#include "engine/core/device/SpriteFrameDraw.h"

#include <cmath>

namespace quillon {

float NearestPixel(float v) {
    const float f = std::floor(v);
    const float c = std::ceil(v);
    // 2.5 gives 2 and -2.5 gives -3.
    return (v - f <= c - v) ? f : c;
}

}  // namespace quillon
