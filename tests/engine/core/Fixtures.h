// Test data: a temporary folder per test and packs/definition files written by the pack writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resources/ResourceKey.h"

namespace quillon::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes the packs and definition files of a description into `dir`; fails the test on errors.
void WriteData(const std::string& dir, const std::string& description);

// The 16-byte reference of an icon (kind 64, group, number).
PictureRef IconRef(uint8_t group, uint32_t number, uint16_t ch = 0);
PictureRef RefBytes(std::vector<uint8_t> bytes);

std::vector<uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace quillon::test
