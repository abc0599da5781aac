// The texture-stage combiners: each enabled stage combines its arguments (texture, diffuse,
// current, texture factor, specular, temp; optionally complemented or alpha-replicated) with
// its colour and alpha operations, in 8-bit arithmetic. Processing stops at the first stage
// whose colour operation is "disable"; an unbound texture reads as opaque white.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

struct StageOps {
    uint32_t colorOp = TextureOp::Disable;
    uint32_t colorArg0 = TextureArg::Current;
    uint32_t colorArg1 = TextureArg::Texture;
    uint32_t colorArg2 = TextureArg::Current;
    uint32_t alphaOp = TextureOp::Disable;
    uint32_t alphaArg0 = TextureArg::Current;
    uint32_t alphaArg1 = TextureArg::Texture;
    uint32_t alphaArg2 = TextureArg::Current;
    uint32_t resultArg = TextureArg::Current;
};

struct CombinerInputs {
    uint32_t diffuse = 0xFFFFFFFFu;
    uint32_t specular = 0;
    uint32_t tfactor = 0xFFFFFFFFu;
    const uint32_t* texture = nullptr;  // one sampled texel per stage
};

// True when `op` is an operation this device implements.
bool IsSupportedTextureOp(uint32_t op);

// Number of stages that take part (stages before the first disabled colour operation).
uint32_t ActiveStageCount(const StageOps* stages, uint32_t count);

// Runs the first `active` stages and answers the resulting ARGB colour.
uint32_t CombineStages(const StageOps* stages, uint32_t active, const CombinerInputs& in);

// One operation on packed colours (exposed for tests and the fast path).
uint32_t ApplyColorOp(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t diffuse, uint32_t texture,
                      uint32_t tfactor, uint32_t current);
uint32_t ApplyAlphaOp(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t diffuseA, uint32_t textureA,
                      uint32_t tfactorA, uint32_t currentA);

}  // namespace platform::gfx
