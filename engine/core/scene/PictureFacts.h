// What a sprite takes from a pack frame before its picture is loaded: the box of its pieces
// in world units, the first piece's layer, the piece count (the animation's frames) and the
// animation's length.
#pragma once

#include <cstdint>

#include "engine/core/scene/BoundingBox.h"

namespace quillon {

struct FrameRecord;

struct PictureFacts {
    BoundingBox box;          // null for a frame without pieces
    int32_t firstLayer = 0;
    int32_t pieceCount = 0;
    uint32_t totalDuration = 0;  // pieces x the frame's duration, 1000 when that is 0
};

// Piece boxes span x to x + width and -(y + height) to -y, times the units per pixel, z -0.5 to 0.5.
PictureFacts FactsOfFrame(const FrameRecord& frame);

}  // namespace quillon
