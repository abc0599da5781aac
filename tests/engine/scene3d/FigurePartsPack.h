// A kind-16 pack of 3D figure parts for assembly tests: each part is a look and part type with
// its frames (frame code = resource code << 16 | frame) and the extra part ids its mesh names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillon::test {

struct FigurePart {
    uint32_t look = 0;
    uint8_t type = 0;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> frames;
    std::vector<uint32_t> extraParts;
};

// Writes name.vnp and name.pdp in `dir`.
bool WriteFigureParts(const std::vector<FigurePart>& parts, const std::string& dir, const char* name);

}  // namespace quillon::test
