// Copying a group's particle quads into device buffers: billboards into the shared dynamic
// buffers (appending behind the previous fill, or starting over with a discard lock when the
// group does not fit), distortion quads into the distortion buffers (what fits, at most 250
// particles).
#pragma once

#include <cstdint>

#include "engine/core/scene/Matrix4.h"

namespace platform::gfx {
class ITexture;
class IVertexBuffer;
class IIndexBuffer;
}  // namespace platform::gfx

namespace quillon {

class BillboardParticle;
class ParticleGroup;
class RenderDevice;

namespace ParticleFill {

constexpr uint32_t kDistortionVertices = 1000;
constexpr uint32_t kDistortionIndices = 1500;
constexpr uint32_t kDistortionMaxParticles = 250;

struct BillboardResult {
    platform::gfx::ITexture* texture = nullptr;
    uint32_t triangles = 0;
    uint32_t startIndex = 0;
    uint32_t baseVertex = 0;
};

// `spaceVertices`/`spaceIndices`: what is left behind the cursors, which move on.
BillboardResult FillBillboardVertices(ParticleGroup& group, platform::gfx::IVertexBuffer* vb,
                                      platform::gfx::IIndexBuffer* ib, uint32_t spaceVertices, uint32_t spaceIndices,
                                      uint32_t& vertexCursor, uint32_t& indexCursor);

struct DistortionResult {
    platform::gfx::ITexture* texture = nullptr;
    platform::gfx::ITexture* grab = nullptr;
    uint32_t vertices = 0;
    uint32_t triangles = 0;
};

// Particles of `quads` quads each that a distortion fill draws out of `live`.
uint32_t DistortionDrawCount(uint32_t live, uint32_t quads);
DistortionResult FillDistortionVertices(RenderDevice& device, ParticleGroup& group, platform::gfx::IVertexBuffer* vb,
                                        platform::gfx::IIndexBuffer* ib);

// The particles a fill draws: the live count, reduced by the quality level below priority 100.
uint32_t DrawCount(const ParticleGroup& group);
// The matrix placing a group in the scene by its transform mode (identity without a node).
Matrix4 GroupWorldMatrix(const ParticleGroup& group);
// What places a group's vertices: the mesh turn and scale, and the node matrix (or none).
struct Placement {
    explicit Placement(const ParticleGroup& group);
    Matrix4 turn;
    const Matrix4* node = nullptr;
};
// Places a particle's vertices as a fill does (mesh turn and scale, origin, node, drop, facing);
// writes 4 * quads positions x, y, z into `out`.
void PlaceVertices(const ParticleGroup& group, const Placement& place, const BillboardParticle& p, float* out);
// Draw-time facing of facing modes 4-8: re-centres the first quad (positions P0-P3, x y z each).
void FaceQuad(ParticleGroup& group, const BillboardParticle& p, float* quad);

}  // namespace ParticleFill
}  // namespace quillon
