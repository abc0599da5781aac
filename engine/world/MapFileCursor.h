// A reading position in an open map file that knows the file's size, so that every count and
// offset taken from the file can be checked against the bytes really there before it is used.
// Values are little-endian.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quillon {

class MapFileCursor {
public:
    explicit MapFileCursor(std::FILE* file);

    int64_t FileSize() const { return size_; }
    // False (the position unchanged) for an offset outside the file.
    bool Seek(int64_t offset);
    // False when fewer than `bytes` remain.
    bool ReadBytes(void* to, int64_t bytes);
    bool ReadU8(uint8_t& v) { return ReadBytes(&v, 1); }
    bool ReadI16(int16_t& v);
    bool ReadI32(int32_t& v);
    int64_t Remaining() const { return size_ > pos_ ? size_ - pos_ : 0; }
    // Whether `count` records of `recordSize` bytes fit in what remains (never for a negative count).
    bool Fits(int64_t count, int64_t recordSize) const { return count >= 0 && count * recordSize <= Remaining(); }

private:
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
};

}  // namespace quillon
