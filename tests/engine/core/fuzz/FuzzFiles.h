// Helpers of the engine's fuzz targets: inputs become files (the readers open paths), and small
// valid companions (an index header, a partner pack) are made with the pack writer.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/FuzzWorkName.h"
#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

namespace quillon::fuzz {

// A folder of this process for the input files, removed at exit.
struct TempFolder {
    std::string path;
    TempFolder() {
        // Memory-backed when the system has it: every input is written and read back.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                : std::filesystem::temp_directory_path();
        auto d = base / qx::fuzz::ProcessScratchName("qx_fuzz_");
        std::filesystem::create_directories(d);
        path = d.string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline std::string TempPath(const std::string& name) {
    static const TempFolder folder;
    return folder.path + "/" + name;
}

inline std::string WriteTemp(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = TempPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    return WriteTemp(name, bytes.data(), bytes.size());
}

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An 88-byte index header with one entry slot, as a .vnp (entry 24 bytes) or .pdp (12 bytes).
inline std::vector<uint8_t> IndexHeader(int16_t kind, bool piece, uint32_t bodySize) {
    size_t entry = piece ? 12 : 24;
    std::vector<uint8_t> b(88 + entry, 0);
    b[2] = static_cast<uint8_t>(kind);
    b[3] = static_cast<uint8_t>(static_cast<uint16_t>(kind) >> 8);
    PutU32(b, 4, static_cast<uint32_t>(b.size() + bodySize));
    PutU32(b, 8, 2);
    PutU32(b, 16, 1);
    return b;
}

inline qx::packwriter::PackBytes PackFrom(const std::string& description) {
    qx::packwriter::Description d;
    qx::packwriter::ParseDescription(description, d);
    return qx::packwriter::BuildPack(d.packs.at(0));
}

}  // namespace quillon::fuzz
