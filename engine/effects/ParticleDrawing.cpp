/*
 * Counts each request to draw a group, then passes the group to the renderer if a device is ready;
 * the count rises even when nothing can be drawn.
 */
#include "engine/effects/ParticleDrawing.h"

#include <atomic>

#include "engine/core/device/RenderDevice.h"
#include "engine/effects/ParticleFill.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleRenderer.h"

namespace quillon::ParticleDrawing {

namespace {
std::atomic<uint64_t> g_draws{0};
}

void DrawGroup(ParticleGroup& group, bool withMatrix, bool textureBound) {
    ++g_draws;
    RenderDevice* device = RenderDevice::Instance();
    if (!device || !device->GetDevice()) return;
    Matrix4 m;
    // The matrix is a local, so the pointer passed below is valid only during that call.
    if (withMatrix) m = ParticleFill::GroupWorldMatrix(group);
    ParticleRenderer::DrawParticleSystem(*device, &group, withMatrix ? &m : nullptr, textureBound);
}

uint64_t DrawCount() { return g_draws; }

}  // namespace quillon::ParticleDrawing
