/*
 * Keeps a node for each effect id that Add gives out, holding the matrix its particle system
 * follows. Render places the node, attaches the system to it, steps the system and draws it. The
 * system holds a raw pointer into the node, so Delete and DeleteAll clear that pointer before the
 * node is destroyed.
 */
#include "engine/effects/ScreenParticleEffectManager.h"

#include "engine/core/device/RenderDevice.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"

namespace quillon {

namespace {
ScreenParticleEffectManager* g_screenEffects = nullptr;
}

ScreenParticleEffectManager* ScreenParticleEffectManager::Instance() { return g_screenEffects; }

ScreenParticleEffectManager::ScreenParticleEffectManager() {
    // The first instance is the one that Instance returns; a later one does not replace it.
    if (!g_screenEffects) g_screenEffects = this;
}

ScreenParticleEffectManager::~ScreenParticleEffectManager() {
    DeleteAll();
    if (g_screenEffects == this) g_screenEffects = nullptr;
}

const ScreenParticleEffectManager::Node* ScreenParticleEffectManager::Find(uint32_t id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second.get();
}

// Returns 0 when there is no particle manager. The system is attached to the node later, in
// Render.
uint32_t ScreenParticleEffectManager::Add(uint32_t templateId) {
    ParticleSystemManager* m = ParticleSystemManager::Instance();
    if (!m) return 0;
    const uint32_t id = m->RequestSystem(templateId, 2);
    nodes_[id] = std::make_unique<Node>();
    return id;
}

void ScreenParticleEffectManager::Delete(uint32_t id) {
    auto it = nodes_.find(id);
    if (it != nodes_.end()) {
        // The system stops following the node before the node goes.
        if (ParticleSystemManager* m = ParticleSystemManager::Instance())
            if (ParticleSystem* s = m->FindLiveSystem(id)) s->attachedNode = nullptr;
    }
    // Runs even for an id that has no node here.
    if (ParticleSystemManager* m = ParticleSystemManager::Instance()) m->ReleaseSystem(id);
    if (it != nodes_.end()) nodes_.erase(it);
}

void ScreenParticleEffectManager::DeleteAll() {
    ParticleSystemManager* m = ParticleSystemManager::Instance();
    for (auto& [id, node] : nodes_) {
        if (m) {
            if (ParticleSystem* s = m->FindLiveSystem(id)) s->attachedNode = nullptr;
            m->ReleaseSystem(id);
        }
    }
    nodes_.clear();
}

void ScreenParticleEffectManager::SetPosition(uint32_t id, int32_t x, int32_t y) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    Node& n = *it->second;
    // Just the low 16 bits count, with sign: 65526 becomes -10.
    const float px = static_cast<float>(ScreenCoordinate(x)), py = static_cast<float>(ScreenCoordinate(y));
    // Without a device the node keeps its last position.
    if (RenderDevice* d = RenderDevice::Instance()) n.position = d->DevicePixToWorld(px, py);
    n.needsUpdate = true;
    n.world = Matrix4::IDENTITY;
    n.world[0][3] = n.position.x;
    n.world[1][3] = n.position.y;
    n.world[2][3] = n.position.z;
}

void ScreenParticleEffectManager::Render(uint32_t id, int32_t x, int32_t y) {
    auto it = nodes_.find(id);
    if (it == nodes_.end()) return;
    SetPosition(id, x, y);
    ParticleSystemManager* m = ParticleSystemManager::Instance();
    if (!m) return;
    if (ParticleSystem* s = m->FindLiveSystem(id)) {
        // Set on each call, so a system that becomes live after Add is still picked up. Update
        // comes after, so it finds the matrix already moved.
        s->attachedNode = &it->second->world;
        s->Update();
    }
    m->RenderSystemById(id);
}

}  // namespace quillon
