// Frame: QL_BeginRender, QL_EndRender, QL_SetFrameTip, QL_ResizeScene, QL_SetGameStart,
// QL_SetVerticalSynchro. The frame pair runs the engine object's frame begin and end.
#include "engine/core/device/RenderDevice.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"

using quillon::CurrentEngine;
using quillon::EngineCore;
using quillon::exports::Guarded;

extern "C" {

void QL_BeginRender(void) {
    if (EngineCore* engine = CurrentEngine()) engine->BeginRender();
}

uint32_t QL_EndRender(void) {
    EngineCore* engine = CurrentEngine();
    return engine ? engine->EndRender() : 0;
}

int32_t QL_SetFrameTip(int32_t tip) {
    EngineCore* engine = CurrentEngine();
    if (!engine) return 0;
    // Just the low 16 bits are kept, and the stored value is what the host gets back: 70000
    // returns 4464.
    engine->frameTip = static_cast<int16_t>(tip);
    return engine->frameTip;
}

void QL_ResizeScene(int32_t width, int32_t height, uint8_t force) {
    Guarded<void>("QL_ResizeScene", [&] {
        // Any non-zero byte counts as force.
        if (EngineCore* engine = CurrentEngine()) engine->ResizeScene(width, height, force != 0);
    });
}

void QL_SetGameStart(uint8_t started) {
    Guarded<void>("QL_SetGameStart", [&] {
        // The byte goes on unchanged here, without being reduced to true or false.
        if (EngineCore* engine = CurrentEngine()) engine->SetGameStart(started);
    });
}

int32_t QL_SetVerticalSynchro(int32_t on) {
    EngineCore* engine = CurrentEngine();
    if (!engine) return 0;
    // An engine may have no device yet. The export still answers with the requested value, so the
    // result shows that an engine exists, not that a device took the setting.
    if (quillon::RenderDevice* device = engine->GetRenderDevice()) device->SetWaitForVerticalBlank(on);
    return on;
}

}  // extern "C"
