// Map-change effect: QL_PlayMapEffect, QL_SetNotPlayMapEffect.
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"

using quillon::CurrentEngine;
using quillon::EngineCore;
using quillon::exports::Guarded;

extern "C" {

// World rendering off and the effect waiting; the effect itself starts once the 2D render
// queue exists (until then the next frame finds no effect running and turns the world on).
void QL_PlayMapEffect(void) {
    Guarded<void>("QL_PlayMapEffect", [] {
        EngineCore* engine = CurrentEngine();
        if (!engine) return;
        engine->PlayMapEffect();
    });
}

void QL_SetNotPlayMapEffect(uint8_t skip) {
    if (EngineCore* engine = CurrentEngine()) engine->skipNextEffect = skip != 0;
}

}  // extern "C"
