// A range of an open file read into memory, for the chunk readers of mesh and skeleton files.
// A range that cannot be read whole leaves the stream empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <utility>
#include <vector>

namespace quillon {

class DataStream {
public:
    DataStream(std::istream& file, uint32_t length, uint32_t offset);
    // A copy of bytes already in memory (an embedded file, a pack piece read whole).
    DataStream(const uint8_t* data, size_t size);
    explicit DataStream(std::vector<uint8_t> bytes) : buffer_(std::move(bytes)) {}

    uint32_t GetLength() const { return static_cast<uint32_t>(buffer_.size()); }
    const uint8_t* Data() const { return buffer_.data(); }
    size_t Tell() const { return cursor_; }
    size_t Remaining() const { return buffer_.size() - cursor_; }
    bool Eof() const { return cursor_ >= buffer_.size(); }
    // Copies `size` bytes and advances; false (nothing copied) when fewer remain.
    bool Read(void* dest, size_t size);
    // Advances by `size` bytes; false when fewer remain (then the cursor stays).
    bool Skip(size_t size);
    bool Seek(size_t position);

private:
    std::vector<uint8_t> buffer_;
    size_t cursor_ = 0;
};

}  // namespace quillon
