/*
 * Builds a map file in memory and writes it in one go: a zeroed header of 140 bytes, filled at
 * fixed offsets with the low byte first, then the walk flags. Header bytes that are not set stay
 * 0. The cut to truncateTo comes last, so that it can end the file inside the header.
 */
#include "tests/engine/world/MapFileWriter.h"

#include <fstream>

namespace quillon::test {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void WriteMapFile(const std::filesystem::path& path, const MapContent& s) {
    std::vector<uint8_t> b(140, 0);
    Put16(b, 0, static_cast<uint16_t>(s.width));
    Put16(b, 2, static_cast<uint16_t>(s.height));
    for (size_t i = 0; i < s.name.size() && i < 16; ++i) b[8 + i] = static_cast<uint8_t>(s.name[i]);
    Put32(b, 24, static_cast<uint32_t>(s.version));
    b[33] = s.layer;
    b[35] = s.cellWidth;
    b[36] = s.cellHeight;
    Put16(b, 56, s.group);
    for (int i = 0; i < 12; ++i) Put32(b, 92 + 4 * i, static_cast<uint32_t>(s.sections[i]));
    if (!s.flags.empty()) {
        b.insert(b.end(), s.flags.begin(), s.flags.end());
    } else if (s.fullFlags && s.width > 0 && s.height > 0) {
        // One zero byte per block; flags given by the caller go in as they are, even when too few.
        b.resize(b.size() + static_cast<size_t>(s.width) * s.height, 0);
    }
    if (s.truncateTo) b.resize(s.truncateTo);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace quillon::test
