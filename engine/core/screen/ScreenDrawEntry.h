// One thing a screen element draws in a frame: a primitive from user memory (kind 0) or a
// sprite-object draw of a texture rectangle (kind 1). Textures are owned by the element.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"

namespace quillon {

struct ScreenDrawEntry {
    enum Kind : int32_t { PRIMITIVE = 0, SPRITE = 1 };

    int32_t kind = PRIMITIVE;
    platform::gfx::ITexture* texture = nullptr;  // null: drawn untextured

    // Kind 0.
    const void* vertices = nullptr;
    int32_t primitiveCount = 0;
    int32_t stride = 0;

    // Kind 1.
    float translationX = 0.0f, translationY = 0.0f;
    platform::gfx::Rect source{};
    float centreX = 0.0f, centreY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;
};

}  // namespace quillon
