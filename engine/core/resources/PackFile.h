// An open data file of the installation, read at explicit offsets with bounds checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace quillon {

class PackFile {
public:
    PackFile() = default;
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // Opens the file (backslashes become "/"; a name differing only in case is found).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }
    uint64_t Size() const { return size_; }

    // Reads exactly `count` bytes at `offset`; false when they do not all lie in the file.
    bool ReadAt(uint64_t offset, void* out, size_t count);
    bool ReadAt(uint64_t offset, size_t count, std::vector<uint8_t>& out);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    uint64_t size_ = 0;
    std::mutex mutex_;
};

}  // namespace quillon
