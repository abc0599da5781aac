// Reads the waypoint section of an open map file. Every count, node index, link index and
// offset is checked against the file and the graph itself: a damaged graph is not loaded (the
// other graphs still are), and a damaged section header loads none.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/world/WaypointGraph.h"

namespace quillon {

class WaypointGraphReader {
public:
    // Bytes of the section header: six int32 graph offsets, int16 columns, int16 rows.
    static constexpr int32_t kHeaderSize = 28;

    explicit WaypointGraphReader(std::FILE* file);

    // Reads the section at file offset `offset` into `out` (emptied first). False when the
    // header cannot be read; the graphs that were sound are loaded either way.
    bool Read(int32_t offset, WaypointSection& out);

private:
    bool ReadGraph(int64_t offset, int16_t columns, int16_t rows, WaypointGraph& graph);
    bool Seek(int64_t offset);
    bool ReadBytes(void* to, int64_t bytes);
    bool ReadU8(uint8_t& v);
    bool ReadI16(int16_t& v);
    bool ReadI32(int32_t& v);
    int64_t Remaining() const { return size_ > pos_ ? size_ - pos_ : 0; }
    bool Fits(int64_t count, int64_t recordSize) const { return count >= 0 && count * recordSize <= Remaining(); }

    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
};

}  // namespace quillon
