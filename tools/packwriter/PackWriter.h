// Lays packs and definition files out in bytes, as the engine reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/packwriter/PackSpec.h"

namespace qx::packwriter {

struct PackBytes {
    std::vector<uint8_t> vnp;
    std::vector<uint8_t> pdp;
};

PackBytes BuildPack(const PackSpec& spec);
std::vector<uint8_t> BuildDefinition(const DefinitionSpec& spec);

// Writes name.vnp/name.pdp (packs) and each definition file's path, under `dir`.
bool WriteDescription(const Description& d, const std::string& dir, std::string* error = nullptr);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qx::packwriter
