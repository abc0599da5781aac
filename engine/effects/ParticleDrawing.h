// The particle drawing passes' entry: draws one group on the render device (vertex fill of
// billboards, distortion quads, meshes and ribbon trails). The drawing joins the particle
// runtime with the drawing passes; until then a draw only counts what it was asked to draw.
#pragma once

#include <cstdint>

namespace quillon {

class ParticleGroup;

namespace ParticleDrawing {

// `withMatrix`: mesh groups drawn with the group's world matrix; `textureBound`: the group's
// texture is bound already (the groups of one render bucket share it).
void DrawGroup(ParticleGroup& group, bool withMatrix, bool textureBound);

// Groups asked to be drawn since the start (for tests of the passes).
uint64_t DrawCount();

}  // namespace ParticleDrawing
}  // namespace quillon
