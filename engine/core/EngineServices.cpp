/*
 * Keeps one unowned pointer to the running engine and reads the engine clock through it; a later
 * registration replaces an earlier one.
 */
#include "engine/core/EngineServices.h"

namespace quillon {

namespace {
EngineServices* g_current = nullptr;
}  // namespace

EngineServices* EngineServices::Current() { return g_current; }

void EngineServices::Register(EngineServices* engine) { g_current = engine; }

void EngineServices::Unregister(EngineServices* engine) {
    // An engine that has already been replaced leaves the newer registration in place.
    if (g_current == engine) g_current = nullptr;
}

uint32_t EngineTimeMs() {
    EngineServices* engine = EngineServices::Current();
    return engine ? static_cast<uint32_t>(engine->GetTimeMs()) : 0u;
}

}  // namespace quillon
