// The creator registries of emitters and affectors by type id. The particle manager makes the
// two registries and one creator per kind; a group creates its emitters and affectors through
// them when its template is built.
#pragma once

#include <cstdint>
#include <map>

namespace quillon {

class ParticleAffector;
class ParticleEmitter;
class ParticleGroup;

class EmitterCreator {
public:
    virtual ~EmitterCreator() = default;
    virtual ParticleEmitter* Create(ParticleGroup* group) const = 0;
};

class AffectorCreator {
public:
    virtual ~AffectorCreator() = default;
    virtual ParticleAffector* Create(ParticleGroup* group) const = 0;
};

class ParticleEmitterFactory {
public:
    ParticleEmitterFactory();
    ~ParticleEmitterFactory();
    static ParticleEmitterFactory* Instance();
    // False when the id is registered already.
    bool Register(int32_t typeId, EmitterCreator* creator);
    ParticleEmitter* Create(int32_t typeId, ParticleGroup* group) const;

private:
    std::map<int32_t, EmitterCreator*> creators_;
};

class ParticleAffectorFactory {
public:
    ParticleAffectorFactory();
    ~ParticleAffectorFactory();
    static ParticleAffectorFactory* Instance();
    bool Register(int32_t typeId, AffectorCreator* creator);
    ParticleAffector* Create(int32_t typeId, ParticleGroup* group) const;

private:
    std::map<int32_t, AffectorCreator*> creators_;
};

// Registers the thirteen emitter creators (ids 2 to 14) and the fifteen affector creators
// (ids 1, 12, 13, 2 to 11, 14, 15, in that order) into the registries and into the two maps.
void RegisterParticleCreators(std::map<int32_t, EmitterCreator*>& emitters,
                              std::map<int32_t, AffectorCreator*>& affectors);

}  // namespace quillon
