// One drawable rectangle of a sprite: one piece of a picture, in picture pixels with y upward.
#pragma once

#include <cstdint>

namespace platform::gfx {
class ITexture;
}

namespace quillon {

struct SpriteCorner {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};

struct SpriteQuad {
    // Top-left, top-right, bottom-left, bottom-right.
    SpriteCorner corners[4];
    platform::gfx::ITexture* texture = nullptr;
    // The quad's left, its top and 0.
    float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
    // 0, 0, width, height.
    int32_t source[4] = {0, 0, 0, 0};

    // Corners (left, top) to (left + width, top - height), texture coordinates 0 to (uMax, vMax).
    void Set(float left, float top, float width, float height, float uMax, float vMax);
};

}  // namespace quillon
