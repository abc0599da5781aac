/*
 * Copies a byte range into a buffer of its own and hands it out through a cursor that stays
 * between 0 and the buffer's size, so the subtraction in Remaining cannot wrap.
 */
#include "engine/scene3d/DataStream.h"

#include <cstring>
#include <new>

namespace quillon {

DataStream::DataStream(std::istream& file, uint32_t length, uint32_t offset) {
    // A leftover end-of-file or failure state would make the seek fail.
    file.clear();
    file.seekg(offset, std::ios::beg);
    if (!file) return;
    try {
        buffer_.resize(length);
    } catch (const std::bad_alloc&) {
        buffer_.clear();
        return;
    }
    file.read(reinterpret_cast<char*>(buffer_.data()), length);
    if (static_cast<uint32_t>(file.gcount()) != length) buffer_.clear();
}

DataStream::DataStream(const uint8_t* data, size_t size) {
    if (data && size) buffer_.assign(data, data + size);
}

bool DataStream::Read(void* dest, size_t size) {
    // Comparing with the rest, instead of adding to the cursor, cannot overflow for a huge size.
    if (size > Remaining()) return false;
    if (size) std::memcpy(dest, buffer_.data() + cursor_, size);
    cursor_ += size;
    return true;
}

bool DataStream::Skip(size_t size) {
    if (size > Remaining()) return false;
    cursor_ += size;
    return true;
}

bool DataStream::Seek(size_t position) {
    // A position equal to the size is allowed and means the end.
    if (position > buffer_.size()) return false;
    cursor_ = position;
    return true;
}

}  // namespace quillon
