/*
 * Turns a move between two blocks into one or two legs, each stored with the direction DirectionOf
 * gives for its ends. The block differences alone decide the shape, and the world-point version
 * converts both points to blocks and hands them on.
 */
#include "engine/world/StraightPath.h"

#include <cstdlib>

#include "engine/world/Direction.h"

namespace quillon {

namespace {

int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

void AddLeg(std::vector<PathSegment>& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    out.push_back({x1, y1, x2, y2, DirectionOf(x1, y1, x2, y2)});
}

}  // namespace

bool FormatStraightPath(const BlockPoint& a, const BlockPoint& b, std::vector<PathSegment>& segments) {
    segments.clear();
    if (a == b) return false;
    const int32_t dx = b.x - a.x;
    const int32_t dy = b.y - a.y;
    const int32_t adx = std::abs(dx);
    const int32_t ady = std::abs(dy);
    if (dx == 0 || dy == 0 || adx == ady) {
        AddLeg(segments, a.x, a.y, b.x, b.y);
    } else if (adx > ady) {
        // Diagonal first, then straight along the row.
        const int32_t mx = a.x + Sign(dx) * ady;
        // From (0, 0) to (5, 2), ady is 2 and so mx is 2: diagonal to (2, 2), then along the row
        // to (5, 2).
        AddLeg(segments, a.x, a.y, mx, b.y);
        AddLeg(segments, mx, b.y, b.x, b.y);
    } else {
        // Straight along the column first, then diagonal.
        const int32_t my = a.y + Sign(dy) * (ady - adx);
        // From (0, 0) to (2, 5), my is 5 - 2 = 3: along the column to (0, 3), then diagonal to (2,
        // 5).
        AddLeg(segments, a.x, a.y, a.x, my);
        AddLeg(segments, a.x, my, b.x, b.y);
    }
    return true;
}

bool FormatStraightPathWorld(const Vector3& from, const Vector3& to, std::vector<PathSegment>& segments) {
    return FormatStraightPath(BlockOfWorld(from.x, from.y), BlockOfWorld(to.x, to.y), segments);
}

}  // namespace quillon
