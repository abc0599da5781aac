// The waypoint graphs of a map (one per walk layer 1, 2 and 4): nodes on blocks, links that
// list the blocks between two nodes, and a table of the nodes of each 16 x 16-block region.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/world/BlockPoint.h"

namespace quillon {

struct WaypointNode {
    int32_t x = 0;
    int32_t y = 0;
    int16_t neighbourCount = 0;
    std::vector<int16_t> neighbours;  // node indexes
    std::vector<int16_t> links;       // the link leading to each neighbour
};

struct WaypointLink {
    int16_t pointCount = 0;
    std::vector<BlockPoint> points;  // the blocks along the link, in file order
};

// The nodes of one region. The count byte is kept as read; only 1 to 127 nodes count.
struct WaypointRegion {
    uint8_t count = 0;
    std::vector<int16_t> nodes;
};

struct WaypointGraph {
    std::vector<WaypointNode> nodes;
    // Column by column: the region of column i and row j is entry i * rows + j.
    std::vector<WaypointRegion> regions;
    std::vector<WaypointLink> links;
    int16_t linkCount = 0;
    int16_t nodeCount = 0;
};

// Section 4 of a map file as read: the region table's size and the three graphs.
struct WaypointSection {
    static constexpr int32_t kGraphCount = 3;
    int16_t regionColumns = 0;
    int16_t regionRows = 0;
    std::array<WaypointGraph, kGraphCount> graphs;
    std::array<bool, kGraphCount> loaded{};
};

}  // namespace quillon
