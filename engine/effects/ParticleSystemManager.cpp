#include "engine/effects/ParticleSystemManager.h"

#include "engine/core/resources/DataFileLoader.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleTemplate.h"

namespace quillon {

namespace {
ParticleSystemManager* g_particles = nullptr;
}

ParticleSystemManager::ParticleSystemManager() { g_particles = this; }

ParticleSystemManager::~ParticleSystemManager() {
    DestroyAllSystems();  // whatever the stop sequence left live
    if (g_particles == this) g_particles = nullptr;
}

ParticleSystemManager* ParticleSystemManager::Instance() { return g_particles; }

uint32_t ParticleSystemManager::RequestSystem(uint32_t templateId, uint32_t kind) {
    uint32_t instance = nextInstanceId_++;
    DataFileLoader* loader = DataFileLoader::Instance();
    uint32_t number = loader ? loader->PostLoadRequest(templateId, instance, kind) : 0;
    ParticleRequest r;
    r.requestNumber = number;
    r.instanceId = instance;
    r.templateId = templateId;
    r.kind = kind;
    pendingRequests_[number] = r;
    return instance;
}

void ParticleSystemManager::ReleaseSystem(uint32_t instanceId) {
    DataFileLoader* loader = DataFileLoader::Instance();
    auto lr = liveRequests_.find(instanceId);
    if (lr != liveRequests_.end()) {
        auto ls = liveSystems_.find(instanceId);
        if (ls != liveSystems_.end()) {
            // Only stopped here: the loader destroys it when it handles the release.
            ls->second->stopped = true;
            liveSystems_.erase(ls);
        }
        if (loader) loader->PostReleaseRequest(lr->second.requestNumber);
        liveRequests_.erase(lr);
        return;
    }
    for (auto it = pendingRequests_.begin(); it != pendingRequests_.end(); ++it) {
        if (it->second.instanceId == instanceId) {
            if (loader) loader->PostReleaseRequest(it->first);
            pendingRequests_.erase(it);
            return;
        }
    }
}

void ParticleSystemManager::OnSystemLoaded(uint32_t requestNumber, ParticleSystem* system, uint32_t) {
    auto it = pendingRequests_.find(requestNumber);
    if (it == pendingRequests_.end()) return;
    if (!system) {
        pendingRequests_.erase(it);
        return;
    }
    ParticleRequest r = it->second;
    r.live = 1;
    r.system = system;
    liveSystems_[r.instanceId] = system;
    liveRequests_[r.instanceId] = r;
    pendingRequests_.erase(it);
}

ParticleSystem* ParticleSystemManager::BuildSystemFromTemplate(const ParticleTemplate* tmpl, uint32_t value1,
                                                               uint32_t value2) {
    if (!tmpl || (tmpl->recordKind != 241 && tmpl->recordKind != 242)) return nullptr;
    auto* system = new ParticleSystem();
    system->templateId = tmpl->templateId;
    system->instanceId = value1;
    system->kind = value2;
    system->source = tmpl;
    if (DataFileLoader* loader = DataFileLoader::Instance()) loader->TakeUpCachedObject(tmpl->templateId);
    return system;
}

void ParticleSystemManager::DestroyAllSystems() {
    for (auto& [id, system] : liveSystems_) {
        ParticleSystem::Destroy(system);
        delete system;
    }
    liveSystems_.clear();
    // The live requests pointed at the systems just destroyed.
    liveRequests_.clear();
}

ParticleSystem* ParticleSystemManager::FindLiveSystem(uint32_t instanceId) const {
    auto it = liveSystems_.find(instanceId);
    return it == liveSystems_.end() ? nullptr : it->second;
}

bool ParticleSystemManager::IsPending(uint32_t instanceId) const {
    for (const auto& [n, r] : pendingRequests_)
        if (r.instanceId == instanceId) return true;
    return false;
}

}  // namespace quillon
