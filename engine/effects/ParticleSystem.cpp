#include "engine/effects/ParticleSystem.h"

#include "engine/core/resources/DataFileLoader.h"

namespace quillon {

void ParticleSystem::Destroy(ParticleSystem* system) {
    if (!system || !system->source) return;
    system->source = nullptr;
    if (DataFileLoader* loader = DataFileLoader::Instance()) loader->ReleaseCachedObject(system->templateId);
}

}  // namespace quillon
