// The records of loaded pack blocks (clips, frames, piece placements) and the Picture record
// that QL_GetPicture hands to the clients.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/resources/ResourceKey.h"

struct FIBITMAP;

namespace quillon {

class PackFile;
struct ClipRecord;

struct PiecePlacement {
    uint32_t imageOffset = 0;  // absolute 0-based offset of the piece's record in the .pdp
    uint32_t dataLength = 0;
    int16_t x = 0, y = 0;
    int16_t width = 0, height = 0;
    int16_t layer = 0;
};

struct FrameRecord {
    int32_t pieceCount = 0;
    uint32_t frameCode = 0;
    int16_t left = 0, top = 0;
    int16_t width = 0, height = 0;
    uint32_t headerU32 = 0;     // header offset 16
    int16_t headerValue = 0;    // header offset 10: the frame duration in ms
    uint8_t headerBytes[4] = {};  // header offsets 21, 22, 23, 20
    int16_t headerShorts[4] = {};  // header offsets 36, 38, 40, 42
    std::vector<PiecePlacement> pieces;
    ClipRecord* clip = nullptr;
    const ResourceKey* groupEntryKey = nullptr;  // set by a texture group while it holds the frame
};

struct AnchorPoint {
    int16_t x = 0, y = 0;
    bool present = false;
};

struct ClipRecord {
    PackFile* pieceFile = nullptr;  // the .pdp
    uint32_t frameTableOffset = 0;  // 0-based
    uint32_t frameCount = 0;
    std::vector<FrameRecord> frames;
    AnchorPoint points[3];
    int16_t box[4] = {};
    bool boxPresent = false;
    uint8_t countA = 0, countB = 0;
    uint32_t extra[4] = {};
    uint8_t flag3D = 0;
};

// One piece of a Picture: a 32-bit bitmap with alpha (null when unreadable) and its place.
struct PictureFrame {
    FIBITMAP* bitmap = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
};

// Laid out field by field as the clients read it.
struct Picture {
    int32_t pieceCount = 0;
    int32_t headerValue = 0;
    int32_t firstLayer = 0;
    PictureFrame* frames = nullptr;
};

}  // namespace quillon
