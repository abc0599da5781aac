// Every state a device holds between calls, with the defaults a new or reset device starts with.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

constexpr uint32_t kMaxLights = 8;
constexpr uint32_t kMaxWorldMatrices = 256;
constexpr uint32_t kMaxBlendMatrices = 4;

struct LightSlot {
    Light light;
    bool set = false;
    bool enabled = false;
};

struct DeviceState {
    std::array<uint32_t, kMaxRenderState> renderStates{};
    std::array<std::array<uint32_t, kMaxTextureStageState>, kMaxTextureStages> stageStates{};
    Matrix view = Matrix::Identity();
    Matrix projection = Matrix::Identity();
    std::array<Matrix, kMaxTextureStages> textureMatrices{};
    std::array<Matrix, kMaxWorldMatrices> world{};
    Material material;
    std::array<LightSlot, kMaxLights> lights{};
    Viewport viewport;
    uint32_t fvf = 0;

    uint32_t rs(RenderState s) const { return renderStates[uint32_t(s)]; }
    uint32_t tss(uint32_t stage, TextureStageState s) const { return stageStates[stage][uint32_t(s)]; }

    // Defaults of a new device; `depthBuffer` tells whether depth testing starts on.
    void SetDefaults(bool depthBuffer, uint32_t width, uint32_t height);
};

}  // namespace platform::gfx
