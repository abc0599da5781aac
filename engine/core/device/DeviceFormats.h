// Pixel-format facts the render device decides by: bits per pixel of a format and the
// depth-stencil format that goes with a display format.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/GfxTypes.h"

namespace quillon {

// 24, 32, 16 or 8 for the colour formats the engine knows; 0 for any other.
int32_t FormatBits(platform::gfx::Format format);

struct DepthFormatChecks {
    // The format can be a depth-stencil surface on this adapter.
    std::function<bool(platform::gfx::Format)> isValid;
    // The format matches the display format as its depth-stencil.
    std::function<bool(platform::gfx::Format)> matchesDisplay;
};

// D16 below 17 bits per pixel; else D24S8 when it is valid and matches, D24X8 when it is only
// valid; without D24S8, D32 when valid, else D16.
platform::gfx::Format ChooseDepthFormat(platform::gfx::Format display, const DepthFormatChecks& checks);

// The checks of the gfx adapter for `display`.
DepthFormatChecks AdapterDepthChecks(platform::gfx::Format display);

}  // namespace quillon
