// Shared types of the toolkit: the pre-transformed vertex of its quads, the image record of
// resources and control pieces, and the answer of every control's hit test.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"

namespace toolkit {

// x, y, z, rhw, diffuse, specular, u, v: 32 bytes, vertex format 0x1C4.
struct TLVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(TLVertex) == 32);
constexpr uint32_t kTLVertexFVF = 0x1C4;

using TextureRef = platform::gfx::RefPtr<platform::gfx::ITexture>;

struct TextureInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t ColorKey = 0;
    uint32_t Format = 0;
    TextureRef Texture;
    TLVertex Quad[4];
    int32_t tranX = 0;
    int32_t tranY = 0;
};

// What MouseIn answers.
enum UI_HitCode : int16_t {
    kHitOutside = 0,
    kHitHover = 1,
    kHitDown = 2,
    kHitClick = 3,
    kHitDoubleClick = 4,
    // A click inside a control but outside its active part: the list box's scroll-bar strip,
    // the picture's effect overlay outside the picture.
    kHitOther = 99,
};

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

}  // namespace toolkit
