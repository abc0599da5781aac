// Frame: QL_BeginRender, QL_EndRender, QL_SetFrameTip, QL_ResizeScene, QL_SetGameStart,
// QL_SetVerticalSynchro. The frame pair keeps the engine's frame clock and frames per second;
// the drawing steps join as the device, the scene and the overlays are built.
#include "engine/core/RenderDevice.h"
#include "engine/core/RenderQueue2D.h"
#include "engine/core/ScreenLocker.h"
#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::CurrentEngine;
using quillon::EngineCore;
using quillon::exports::Guarded;

extern "C" {

void QL_BeginRender(void) {
    EngineCore* engine = CurrentEngine();
    if (!engine) return;
    engine->frameStart = static_cast<uint32_t>(engine->GetTimeMs());
    engine->RenderMapEffectStep();
    if (!engine->worldRendering) return;
    if (quillon::RenderQueue2D* queue = engine->GetRenderQueue2D()) queue->RenderLower(true);
}

uint32_t QL_EndRender(void) {
    EngineCore* engine = CurrentEngine();
    if (!engine) return 0;
    quillon::RenderQueue2D* queue = engine->GetRenderQueue2D();
    quillon::RenderDevice* device = quillon::RenderDevice::Instance();
    if (queue && engine->worldRendering && !(device && device->IsLost())) queue->RenderUpper(true);
    // Frames per second over windows of 500 ms; the frame that closes a window is not counted.
    if (engine->frameStart - engine->fpsWindowStart >= 500u) {
        engine->framesPerSecond = 2 * engine->frameCount;
        engine->frameCount = 0;
        engine->fpsWindowStart = engine->frameStart;
    } else {
        ++engine->frameCount;
    }
    return engine->frameStart;
}

int32_t QL_SetFrameTip(int32_t tip) {
    EngineCore* engine = CurrentEngine();
    if (!engine) return 0;
    engine->frameTip = static_cast<int16_t>(tip);
    return engine->frameTip;
}

void QL_ResizeScene(int32_t width, int32_t height, uint8_t force) {
    Guarded<void>("QL_ResizeScene", [&] {
        EngineCore* engine = CurrentEngine();
        if (!engine || width <= 0 || height <= 0) return;
        const bool changed = force != 0 || width != engine->width || height != engine->height;
        engine->width = width;
        engine->height = height;
        if (!changed) return;
        if (quillon::ScreenLocker* locker = engine->GetScreenLocker()) locker->OnResize(width, height);
    });
}

void QL_SetGameStart(uint8_t started) {
    Guarded<void>("QL_SetGameStart", [&] {
        EngineCore* engine = CurrentEngine();
        if (!engine) return;
        engine->gameStarted = started;
        engine->mapName.clear();
    });
}

int32_t QL_SetVerticalSynchro(int32_t on) { return CurrentEngine() ? on : 0; }

}  // extern "C"
