/*
 * Turns a mode number into one texture stage's operation and arguments, and writes each state
 * through a helper that reads the device first. The colour and alpha sides share the device's
 * single texture factor: colour owns the low 24 bits and alpha the top 8, so either can be applied
 * first. The factor is not per stage, so a new tint also shows in other stages that read it.
 */
#include "engine/core/device/TextureStageModes.h"

#include "platform/gfx/Device.h"

namespace quillon {

namespace gfx = platform::gfx;
using gfx::TextureArg;
using gfx::TextureOp;
using TSS = gfx::TextureStageState;

void SetStageState(gfx::IDevice& device, uint32_t stage, uint32_t state, uint32_t value) {
    uint32_t current = 0;
    const auto s = static_cast<TSS>(state);
    // A failed read falls through to the write, so the state is skipped only when the device has
    // confirmed the value.
    if (gfx::Succeeded(device.GetTextureStageState(stage, s, &current)) && current == value) return;
    device.SetTextureStageState(stage, s, value);
}

void SetRenderStateIfDiffers(gfx::IDevice& device, uint32_t state, uint32_t value) {
    uint32_t current = 0;
    const auto s = static_cast<gfx::RenderState>(state);
    if (gfx::Succeeded(device.GetRenderState(s, &current)) && current == value) return;
    device.SetRenderState(s, value);
}

namespace {

// Merges bits into the factor: with 0x80112233 held, mask 0x00FFFFFF and bits 0x00FF0000 give
// 0x80FF0000.
void SetFactorBits(gfx::IDevice& device, uint32_t mask, uint32_t bits) {
    uint32_t factor = 0;
    device.GetRenderState(gfx::RenderState::TextureFactor, &factor);
    SetRenderStateIfDiffers(device, static_cast<uint32_t>(gfx::RenderState::TextureFactor),
                            (factor & ~mask) | (bits & mask));
}

void SetOp(gfx::IDevice& device, uint32_t stage, TSS op, TSS arg1, TSS arg2, uint32_t opValue, uint32_t a1,
           int64_t a2) {
    SetStageState(device, stage, static_cast<uint32_t>(op), opValue);
    SetStageState(device, stage, static_cast<uint32_t>(arg1), a1);
    // A negative a2 means the operation takes one argument; the stage's second argument then keeps
    // its old value, which SelectArg1 ignores.
    if (a2 >= 0) SetStageState(device, stage, static_cast<uint32_t>(arg2), static_cast<uint32_t>(a2));
}

}  // namespace

void ApplyColorMode(gfx::IDevice& device, int32_t mode, uint32_t stage, uint32_t rgb) {
    uint32_t op = TextureOp::SelectArg1, a1 = TextureArg::Texture;
    int64_t a2 = -1;
    bool tint = false;
    switch (mode) {
        case 1: a1 = TextureArg::Diffuse; break;
        case 2: op = TextureOp::Modulate, a2 = TextureArg::Diffuse; break;
        case 3: op = TextureOp::Modulate, a2 = TextureArg::TFactor, tint = true; break;
        case 4: op = TextureOp::Add, a2 = TextureArg::TFactor, tint = true; break;
        case 5: a1 = TextureArg::TFactor, tint = true; break;
        // Subtract takes the second argument from the first, so the texture has to stay in a1.
        case 6: op = TextureOp::Subtract, a2 = TextureArg::TFactor, tint = true; break;
        default: break;
    }
    SetOp(device, stage, TSS::ColorOp, TSS::ColorArg1, TSS::ColorArg2, op, a1, a2);
    if (tint) SetFactorBits(device, 0x00FFFFFFu, rgb);
}

void ApplyAlphaMode(gfx::IDevice& device, int32_t mode, uint32_t stage, uint8_t alpha) {
    uint32_t op = TextureOp::SelectArg1, a1 = TextureArg::Texture;
    int64_t a2 = -1;
    switch (mode) {
        case 0: break;
        case 1: a1 = TextureArg::Diffuse; break;
        case 2: op = TextureOp::Modulate, a2 = TextureArg::Diffuse; break;
        case 3: op = TextureOp::Modulate, a2 = TextureArg::TFactor; break;
        case 4: op = TextureOp::Add, a2 = TextureArg::TFactor; break;
        case 6: op = TextureOp::Subtract, a2 = TextureArg::TFactor; break;
        default:
            // Mode 5 and unknown modes set the colour side as colour mode 0.
            SetOp(device, stage, TSS::ColorOp, TSS::ColorArg1, TSS::ColorArg2, TextureOp::SelectArg1,
                  TextureArg::Texture, -1);
            // Leaves before the factor write too, so the alpha passed in is dropped.
            return;
    }
    SetOp(device, stage, TSS::AlphaOp, TSS::AlphaArg1, TSS::AlphaArg2, op, a1, a2);
    // Widened before the shift, since a uint8_t promotes to signed int and 0x80 or more would
    // reach its sign bit; 0x80 becomes 0x80000000.
    if (mode == 3 || mode == 4 || mode == 6) SetFactorBits(device, 0xFF000000u, static_cast<uint32_t>(alpha) << 24);
}

}  // namespace quillon
