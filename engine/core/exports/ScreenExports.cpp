// Screen: screen lock, screen texts, operation locks, pixel conversions and camera exports.
// The screen locker (with the scene and player managers) is not made by this form of the engine: every
// export answers as it does without one (0, null or nothing; outputs untouched). The device size comes from
// the render device when one exists; the operation and moving locks are process-wide switches that need
// only the engine's clock.
#include "engine/core/RenderDevice.h"
#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"
#include "engine/core/exports/ScreenSwitches.h"

using quillon::exports::Guarded;

extern "C" {

void QL_LockScreen(uint32_t, int32_t) {
    Guarded<void>("QL_LockScreen", [] {});
}

void QL_UnLockScreen(void) {
    Guarded<void>("QL_UnLockScreen", [] {});
}

void QL_AddScreenText(const char*, const char*, uint32_t, int32_t) {
    Guarded<void>("QL_AddScreenText", [] {});
}

void QL_ClearScreenText(void) {
    Guarded<void>("QL_ClearScreenText", [] {});
}

void QL_LockOperation(int32_t ms) {
    if (quillon::EngineCore* engine = quillon::CurrentEngine()) {
        quillon::ScreenSwitches::LockOperation(static_cast<uint32_t>(engine->GetTimeMs()), ms);
    }
}

void QL_UnLockOperation(void) {
    if (quillon::CurrentEngine()) quillon::ScreenSwitches::UnlockOperation();
}

void QL_WorldPixPos2DevicePixPos(float, float, float*) {}

void QL_DevicePixPos2WorldPos(float, float, float*) {}

void QL_DevicePixPos2WorldPixPos(float, float, float*) {}

int32_t QL_DeviceWidth(void) {
    quillon::RenderDevice* device = quillon::RenderDevice::Instance();
    if (!device) return 0;
    float width = 0, height = 0;
    device->GetDeviceSize(width, height);
    return static_cast<int32_t>(width);
}

int32_t QL_DeviceHeight(void) {
    quillon::RenderDevice* device = quillon::RenderDevice::Instance();
    if (!device) return 0;
    float width = 0, height = 0;
    device->GetDeviceSize(width, height);
    return static_cast<int32_t>(height);
}

void QL_LockMyAction(void) {}

void QL_UnlockMyAction(void) {}

void QL_SetScreenRock(uint8_t, int32_t, int32_t) {}

void QL_LockMoving(int32_t ms) {
    if (quillon::EngineCore* engine = quillon::CurrentEngine()) {
        quillon::ScreenSwitches::LockMoving(static_cast<uint32_t>(engine->GetTimeMs()), ms);
    }
}

void QL_UnLockMoving(void) {
    if (quillon::CurrentEngine()) quillon::ScreenSwitches::UnlockMoving();
}

void QL_GetCameraPosition(float*) {}

int32_t QL_SetCameraTrackVirtualEx(const void*, const void*, int32_t, int32_t) {
    return Guarded<int32_t>("QL_SetCameraTrackVirtualEx", []() -> int32_t { return 0; });
}

int32_t QL_SetLayerVisible(int32_t, uint8_t) { return 0; }

}  // extern "C"
