// Writes small map files for tests: the 92-byte header, the twelve section offsets and the
// walk flags, with switches for broken files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillon::test {

struct MapContent {
    int16_t width = 32;
    int16_t height = 24;
    std::string name = "Town";
    int32_t version = 1;
    uint8_t layer = 0;
    uint8_t cellWidth = 0;
    uint8_t cellHeight = 0;
    uint16_t group = 0;
    std::array<int32_t, 12> sections{};
    // Walk flags written after the header (all 0 when empty and `fullFlags`).
    std::vector<uint8_t> flags;
    bool fullFlags = true;
    // Cut the file to this many bytes (0 keeps it whole).
    size_t truncateTo = 0;
};

// Writes the map to `path`, making its folders.
void WriteMapFile(const std::filesystem::path& path, const MapContent& content);

}  // namespace quillon::test
