// The 92-byte header at the start of a map file, decoded field by field (little-endian).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon {

struct MapFileHeader {
    static constexpr std::size_t kSize = 92;

    int16_t width = 0;   // blocks
    int16_t height = 0;  // blocks
    uint32_t reserved0 = 0;
    std::array<char, 16> name{};
    int32_t version = 0;
    uint32_t reserved1 = 0;
    uint8_t mapAlpha = 0;    // alpha of building parts with the map-alpha flag
    uint8_t mapLayer = 0;    // 0 means 100
    uint8_t greyLevel = 0;   // applied when 1..127
    uint8_t cellWidth = 0;   // blocks; 0 means 16
    uint8_t cellHeight = 0;  // blocks; 0 means 12
    std::array<int8_t, 3> ext{};
    std::array<uint8_t, 16> reserved2{};
    uint16_t mapGroup = 0;
    std::array<uint8_t, 34> reserved3{};

    // Decodes kSize bytes.
    static MapFileHeader Parse(const uint8_t* b) {
        MapFileHeader h;
        h.width = static_cast<int16_t>(U16(b + 0));
        h.height = static_cast<int16_t>(U16(b + 2));
        h.reserved0 = U32(b + 4);
        std::memcpy(h.name.data(), b + 8, 16);
        h.version = static_cast<int32_t>(U32(b + 24));
        h.reserved1 = U32(b + 28);
        h.mapAlpha = b[32];
        h.mapLayer = b[33];
        h.greyLevel = b[34];
        h.cellWidth = b[35];
        h.cellHeight = b[36];
        for (int i = 0; i < 3; ++i) h.ext[i] = static_cast<int8_t>(b[37 + i]);
        std::memcpy(h.reserved2.data(), b + 40, 16);
        h.mapGroup = U16(b + 56);
        std::memcpy(h.reserved3.data(), b + 58, 34);
        return h;
    }

    static uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t U32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
};

}  // namespace quillon
