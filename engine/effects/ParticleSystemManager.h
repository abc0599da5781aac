// The owner of live particle systems: hands out instance ids at once, has the loader thread
// build the systems, makes them live when the loader hands them over, steps the world systems
// every frame, files their groups in the render buckets of the four layers, keeps the emitter
// and affector creators and the particle pool, and sets the quality level from the frame rate.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene/Vector3.h"

namespace quillon {

class AffectorCreator;
class BillboardParticle;
class MeshParticle;
class EmitterCreator;
class Particle;
class ParticleAffectorFactory;
class ParticleEmitterFactory;
class ParticleGroup;
class ParticleSystem;
class ParticleTemplate;

struct ParticleRequest {
    uint32_t requestNumber = 0;
    uint32_t instanceId = 0;
    uint32_t templateId = 0;
    uint8_t live = 0;
    uint32_t kind = 0;
    ParticleSystem* system = nullptr;
    Vector3 startPosition;
    uint8_t startPositionGiven = 0;
    Vector3 position;
    uint8_t priority = 0;
};

struct LiveSystemEntry {
    uint32_t instanceId = 0;
    ParticleSystem* system = nullptr;
    uint32_t kind = 0;
};

// Groups of one template and one group index share a bucket; the texture id rides along.
struct RenderBucketKey {
    uint32_t templateId = 0;
    uint16_t textureId = 0;
    uint8_t groupIndex = 0;
    bool operator<(const RenderBucketKey& o) const {
        return templateId != o.templateId ? templateId < o.templateId : groupIndex < o.groupIndex;
    }
};

// 1 full, 2 reduced, 3 low, 4 minimal.
extern std::atomic<int32_t> ParticleQualityLevel;

class ParticleSystemManager {
public:
    static constexpr uint32_t kInitialBillboards = 20000;
    static constexpr uint32_t kInitialMeshes = 1000;
    static constexpr uint32_t kPoolGrowth = 5000;

    ParticleSystemManager();
    ~ParticleSystemManager();
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;
    static ParticleSystemManager* Instance();

    uint32_t RequestSystem(uint32_t templateId, uint32_t kind);
    void SetSystemPosition(uint32_t instanceId, const Vector3& position);
    void SetSystemPriority(uint32_t instanceId, uint8_t priority);
    void ReleaseSystem(uint32_t instanceId);
    // Frame thread, from the loader's result collection (under the loader's mutex).
    void OnSystemLoaded(uint32_t requestNumber, ParticleSystem* system, uint32_t templateId);
    // Loader thread: a new system from a loaded template, or null.
    ParticleSystem* BuildSystemFromTemplate(const ParticleTemplate* tmpl, uint32_t instanceId, uint32_t kind);
    void Update();
    void Render(int32_t layer);
    void RenderSystemById(uint32_t instanceId);
    void DestroyAllSystems();

    uint32_t TakeParticles(uint32_t count, int32_t kind, std::vector<Particle*>& into);
    void ReturnParticles(int32_t kind, std::vector<Particle*>& list);
    static uint32_t ScaleDrawCount(uint32_t count);
    // One quality check with a frame-rate sample (`Update` passes the engine's).
    void UpdateQuality(uint32_t now, uint32_t framesPerSecond);

    ParticleSystem* FindLiveSystem(uint32_t instanceId) const;
    bool IsPending(uint32_t instanceId) const;
    const ParticleRequest* FindPendingRequest(uint32_t instanceId) const;
    size_t PoolSize(int32_t kind) const { return kind == 1 ? meshCount_ : billboardCount_; }
    size_t FreeCount(int32_t kind) const { return kind == 1 ? meshFree_.size() : billboardFree_.size(); }
    // Groups filed under (kind, layer).
    size_t BucketGroupCount(uint32_t kind, int32_t layer) const;
    const std::map<int32_t, EmitterCreator*>& EmitterCreators() const { return emitterCreators_; }
    const std::map<int32_t, AffectorCreator*>& AffectorCreators() const { return affectorCreators_; }

    std::atomic<uint32_t> distortionShader{0};

private:
    using Bucket = std::map<RenderBucketKey, std::list<ParticleGroup*>>;
    void FileGroups(ParticleSystem* system);
    void UnfileGroups(ParticleSystem* system);
    // Makes `count` particles of `kind` in one block and frees them all; answers the count made.
    uint32_t Grow(int32_t kind, uint32_t count);

    std::map<uint32_t, LiveSystemEntry> liveSystems_;
    std::map<uint32_t, std::map<int32_t, Bucket>> renderBuckets_;
    uint32_t nextInstanceId_ = 1;
    std::map<int32_t, EmitterCreator*> emitterCreators_;
    std::map<int32_t, AffectorCreator*> affectorCreators_;
    std::unique_ptr<ParticleEmitterFactory> emitterFactory_;
    std::unique_ptr<ParticleAffectorFactory> affectorFactory_;
    std::deque<uint32_t> fpsHistory_;
    uint32_t nextQualityCheck_ = 0;
    // Every particle the pool owns, in blocks (one per growth step).
    std::vector<std::unique_ptr<BillboardParticle[]>> billboardBlocks_;
    std::vector<std::unique_ptr<MeshParticle[]>> meshBlocks_;
    size_t billboardCount_ = 0, meshCount_ = 0;
    std::deque<Particle*> billboardFree_, meshFree_;
    std::map<uint32_t, ParticleRequest> pendingRequests_;  // by request number
    std::map<uint32_t, ParticleRequest> liveRequests_;     // by instance id
};

}  // namespace quillon
