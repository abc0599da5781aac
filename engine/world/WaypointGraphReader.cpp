/*
 * Loads the waypoint section in file order: the header first, then each graph as regions, nodes
 * and links. Read seeks to each graph in turn and ReadGraph parses it from there, so the order of
 * the reads is the file format. Counts are tested against the file before they size a vector, and
 * indexes against the graph's own counts as they are read.
 */
#include "engine/world/WaypointGraphReader.h"

namespace quillon {

bool WaypointGraphReader::Read(int32_t offset, WaypointSection& out) {
    out = WaypointSection{};
    int32_t graphOffsets[6] = {};
    int16_t columns = 0, rows = 0;
    if (!Seek(offset)) return false;
    // The loop over the graphs uses the first three offsets; the other three still have to be read
    // to reach the columns and rows behind them.
    for (int32_t& v : graphOffsets)
        if (!ReadI32(v)) return false;
    if (!ReadI16(columns) || !ReadI16(rows)) return false;
    if (columns < 0 || rows < 0) return false;
    out.regionColumns = columns;
    out.regionRows = rows;
    for (int32_t i = 0; i < WaypointSection::kGraphCount; ++i) {
        // Stored one-based; 0 marks a layer without a graph.
        if (graphOffsets[i] <= 0) continue;
        // Filled apart from the output, so a graph that fails midway leaves its slot empty and
        // unmarked, and the loop goes on to the next one.
        WaypointGraph graph;
        if (ReadGraph(static_cast<int64_t>(graphOffsets[i]) - 1, columns, rows, graph)) {
            out.graphs[static_cast<size_t>(i)] = std::move(graph);
            out.loaded[static_cast<size_t>(i)] = true;
        }
    }
    return true;
}

bool WaypointGraphReader::ReadGraph(int64_t offset, int16_t columns, int16_t rows, WaypointGraph& g) {
    int16_t nodeCount = 0, linkCount = 0;
    if (!Seek(offset) || !ReadI16(nodeCount) || !ReadI16(linkCount)) return false;
    if (nodeCount < 0 || linkCount < 0) return false;

    // Regions: a count byte each at least.
    const int64_t regionCount = static_cast<int64_t>(columns) * rows;
    if (!Fits(regionCount, 1)) return false;
    g.regions.resize(static_cast<size_t>(regionCount));
    for (WaypointRegion& region : g.regions) {
        if (!ReadU8(region.count) || !Fits(region.count, 2)) return false;
        region.nodes.resize(region.count);
        // The nodes themselves come later in the file, so the index is checked against the count
        // from the graph's header.
        for (int16_t& n : region.nodes)
            if (!ReadI16(n) || n < 0 || n >= nodeCount) return false;
    }

    // Nodes: x, y and a neighbour count at least.
    if (!Fits(nodeCount, 10)) return false;
    g.nodes.resize(static_cast<size_t>(nodeCount));
    for (WaypointNode& node : g.nodes) {
        if (!ReadI32(node.x) || !ReadI32(node.y) || !ReadI16(node.neighbourCount)) return false;
        // A neighbour takes 4 bytes, an int16 node index and an int16 link index, so 3 neighbours
        // need 12.
        if (node.neighbourCount < 0 || !Fits(node.neighbourCount, 4)) return false;
        node.neighbours.resize(static_cast<size_t>(node.neighbourCount));
        node.links.resize(static_cast<size_t>(node.neighbourCount));
        // The node indexes are stored together, then the link indexes; entry i of both vectors
        // describes the same neighbour.
        for (int16_t& n : node.neighbours)
            if (!ReadI16(n) || n < 0 || n >= nodeCount) return false;
        for (int16_t& l : node.links)
            if (!ReadI16(l) || l < 0 || l >= linkCount) return false;
    }

    // Links: a point count at least; a link must name at least the block it starts on.
    if (!Fits(linkCount, 2)) return false;
    g.links.resize(static_cast<size_t>(linkCount));
    for (WaypointLink& link : g.links) {
        // A point is two int32 values, 8 bytes.
        if (!ReadI16(link.pointCount) || link.pointCount < 1 || !Fits(link.pointCount, 8)) return false;
        link.points.resize(static_cast<size_t>(link.pointCount));
        for (BlockPoint& p : link.points)
            if (!ReadI32(p.x) || !ReadI32(p.y)) return false;
    }
    g.nodeCount = nodeCount;
    g.linkCount = linkCount;
    return true;
}

}  // namespace quillon
