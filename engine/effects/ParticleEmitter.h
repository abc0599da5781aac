// The base of the emitter kinds: how many particles a group gets per step (rate, periods,
// pauses and the one-second backlog rule), and the initial state of each (direction and speed,
// colour, life, size, rotation). Each kind gives the emission shape.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"
#include "engine/effects/Particle.h"

namespace quillon {

class ByteReader;
class ParticleGroup;

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleGroup* group, int32_t typeId);
    virtual ~ParticleEmitter() = default;

    void SetName(const std::string& n) { name = n; }
    const std::string& GetName() const { return name; }
    void SetAngle(float degrees);
    void SetColourAFromArgb(uint32_t argb) { colourA = UnpackParticleColour(argb); }
    void SetColourBFromArgb(uint32_t argb) { colourB = UnpackParticleColour(argb); }
    void SetDirection(const Vector3& d);
    const Vector3& GetDirection() const { return direction; }
    virtual void SetPosition(const Vector3& p) { position = p; }
    void ClearPoints() { candidatePoints.clear(); }
    void AddPoint(const Vector3& p) { candidatePoints.push_back(p); }
    Vector3 RandomPoint() const;

    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled != 0; }
    void SetGroup(ParticleGroup* g) { group = g; }
    void UpdateTimers(uint32_t now);
    virtual void Emit(ParticleGroup* g);
    virtual void CopyFrom(const ParticleEmitter&) {}
    void Restart();
    void ResetEmittedCount() { emittedCount = 0; }
    // The count owed to the group, the clock reading and the scaled time since the period began.
    int32_t ComputeEmitCount(ParticleGroup* g, uint32_t& now, uint32_t& elapsed);
    void InitParticle(Particle* p);
    static void OrientationFromNormal(const Vector3& normal, Quaternion& out, const Vector3& reference);
    void AttachTrail(Particle* p);
    void EndEmit(uint32_t, uint32_t) {}

    // Reads the kind's tail of the parameter block (the header is read by the builder).
    // False when the tail does not lie in the block.
    virtual bool ReadTail(const ByteReader&) { return true; }

    std::string name;
    float spreadAngle = 0.0f;
    ParticleColour colourA, colourB;
    Vector3 direction{1, 0, 0};
    uint32_t rate = 0;
    Vector3 position;
    float speedMin = 0.0f, speedMax = 0.0f;
    float sizeMin = 1.0f, sizeMax = 1.0f;
    uint32_t lifeMin = 0, lifeMax = 0;
    uint32_t duration = 0, durationMin = 0, durationMax = 0, durationRemaining = 0;
    uint32_t repeatDelayMin = 0, repeatDelayMax = 0, repeatRemaining = 0;
    uint16_t rotationMin = 0, rotationMax = 0;
    int32_t flatten = 0;
    uint32_t lifetime = 0;
    int32_t directionFromPosition = 0;
    int32_t typeId;
    uint8_t enabled = 0, running = 0;
    uint32_t startTime = 0, periodStart = 0, lastTimingStep = 0, sinceStart = 0;
    int32_t emittedCount = 0;
    Vector3 up;
    uint8_t hasTrail = 0;
    ParticleGroup* group;
    std::vector<Particle*> emittedThisStep;
    std::vector<Vector3> candidatePoints;

protected:
    float Scale() const;
    // The common emission loop: `place` sets up each new particle.
    void EmitEach(ParticleGroup* g, const std::function<void(Particle*)>& place);
    Vector3 RandomDeviation(float angle) const;
    // Rotates local point L by q, sets it, initialises, then adds the centre as the origin.
    void PlaceLocal(Particle* p, const Vector3& local, const Quaternion& q, const Vector3& centre);
};

}  // namespace quillon
