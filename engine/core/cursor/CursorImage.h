// One loaded engine cursor: its animation frames as 32 x 32 textures (drawn cursor) and, on a
// device with a colour hardware cursor, as 32 x 32 image surfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resources/ResourceKey.h"
#include "platform/gfx/Device.h"

namespace quillon {

// The frames of a cursor picture as the picture source hands them over: hotspot, frame
// duration (ms, 0 = 100) and each frame's ARGB pixels, rows top-down.
struct CursorPicture {
    struct Frame {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint32_t> pixels;  // width x height; empty = a frame that cannot be decoded
    };
    int16_t hotspotX = 0;
    int16_t hotspotY = 0;
    uint32_t frameDuration = 0;
    std::vector<Frame> frames;
};

struct CursorImage {
    static constexpr uint32_t kSize = 32;

    std::string name;
    ResourceKey key{};
    int16_t hotspotX = 0;
    int16_t hotspotY = 0;
    bool hasSurfaces = false;
    bool hasTextures = false;
    std::vector<platform::gfx::RefPtr<platform::gfx::ITexture>> textures;
    std::vector<platform::gfx::RefPtr<platform::gfx::ISurface>> surfaces;
    uint32_t frameDuration = 100;
    uint32_t currentFrame = 0;
    int32_t startTime = 0;
    uint32_t frameCount = 0;
};

}  // namespace quillon
