/*
 * Measures the file once on construction and then counts its own position along with the stream's,
 * so nothing else may move the stream while a cursor is in use.
 */
#include "engine/world/MapFileCursor.h"

#include "engine/world/MapFileHeader.h"

namespace quillon {

MapFileCursor::MapFileCursor(std::FILE* file) : file_(file) {
    if (!file_) return;
    const long here = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        // A size that cannot be told counts as 0, and then every read of one byte or more fails.
        size_ = end > 0 ? end : 0;
    }
    std::fseek(file_, here < 0 ? 0 : here, SEEK_SET);
    pos_ = here < 0 ? 0 : here;
}

bool MapFileCursor::Seek(int64_t offset) {
    if (!file_ || offset < 0 || offset > size_) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    pos_ = offset;
    return true;
}

bool MapFileCursor::ReadBytes(void* to, int64_t bytes) {
    if (bytes < 0 || bytes > Remaining()) return false;
    if (bytes == 0) return true;
    const size_t got = std::fread(to, 1, static_cast<size_t>(bytes), file_);
    // A short read still moves the position by what arrived, to stay in step with the stream.
    pos_ += static_cast<int64_t>(got);
    return static_cast<int64_t>(got) == bytes;
}

bool MapFileCursor::ReadI16(int16_t& v) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    v = static_cast<int16_t>(MapFileHeader::U16(b));
    return true;
}

bool MapFileCursor::ReadI32(int32_t& v) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    v = static_cast<int32_t>(MapFileHeader::U32(b));
    return true;
}

}  // namespace quillon
