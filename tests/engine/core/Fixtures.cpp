/*
 * Provides the files and picture references the engine tests work on. WriteData parses a text
 * description and writes the resulting files into a folder, usually one owned by a TempDir, which
 * deletes it again when the test ends.
 */
#include "tests/engine/core/Fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

namespace quillon::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // Process id plus counter keeps folders apart, both between parallel test runs and within one.
    auto p = std::filesystem::temp_directory_path() /
             ("qx_engine_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    path_ = p.string();
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteData(const std::string& dir, const std::string& description) {
    qx::packwriter::Description d;
    std::string error;
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(qx::packwriter::ParseDescription(description, d, &error)) << error;
    ASSERT_TRUE(qx::packwriter::WriteDescription(d, dir, &error)) << error;
}

PictureRef IconRef(uint8_t group, uint32_t number, uint16_t ch) {
    PictureRef r;
    r.bytes[0] = 64;
    r.bytes[1] = group;
    // Highest byte first: 0x01020304 fills bytes 2 to 5 with 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i) r.bytes[2 + i] = static_cast<uint8_t>(number >> (8 * (3 - i)));
    r.bytes[8] = static_cast<uint8_t>(ch >> 8);
    r.bytes[9] = static_cast<uint8_t>(ch);
    return r;
}

PictureRef RefBytes(std::vector<uint8_t> bytes) {
    PictureRef r;
    for (size_t i = 0; i < bytes.size() && i < 16; ++i) r.bytes[i] = bytes[i];
    return r;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillon::test
