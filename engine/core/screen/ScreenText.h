// One text rendered for the screen locker: its texture and how much of it the text covers.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"

namespace quillon {

struct ScreenText {
    platform::gfx::RefPtr<platform::gfx::ITexture> texture;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    float widthShare = 0.0f;   // text width / texture width
    float heightShare = 0.0f;  // text height / texture height
    int32_t startTime = 0;     // engine ms when first shown
    bool started = false;

    float TextWidth() const { return static_cast<float>(textureWidth) * widthShare; }
    float TextHeight() const { return static_cast<float>(textureHeight) * heightShare; }
    explicit operator bool() const { return static_cast<bool>(texture); }
};

}  // namespace quillon
