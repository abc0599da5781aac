// One sprite frame as the render device draws it: a texture rectangle placed at the sprite's
// world position plus the frame's offset, with the sprite's colour and alpha modes.
#pragma once

#include <cstdint>

namespace platform::gfx {
class ITexture;
}

namespace quillon {

struct SpriteFrameDraw {
    platform::gfx::ITexture* texture = nullptr;
    int32_t source[4] = {0, 0, 0, 0};  // left, top, right, bottom
    float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
    uint32_t frameColour = 0xFFFFFFFFu;
    float worldX = 0.0f, worldY = 0.0f, worldZ = 0.0f;  // the world matrix's translation
    int32_t colorMode = 0;
    int32_t alphaMode = 0;
    uint32_t tint = 0;  // ARGB
    float scaleX = 1.0f, scaleY = 1.0f;
};

// The nearer of floor and ceiling; a tie goes downward.
float NearestPixel(float v);

}  // namespace quillon
