// "Act" image packs. Little-endian numbers; stored positions are 1-based (p = byte p - 1).
//   head (offset 0):  16 head bytes, 128-byte GBK name (zero-filled), u32 image count n,
//                     n x (u32 key, u32 position of the entry)
//   entry:            u8 A, u8 B, 35 bytes (zero), A x B frames of 18 bytes:
//                     u32 blob position, u32 blob size, i16 tranX, i16 tranY, u16 width,
//                     u16 height, 2 bytes (zero)
//   blob:             1 byte (zero), u32 colour image size c, u32 alpha image size a,
//                     the colour image file, the 8-bit greyscale alpha image file
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::uiwriter {

struct ActFrameSpec {
    std::vector<uint8_t> colour;  // an image file
    std::vector<uint8_t> alpha;   // an 8-bit greyscale image file, or nothing
    int16_t tranX = 0, tranY = 0;
    uint16_t width = 0, height = 0;
};

struct ActImageSpec {
    uint32_t key = 0;
    uint8_t a = 1, b = 1;               // A x B frames (the frames list is repeated to fill them)
    std::vector<ActFrameSpec> frames;   // at least one unless a or b is 0
};

struct ActPackSpec {
    std::string name;  // UTF-8; written in GBK, at most 128 bytes
    std::vector<ActImageSpec> images;
};

std::vector<uint8_t> WriteActPack(const ActPackSpec& spec);

// A PNG with transparency split into a colour PNG (24-bit) and an 8-bit greyscale PNG of its
// alpha; false when the picture cannot be read.
bool SplitAlpha(const std::vector<uint8_t>& picture, std::vector<uint8_t>* colour, std::vector<uint8_t>* alpha,
                int* width, int* height);

}  // namespace qx::uiwriter
