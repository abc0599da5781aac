// A particle system built from a template on the loader thread. This is the part the loader and
// the particle manager hand around; the particle groups, emitters and affectors join it with
// the particle effects.
#pragma once

#include <cstdint>

namespace quillon {

class ParticleTemplate;

class ParticleSystem {
public:
    uint32_t templateId = 0;
    uint32_t instanceId = 0;  // first value of the request
    uint32_t kind = 0;        // second value of the request
    const ParticleTemplate* source = nullptr;
    bool stopped = false;

    // Frees the system's contents and releases its template in the loader's template cache;
    // the caller then frees the object.
    static void Destroy(ParticleSystem* system);
};

}  // namespace quillon
