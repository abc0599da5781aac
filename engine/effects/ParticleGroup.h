// One stream of particles of a particle system: its emitters and affectors, its drawing
// settings, the particles it borrowed from the manager's pool, and its step (start delay,
// ageing and death with the death bursts of child groups, emission, affectors).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace platform::gfx {
class ITexture;
}

namespace quillon {

class Particle;
class ParticleEmitter;
class ParticleAffector;
class ParticleSystem;
class DeathBurstEmitter;
class RibbonTrail;
class RibbonTrailNode;

struct FrameRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class ParticleGroup {
public:
    ParticleGroup(ParticleSystem* system, uint32_t id);
    ~ParticleGroup();
    ParticleGroup(const ParticleGroup&) = delete;
    ParticleGroup& operator=(const ParticleGroup&) = delete;

    ParticleEmitter* AddEmitter(int32_t typeId);
    ParticleAffector* AddAffector(int32_t typeId);
    void ActivateEmitter(ParticleEmitter* e);
    void ActivateAffector(ParticleAffector* a);
    void OnEmitterEnabled(ParticleEmitter* e);
    bool ListsAffector(const ParticleAffector* a) const;
    void SetActive(bool on);
    void Update(uint32_t now, bool step);
    Particle* NewParticle();

    void CreateDeathBurstPool(uint32_t count);
    DeathBurstEmitter* TakeDeathBurst();
    void QueueDeathBurstReturn(DeathBurstEmitter* e);

    // The frame table of a grid texture, and choosing / showing a particle's frame.
    void BuildFrameTable();
    void ChooseFrame(Particle* p);
    void ShowFrame(Particle* p) const;

    // Trail nodes: a free node from the group's pool (made on demand), and its return.
    RibbonTrailNode* TakeTrailNode();
    void ReturnTrailNode(RibbonTrailNode* node);

    // Particles free to emit: the free list and what the quota still lets the group borrow.
    size_t FreeCount() const { return freeParticles.size(); }
    float Scale() const;
    size_t LiveCount() const { return liveParticles.size() + newParticles.size(); }

    ParticleSystem* system;
    uint32_t id;
    uint32_t quota = 2000;
    float defaultHeight = 0.0f, defaultWidth = 0.0f;
    Vector3 direction{0, 0, 1};
    Vector3 origin;
    int32_t layer = 0;
    int32_t blendMode = 1;
    int32_t facingMode = 0;
    int32_t frameMode = 0;
    int32_t defaultFrameDuration = 0;
    int16_t frameDurationMin = 0, frameDurationMax = 0;
    Vector3 spinRates;
    uint16_t frameCount = 0;
    uint16_t frameColumns = 0, frameRows = 0;
    int32_t rotateTexture = 0;
    platform::gfx::ITexture* texture = nullptr;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
    std::vector<ParticleEmitter*> activeEmitters;
    std::vector<Particle*> allParticles;
    std::vector<Particle*> liveParticles;
    std::deque<Particle*> freeParticles;
    std::vector<Particle*> newParticles;
    std::vector<std::unique_ptr<ParticleAffector>> affectors;
    std::vector<ParticleAffector*> activeAffectors;
    std::map<uint32_t, FrameRect> frameTable;
    uint8_t started = 0;
    uint32_t startReferenceTime = 0;
    uint32_t creationTime = 0;
    uint32_t lastUpdate = 0;
    uint32_t startDelay = 0;
    std::vector<int8_t> childGroups;
    uint8_t deathBurstPoolExists = 0;
    std::vector<std::unique_ptr<DeathBurstEmitter>> deathBurstAll;
    std::vector<DeathBurstEmitter*> deathBurstActive;
    std::deque<DeathBurstEmitter*> deathBurstFree;
    std::vector<DeathBurstEmitter*> deathBurstReturning;
    std::unique_ptr<DeathBurstEmitter> deathBurstTemplate;
    uint32_t borrowedCount = 0;
    int32_t nextSequentialFrame = 1;
    uint8_t srcBlendOverride = 0, dstBlendOverride = 0;
    Quaternion orientation;
    uint8_t stageOps[6] = {4, 2, 0, 4, 2, 0};
    uint8_t quadsPerParticle = 1;
    int32_t transformMode = 0;
    uint16_t textureId = 0;
    int16_t meshId = -1;
    int32_t renderKind = 0;
    uint8_t alphaTestEnable = 0, alphaBlendingOff = 0;
    uint8_t alphaReference = 128, alphaCompare = 7, zWriteEnable = 0;
    uint16_t spinDelay = 0;
    std::unique_ptr<RibbonTrail> ribbonTrail;
    std::vector<std::unique_ptr<RibbonTrailNode>> trailNodesAll;
    std::vector<RibbonTrailNode*> trailNodesFree;
    Vector3 cameraPosition, viewDirection{0, 0, -1};
    Quaternion cameraOrientation;
    uint8_t facingFlag = 0;
    Vector3 upVector{0, 1, 0};
    uint32_t currentTime = 0;
    uint8_t worldSpace = 0;
    int32_t renderMode = 0;
    Quaternion meshOrientation;
    Vector3 meshScale{1, 1, 1};
    // The last draw-time facing (kept between fills; nothing else reads it).
    Vector3 facingCentre, facingAxisX, facingAxisY;
    float facingWidth = 0.0f, facingHeight = 0.0f;

private:
    void AgeParticles(uint32_t now, float scale);
    // Facing mode 2 of world systems: every quad turned to face the screen.
    void ReorientToScreen();
    // One step of the particle's trail chain (colour, then the chain follows the node).
    void UpdateParticleTrail(Particle* p);
    void StepFrame(Particle* p, uint32_t now, float scale);
    void RunEmitters(uint32_t now);
    void BorrowParticles();
    void OnParticleDeath(Particle* p);
};

}  // namespace quillon
