// Reads the content sections of an open map file: the ground picture and building clip
// references, the cell grid and the background records. Every count is checked against the
// bytes left in the file, so a damaged count is refused instead of allocating for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/resources/ResourceKey.h"
#include "engine/world/MapFileCursor.h"
#include "engine/world/MapRecords.h"

namespace quillon {

class MapSectionReader : private MapFileCursor {
public:
    static constexpr int32_t kRefSize = 16;

    explicit MapSectionReader(std::FILE* file) : MapFileCursor(file) {}

    using MapFileCursor::FileSize;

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
    bool ReadCell(MapCell& cell);
};

}  // namespace quillon
