/*
 * Lays out one sprite rectangle from its top-left corner, size and texture extent, and records its
 * offset and source size.
 */
#include "engine/core/scene/SpriteQuad.h"

namespace quillon {

void SpriteQuad::Set(float left, float top, float width, float height, float uMax, float vMax) {
    const float right = left + width;
    // y points up: top 10 with height 4 gives bottom 6.
    const float bottom = top - height;
    corners[0] = {left, top, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    corners[1] = {right, top, 0.0f, 0xFFFFFFFFu, uMax, 0.0f};
    corners[2] = {left, bottom, 0.0f, 0xFFFFFFFFu, 0.0f, vMax};
    corners[3] = {right, bottom, 0.0f, 0xFFFFFFFFu, uMax, vMax};
    offsetX = left;
    offsetY = top;
    offsetZ = 0.0f;
    source[0] = 0;
    source[1] = 0;
    source[2] = static_cast<int32_t>(width);
    source[3] = static_cast<int32_t>(height);
}

}  // namespace quillon
