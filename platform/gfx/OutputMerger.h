// The last steps of a pixel: alpha test, depth test and write, blending with the source and
// destination factors and the blend operation, and the colour write mask.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

struct MergerState {
    bool alphaTest = false;
    uint32_t alphaFunc = CmpFunc::Always;
    uint32_t alphaRef = 0;
    bool depthTest = false;
    bool depthWrite = false;
    uint32_t depthFunc = CmpFunc::LessEqual;
    bool blend = false;
    uint32_t srcBlend = Blend::One;
    uint32_t destBlend = Blend::Zero;
    uint32_t blendOp = BlendOp::Add;
    uint32_t writeMask = 0xF;  // ColorWrite bits
    bool targetHasAlpha = true;  // false: alpha reads and stores as 255
};

// Compares with a CmpFunc value (unknown values pass).
bool Compare(uint32_t func, float value, float reference);
bool CompareInt(uint32_t func, uint32_t value, uint32_t reference);

// Blends `src` over `dst` and applies the write mask; answers the value to store.
uint32_t BlendPixel(const MergerState& m, uint32_t src, uint32_t dst);

// True when the state is plain "source alpha / inverse source alpha, add, all channels".
bool IsSourceOver(const MergerState& m);

}  // namespace platform::gfx
