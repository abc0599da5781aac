// The owner of live particle systems: hands out instance ids at once, has the loader thread
// build the systems, and makes them live when the loader hands them over. (The stepping and
// drawing of systems join it with the particle effects.)
#pragma once

#include <cstdint>
#include <map>

namespace quillon {

class ParticleSystem;
class ParticleTemplate;

struct ParticleRequest {
    uint32_t requestNumber = 0;
    uint32_t instanceId = 0;
    uint32_t templateId = 0;
    uint8_t live = 0;
    uint32_t kind = 0;
    ParticleSystem* system = nullptr;
};

class ParticleSystemManager {
public:
    ParticleSystemManager();
    ~ParticleSystemManager();
    static ParticleSystemManager* Instance();

    uint32_t RequestSystem(uint32_t templateId, uint32_t kind);
    void ReleaseSystem(uint32_t instanceId);
    // Frame thread, from the loader's result hand-over.
    void OnSystemLoaded(uint32_t requestNumber, ParticleSystem* system, uint32_t templateId);
    // Loader thread: a new system from a loaded template, or null.
    ParticleSystem* BuildSystemFromTemplate(const ParticleTemplate* tmpl, uint32_t value1, uint32_t value2);
    void DestroyAllSystems();

    ParticleSystem* FindLiveSystem(uint32_t instanceId) const;
    bool IsPending(uint32_t instanceId) const;

private:
    uint32_t nextInstanceId_ = 1;
    std::map<uint32_t, ParticleSystem*> liveSystems_;
    std::map<uint32_t, ParticleRequest> pendingRequests_;  // by request number
    std::map<uint32_t, ParticleRequest> liveRequests_;     // by instance id
};

}  // namespace quillon
