// Recognises two screen-space triangles that together cover an axis-aligned rectangle (the
// shape of nearly every 2D draw: sprites, quads, screen layers, particles), so that it can be
// filled row by row without three edge functions per triangle (RectRoad). The rectangle
// covers exactly the pixels the two triangles would under the top-left rule; only positions
// are looked at (each triangle keeps its own attributes).
#pragma once

#include <cstdint>

#include "platform/gfx/Interpolants.h"

namespace platform::gfx {

struct RectangleMatch {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // covered pixels [left, right) x [top, bottom)
    int64_t winding = 0;  // > 0 clockwise on screen, < 0 counter-clockwise (both triangles agree)
    // The six vertices' snapped positions (t1's then t2's) and each triangle's doubled area, as
    // the triangle road works them out: the rectangle road does not snap them again.
    int64_t x[6] = {}, y[6] = {};
    int64_t area[2] = {};
};

// `t1` and `t2` point at the three vertices of each triangle.
bool MatchRectangle(const RasterVertex* const t1[3], const RasterVertex* const t2[3], RectangleMatch* out);
// The same for a pair of triangles on four vertices, each used (positions `x[c]`, `y[c]` of vertex
// c; `corner` the vertex of each of the six corners, the first triangle's three then the
// second's): what MatchRectangle answers for those six positions, and the same match.
bool MatchQuad(const float x[4], const float y[4], const uint8_t corner[6], RectangleMatch* out);

// The 2D road of pre-transformed screen quads: a rectangle whose repeated corners carry the
// same data and whose attributes are affine (equal rhw, TL + BR == TR + BL), filled with one set
// of planes (those of its top-left, top-right and bottom-left corners).
struct AffineRectangle : RectangleMatch {
    PrimitiveSetup setup;
};
bool MatchAffineRectangle(const RasterVertex* const t1[3], const RasterVertex* const t2[3], uint32_t attrs,
                          AffineRectangle* out);

}  // namespace platform::gfx
