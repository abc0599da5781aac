// Reads the content sections of an open map file: the ground picture and building clip
// references, the cell grid and the background records. Every count is checked against the
// bytes left in the file, so a damaged count is refused instead of allocating for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/resources/ResourceKey.h"
#include "engine/world/MapRecords.h"

namespace quillon {

class MapSectionReader {
public:
    static constexpr int32_t kRefSize = 16;

    explicit MapSectionReader(std::FILE* file);

    int64_t FileSize() const { return size_; }

    // int32 count, then count 16-byte references. A negative count, or one the file cannot
    // hold, gives no references (false).
    bool ReadRefs(int32_t offset, std::vector<PictureRef>& out);
    // int16 rows, int16 columns, then rows x columns cells. No cells (both 0) when the product
    // is 0 or less or the file cannot hold that many cells. A cell whose records run past the
    // end of the file ends the reading: it and the cells after it stay empty.
    bool ReadCells(int32_t offset, int16_t& rows, int16_t& columns, std::vector<MapCell>& cells);
    // int16 count, then count 28-byte records.
    bool ReadBackgrounds(int32_t offset, std::vector<MapBackgroundRecord>& out);

private:
    bool Seek(int64_t offset);
    bool Read(void* to, int64_t bytes);
    bool ReadI16(int16_t& v);
    bool ReadI32(int32_t& v);
    int64_t Remaining() const { return size_ > pos_ ? size_ - pos_ : 0; }
    bool Fits(int64_t count, int64_t recordSize) const { return count >= 0 && count * recordSize <= Remaining(); }
    bool ReadCell(MapCell& cell);

    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
};

}  // namespace quillon
