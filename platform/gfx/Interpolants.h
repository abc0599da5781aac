// Screen-space vertices and the attribute planes of one primitive. A plane gives a value at a
// pixel centre (x, y) as c + dx * (x - x0) + dy * (y - y0); pixel centres sit at integer
// coordinates. Affine primitives (equal rhw) interpolate attributes directly; perspective ones
// interpolate attribute * rhw and rhw and divide per pixel.
#pragma once

#include <cstdint>

#include "platform/gfx/VertexPipeline.h"

namespace platform::gfx {

struct RasterVertex {
    float x, y, z, rhw;
    float attr[kMaxAttrs];
};

struct Plane {
    float c = 0, dx = 0, dy = 0;
};

struct PrimitiveSetup {
    float x0 = 0, y0 = 0;  // reference point of the planes
    bool perspective = false;
    uint32_t attrCount = 0;
    Plane z, rhw;
    Plane attr[kMaxAttrs];

    float RowBase(const Plane& p, int32_t y) const { return p.c + p.dy * (float(y) - y0); }
    float At(const Plane& p, float rowBase, int32_t x) const { return rowBase + p.dx * (float(x) - x0); }
};

// Builds the planes of a triangle whose vertices are given in screen space (snapped positions):
// z, rhw and the attributes below `attrs` whose bits are set in `planes` (the others are left
// as they are).
void SetupTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                   PrimitiveSetup& out, uint64_t planes = ~uint64_t(0));
// The same with the positions given apart (x[i], y[i] for the vertex v[i]): the snapped ones.
void SetupTriangleAt(const RasterVertex* const v[3], const float x[3], const float y[3], uint32_t attrs,
                     PrimitiveSetup& out, uint64_t planes = ~uint64_t(0));
// Of such a triangle, only what an affine texture reads: x0, y0, attrCount, perspective and the
// planes of the first stage's u and v, as SetupTriangleAt builds them (the other planes are left
// as they are), given each vertex's rhw and its u and v (`uv[i]` points at the two). False, with
// nothing built, when the planes need perspective correction or the vertices carry no u and v.
bool SetupAffineTexture(const float rhw[3], const float* const uv[3], const float x[3], const float y[3],
                        uint32_t attrs, PrimitiveSetup& out);

}  // namespace platform::gfx
