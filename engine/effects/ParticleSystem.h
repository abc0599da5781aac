// A particle system built from a template on the loader thread: its groups and curves, its
// position, and its step (at most once per 50 ms of scaled time). The manager steps world
// systems; the owner of an attached system steps and draws it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"
#include "engine/effects/ParameterCurve.h"

namespace quillon {

class ParticleGroup;
class ParticleMesh;
class ParticleTemplate;
struct ParticleTemplateImage;

class ParticleSystem {
public:
    ParticleSystem();
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    ParticleGroup* CreateGroup();
    ParticleGroup* FindGroup(uint32_t id) const;
    void Update();
    // Draws the groups in id order through the particle drawing.
    void Render();
    void ReleaseParticles();
    const ParticleTemplateImage* FindResource(uint16_t id) const;
    const ParticleMesh* FindMesh(uint16_t id) const;
    const ParameterCurve* FindCurve(uint32_t id) const;

    // Frees the groups and curves and drops the system's use of its template in the loader's
    // template cache; the caller then frees the object.
    static void Destroy(ParticleSystem* system);

    uint32_t templateId = 0;
    uint32_t instanceId = 0;
    std::map<uint32_t, std::unique_ptr<ParticleGroup>> groups;
    uint32_t groupCounter = 0;
    Vector3 origin;
    Vector3 startPosition;
    uint8_t startPositionGiven = 0;
    float depth = 0.0f;
    const ParticleTemplate* source = nullptr;
    CurveTable curves;
    uint32_t kind = 1;
    // The owner of an attached system keeps this matrix current (its transform node's world
    // matrix); none for world systems.
    const Matrix4* attachedNode = nullptr;
    uint8_t priority = 0;
    uint32_t lastStep = 0;
    bool everStepped = false;
    float timeScale = 1.0f;
    bool stopped = false;
};

}  // namespace quillon
