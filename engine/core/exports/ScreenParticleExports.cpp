// Screen particle effects: the exports of the screen particle effect manager.
// The screen particle effect manager is not made by this form of the engine: every export answers as it does
// without one (0, null or nothing; outputs untouched).
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

int32_t QL_AddScreenParticleEffect(int32_t) {
    return Guarded<int32_t>("QL_AddScreenParticleEffect", []() -> int32_t { return 0; });
}

void QL_DeleteScreenParticleEffect(int32_t) {
    Guarded<void>("QL_DeleteScreenParticleEffect", [] {});
}

void QL_DeleteAllScreenParticleEffect(void) {
    Guarded<void>("QL_DeleteAllScreenParticleEffect", [] {});
}

void QL_SetScreenParticleEffectPos(int32_t, int32_t, int32_t) {
    Guarded<void>("QL_SetScreenParticleEffectPos", [] {});
}

void QL_RenderScreenParticleEffect(int32_t, int32_t, int32_t) {
    Guarded<void>("QL_RenderScreenParticleEffect", [] {});
}

}  // extern "C"
