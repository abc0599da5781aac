// The definition-file fuzz targets: the input is one file of the given ending, registered with
// the loader and then looked into as the engine does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillon::fuzz {

// Registers `data` as a file ending in `ending` and runs every lookup of that file type.
void RunDefinitionFile(const std::string& ending, const uint8_t* data, size_t size);

}  // namespace quillon::fuzz
