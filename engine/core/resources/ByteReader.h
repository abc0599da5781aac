// Little-endian reads from a byte range with bounds checks; every read of outside data
// goes through it so that a short record fails instead of reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

    uint8_t U8(size_t o) const { return Has(o, 1) ? data_[o] : 0; }
    uint16_t U16(size_t o) const { return Has(o, 2) ? uint16_t(data_[o] | data_[o + 1] << 8) : 0; }
    int16_t I16(size_t o) const { return static_cast<int16_t>(U16(o)); }
    uint32_t U32(size_t o) const {
        if (!Has(o, 4)) return 0;
        return uint32_t(data_[o]) | uint32_t(data_[o + 1]) << 8 | uint32_t(data_[o + 2]) << 16 |
               uint32_t(data_[o + 3]) << 24;
    }
    int32_t I32(size_t o) const { return static_cast<int32_t>(U32(o)); }
    float F32(size_t o) const {
        uint32_t v = U32(o);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace quillon
