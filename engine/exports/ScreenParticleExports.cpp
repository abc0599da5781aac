// Screen particle effects: the exports of the screen particle effect manager. Without the
// manager every export answers as it does without one (0 or nothing).
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/effects/ScreenParticleEffectManager.h"

using quillon::exports::Guarded;

namespace {
// Null both when there is no engine and when the engine has no screen particle manager, so callers
// need just one check. The pointer is fetched again on each call and not kept, so it cannot
// outlive a stopped engine here.
quillon::ScreenParticleEffectManager* Screen() {
    quillon::EngineCore* e = quillon::CurrentEngine();
    return e ? e->GetScreenParticleEffects() : nullptr;
}
}  // namespace

extern "C" {

// The manager's unsigned id is handed out as a signed number: 0xFFFFFFFF would come out as -1. The
// other exports cast it back to the same bits, so callers must pass the id on unchanged, even when
// negative.
int32_t QL_AddScreenParticleEffect(int32_t templateId) {
    return Guarded<int32_t>("QL_AddScreenParticleEffect", [&]() -> int32_t {
        auto* s = Screen();
        return s ? static_cast<int32_t>(s->Add(static_cast<uint32_t>(templateId))) : 0;
    });
}

void QL_DeleteScreenParticleEffect(int32_t id) {
    Guarded<void>("QL_DeleteScreenParticleEffect", [&] {
        if (auto* s = Screen()) s->Delete(static_cast<uint32_t>(id));
    });
}

void QL_DeleteAllScreenParticleEffect(void) {
    Guarded<void>("QL_DeleteAllScreenParticleEffect", [] {
        if (auto* s = Screen()) s->DeleteAll();
    });
}

void QL_SetScreenParticleEffectPos(int32_t id, int32_t x, int32_t y) {
    Guarded<void>("QL_SetScreenParticleEffectPos", [&] {
        if (auto* s = Screen()) s->SetPosition(static_cast<uint32_t>(id), x, y);
    });
}

void QL_RenderScreenParticleEffect(int32_t id, int32_t x, int32_t y) {
    Guarded<void>("QL_RenderScreenParticleEffect", [&] {
        if (auto* s = Screen()) s->Render(static_cast<uint32_t>(id), x, y);
    });
}

}  // extern "C"
