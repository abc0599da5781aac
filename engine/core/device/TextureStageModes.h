// The render device's colour and alpha modes: each mode is a setting of one texture stage's
// operation and arguments, with the texture factor carrying the tint. States are written only
// when the device does not already hold the value.
//
// Colour modes: 0 texture, 1 diffuse, 2 texture x diffuse, 3 texture x tint, 4 texture + tint,
// 5 tint, 6 texture - tint; others as 0. Modes 3 to 6 put the tint's red, green and blue in the
// texture factor and keep its alpha.
// Alpha modes: 0 texture, 1 diffuse, 2 texture x diffuse, 3 texture x alpha, 4 texture + alpha,
// 6 texture - alpha (3, 4 and 6 put the alpha in the texture factor); 5 and others set the
// stage's colour operation as colour mode 0 and leave the alpha states alone.
#pragma once

#include <cstdint>

namespace platform::gfx {
class IDevice;
}

namespace quillon {

// `rgb` is the tint as 0x00RRGGBB.
void ApplyColorMode(platform::gfx::IDevice& device, int32_t mode, uint32_t stage, uint32_t rgb);
void ApplyAlphaMode(platform::gfx::IDevice& device, int32_t mode, uint32_t stage, uint8_t alpha);
// Stage state written only when it differs.
void SetStageState(platform::gfx::IDevice& device, uint32_t stage, uint32_t state, uint32_t value);
// Render state written only when it differs.
void SetRenderStateIfDiffers(platform::gfx::IDevice& device, uint32_t state, uint32_t value);

}  // namespace quillon
