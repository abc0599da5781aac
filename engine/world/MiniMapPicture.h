// Reading the mini-map section of a map file and the JPEG pictures it points to. Every length
// and offset is checked against the file's size before anything is allocated or read.
#pragma once

#include <cstdint>
#include <cstdio>

struct FIBITMAP;

namespace quillon {

struct MiniMapSection {
    float scale = 0.0f;       // world units per mini-map pixel
    int16_t width = 0;        // picture pixels
    int16_t height = 0;
    int32_t imageOffset = 0;  // one-based; 0 for none
    int32_t wholeOffset = 0;  // one-based; 0 for none
};

// The 16-byte section at file offset `offset`; false when the file cannot hold it.
bool ReadMiniMapSection(std::FILE* file, int64_t offset, MiniMapSection& out);

// The picture stored at one-based `offset`: int32 length L, then L bytes of a JPEG file.
// Null when the offset or length do not fit the file or the bytes do not decode.
FIBITMAP* ReadMapJpeg(std::FILE* file, int32_t offset);

}  // namespace quillon
