// The render device's drawing of particle groups: the render and stage states a group's template
// asks for, then one of four roads - billboards from the device's shared dynamic buffers, a ribbon
// trail from its own buffers, mesh particles, or the distortion pass that redraws a copy of the
// back buffer through the particles with the distortion pixel shader.
#pragma once

#include <cstdint>

#include "engine/core/scene/Matrix4.h"

namespace platform::gfx {
class ITexture;
}

namespace quillon {

class ParticleGroup;
class RenderDevice;

namespace ParticleRenderer {

// Draws one group. `matrix` is used by mesh groups only; `textureBound` skips binding the group
// texture of billboard groups (the later groups of a render bucket share it).
void DrawParticleSystem(RenderDevice& device, ParticleGroup* group, const Matrix4* matrix, bool textureBound);
void DrawMeshParticles(RenderDevice& device, ParticleGroup& group, const Matrix4* matrix);
void DrawDistortion(RenderDevice& device, ParticleGroup& group);
void DrawRibbonTrail(RenderDevice& device, ParticleGroup& group);
// A texture holding a copy of the current back buffer (kept by the device, remade when the back
// buffer's size or format changes), or null.
platform::gfx::ITexture* GrabBackBuffer(RenderDevice& device);

// The source and destination blend factors of a group (overrides first, then the blend mode);
// false when the group leaves them unchanged.
bool BlendFactors(const ParticleGroup& group, uint32_t& source, uint32_t& destination);

}  // namespace ParticleRenderer
}  // namespace quillon
