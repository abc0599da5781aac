// Clipping of triangles and lines in clip space: against the near and far planes, w > 0 and a
// guard band far outside the viewport (the rasterizer's scissor does the exact viewport cut).
#pragma once

#include <cstdint>

#include "platform/gfx/VertexPipeline.h"

namespace platform::gfx {

constexpr float kGuardBand = 256.0f;     // |x|, |y| <= kGuardBand * w after clipping
constexpr uint32_t kMaxClipVerts = 16;

// Outcode bits of a clip-space vertex (0 = inside every plane).
uint32_t ClipCode(const ProcessedVertex& v);
// The same for a clip-space position alone (x, y, z, w).
uint32_t ClipCodeOf(const float clip[4]);
// Of four clip-space positions by component (`x[k]`, `y[k]`, `z[k]`, `w[k]` of position k): bit k
// set when ClipCodeOf gives position k a code other than 0.
uint32_t OutsideOf4(const float x[4], const float y[4], const float z[4], const float w[4]);

// Clips the polygon `in` (n vertices) and writes the result to `out`; answers the number of
// vertices left (0 when nothing is left). Only the first `attrs` attributes are carried.
uint32_t ClipPolygon(const ProcessedVertex* in, uint32_t n, uint32_t attrs, ProcessedVertex* out);

// Clips a line in place; answers false when nothing is left.
bool ClipLine(ProcessedVertex& a, ProcessedVertex& b, uint32_t attrs);

}  // namespace platform::gfx
