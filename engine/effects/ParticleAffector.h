// The base of the affector kinds: the active window after the group's start, the progress of a
// particle (the window's, or the particle's age over its life), and enabling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

class ByteReader;
class Particle;
class ParticleGroup;
class ParameterCurve;

class ParticleAffector {
public:
    ParticleAffector(ParticleGroup* group, int32_t typeId) : group(group), typeId(typeId) {}
    virtual ~ParticleAffector() = default;

    void Reset(uint32_t now);
    bool IsOutsideWindow(uint32_t now) const;
    float Progress(uint32_t now, const Particle* p) const;
    virtual void OnReset() {}
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled != 0; }
    virtual void Apply(std::vector<Particle*>& particles) = 0;

    // Reads the kind's parameter block; false when the block is too short for its layout.
    virtual bool Read(const ByteReader& r) = 0;

    ParticleGroup* group;
    std::string name;
    uint32_t startTime = 0;
    uint32_t elapsed = 0;
    uint32_t lastStep = 0;
    uint8_t enabled = 0;
    int32_t typeId;
    uint32_t startOffset = 0;
    uint32_t windowLength = 0;

protected:
    float Scale() const;
    // The curve of the system's table with `id`, or none.
    const ParameterCurve* Curve(uint32_t id) const;
    bool ReadWindow(const ByteReader& r, size_t at);
};

}  // namespace quillon
