/*
 * Steps and draws the groups of one particle system and looks up what its template and curve table
 * hold. Update fixes the origin, copies it into the groups and updates them on every call, passing
 * along whether a 50 ms step is due. ReleaseParticles hands pooled particles back through the
 * lists kept in the groups, so it has to run before Destroy clears those groups.
 */
#include "engine/effects/ParticleSystem.h"

#include "engine/core/EngineServices.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/effects/MeshParticle.h"
#include "engine/effects/Particle.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleDrawing.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/ParticleTemplate.h"

namespace quillon {

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    groups.clear();
    curves.clear();
}

ParticleGroup* ParticleSystem::CreateGroup() {
    // Counting up first makes the ids start at 1, which leaves 0 free to mean no parent in the
    // template records.
    uint32_t id = ++groupCounter;
    auto g = std::make_unique<ParticleGroup>(this, id);
    ParticleGroup* raw = g.get();
    groups[id] = std::move(g);
    return raw;
}

ParticleGroup* ParticleSystem::FindGroup(uint32_t id) const {
    auto it = groups.find(id);
    return it == groups.end() ? nullptr : it->second.get();
}

void ParticleSystem::Update() {
    uint32_t now = ParticleClock::Now();
    bool step = !everStepped || ParticleClock::Scaled(lastStep, now, timeScale) >= 50;
    if (step) {
        // The step is timed from now, not from lastStep + 50, so lateness is dropped: a call 170
        // ms after the last step still makes one step, with no catching up.
        lastStep = now;
        everStepped = true;
    }
    if (kind != 2) {
        float sceneDepth = 0.0f;
        if (EngineServices* e = EngineServices::Current())
            if (SceneManager* s = e->GetSceneManager()) sceneDepth = s->GetCameraDistance();
        // World systems keep their x and y and take a fresh depth from the camera distance at each
        // update; without a scene manager the depth is 0.
        depth = -sceneDepth;
        origin.z = depth;
    } else {
        origin = Vector3::ZERO;
    }
    for (auto& [id, g] : groups) {
        g->origin = origin;
        g->Update(now, step);
    }
}

void ParticleSystem::Render() {
    for (auto& [id, g] : groups) {
        // A matrix is asked for mesh groups alone: in mode 1 regardless of attachment, in mode 0
        // if a node is attached.
        bool withMatrix = g->renderKind == 1 && (g->transformMode == 1 || (attachedNode && g->transformMode == 0));
        ParticleDrawing::DrawGroup(*g, withMatrix, false);
    }
}

void ParticleSystem::ReleaseParticles() {
    ParticleSystemManager* m = ParticleSystemManager::Instance();
    for (auto& [id, g] : groups) {
        // Mesh particles let their controller sets go while the template's meshes still live.
        if (g->renderKind == 1)
            for (Particle* p : g->allParticles) static_cast<MeshParticle*>(p)->ReleaseControllers();
        if (m) m->ReturnParticles(g->renderKind == 1 ? 1 : 0, g->allParticles);
        // ReturnParticles empties this list too, but without a manager it is not called; the other
        // three lists would otherwise keep pointers to particles that another group may take next.
        g->allParticles.clear();
        g->liveParticles.clear();
        g->freeParticles.clear();
        g->newParticles.clear();
    }
}

const ParticleTemplateImage* ParticleSystem::FindResource(uint16_t id) const {
    if (!source) return nullptr;
    auto it = source->images.find(id);
    return it == source->images.end() ? nullptr : &it->second;
}

const ParticleMesh* ParticleSystem::FindMesh(uint16_t id) const {
    if (!source) return nullptr;
    // Meshes are keyed by the low byte of the id, so 0x0105 finds mesh 5.
    auto it = source->meshes.find(static_cast<uint8_t>(id & 0xFF));
    return it == source->meshes.end() ? nullptr : it->second.get();
}

const ParameterCurve* ParticleSystem::FindCurve(uint32_t id) const {
    auto it = curves.find(id);
    return it == curves.end() ? nullptr : it->second.get();
}

void ParticleSystem::Destroy(ParticleSystem* system) {
    if (!system) return;
    system->groups.clear();
    system->curves.clear();
    if (!system->source) return;
    // Clearing the source first means a second Destroy stops at the check above and does not give
    // the template's use back twice.
    system->source = nullptr;
    if (DataFileLoader* loader = DataFileLoader::Instance()) loader->ReleaseCachedObject(system->templateId);
}

}  // namespace quillon
