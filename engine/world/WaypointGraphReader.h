// Reads the waypoint section of an open map file. Every count, node index, link index and
// offset is checked against the file and the graph itself: a damaged graph is not loaded (the
// other graphs still are), and a damaged section header loads none.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/world/MapFileCursor.h"
#include "engine/world/WaypointGraph.h"

namespace quillon {

class WaypointGraphReader : private MapFileCursor {
public:
    // Bytes of the section header: six int32 graph offsets, int16 columns, int16 rows.
    static constexpr int32_t kHeaderSize = 28;

    explicit WaypointGraphReader(std::FILE* file) : MapFileCursor(file) {}

    // Reads the section at file offset `offset` into `out` (emptied first). False when the
    // header cannot be read; the graphs that were sound are loaded either way.
    bool Read(int32_t offset, WaypointSection& out);

private:
    bool ReadGraph(int64_t offset, int16_t columns, int16_t rows, WaypointGraph& graph);
};

}  // namespace quillon
