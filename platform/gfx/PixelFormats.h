// Conversion between the colour formats a surface may hold and 32-bit A8R8G8B8.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

// True for the colour formats surfaces and textures of this device can hold.
bool IsSupportedColorFormat(Format format);
// True for the depth formats (stored as one float per pixel).
bool IsDepthFormat(Format format);
// True when the format carries an alpha channel (otherwise alpha reads as 255).
bool FormatHasAlpha(Format format);

// Converts `count` pixels of `format` at `src` to A8R8G8B8.
void ConvertRowToArgb(Format format, const uint8_t* src, uint32_t* dst, uint32_t count);
// Converts `count` A8R8G8B8 pixels to `format` (rounding each channel to nearest).
void ConvertRowFromArgb(Format format, const uint32_t* src, uint8_t* dst, uint32_t count);

}  // namespace platform::gfx
