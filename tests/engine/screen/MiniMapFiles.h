// Small JPEG pictures and map files with a mini-map section, for the mini-map tests.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "tests/engine/world/MapFileWriter.h"

namespace quillon::test {

// A w x h JPEG whose top half is `top` and bottom half `bottom` (0xRRGGBB).
std::vector<uint8_t> MakeJpeg(int w, int h, uint32_t top, uint32_t bottom);

constexpr int32_t kKeep = INT32_MIN;

struct MiniMapLayout {
    float scale = 2.0f;
    int16_t width = 16;
    int16_t height = 16;
    std::vector<uint8_t> image;  // stored after the section's 16 bytes
    std::vector<uint8_t> whole;  // stored after the image
    // Replacements for the stored offsets (one-based) and lengths.
    int32_t imageOffset = kKeep;
    int32_t wholeOffset = kKeep;
    int32_t imageLength = kKeep;
    int32_t wholeLength = kKeep;
};

// A 32 x 24 map whose section 3 is the mini-map section of `layout`.
MapContent MapWithMiniMap(const MiniMapLayout& layout);

}  // namespace quillon::test
