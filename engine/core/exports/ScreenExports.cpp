// Screen: screen lock, screen texts, operation locks, pixel conversions and camera exports.
// Without an engine (or its screen locker) every export answers 0 or nothing, outputs
// untouched. The device size comes from the render device, the camera from the scene's main
// camera (else the device's view centre). The own avatar, the player manager and the scene's
// layers are not made by this form of the engine: their exports answer as without them.
#include <cmath>
#include <string>

#include "engine/core/RenderDevice.h"
#include "engine/core/ScreenCamera.h"
#include "engine/core/ScreenLocker.h"
#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"
#include "engine/core/exports/ScreenSwitches.h"

using quillon::exports::Guarded;

namespace {

quillon::ScreenLocker* Locker() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetScreenLocker() : nullptr;
}

// Camera position and device size, for the conversions.
struct View {
    float cx = 0, cy = 0, width = 0, height = 0;
};

View CurrentView() {
    View v;
    quillon::MainCameraPosition(v.cx, v.cy);
    quillon::ScreenDeviceSize(v.width, v.height);
    return v;
}

}  // namespace

extern "C" {

void QL_LockScreen(uint32_t colour, int32_t type) {
    Guarded<void>("QL_LockScreen", [&] {
        if (quillon::ScreenLocker* locker = Locker()) locker->Lock(type, colour);
    });
}

void QL_UnLockScreen(void) {
    Guarded<void>("QL_UnLockScreen", [] {
        if (quillon::ScreenLocker* locker = Locker()) locker->Unlock();
    });
}

void QL_AddScreenText(const char* fontKey, const char* text, uint32_t colour, int32_t kind) {
    Guarded<void>("QL_AddScreenText", [&] {
        quillon::ScreenLocker* locker = Locker();
        if (locker && fontKey && text) locker->AddText(text, fontKey, colour, kind);
    });
}

void QL_ClearScreenText(void) {
    Guarded<void>("QL_ClearScreenText", [] {
        if (quillon::ScreenLocker* locker = Locker()) locker->ClearTexts();
    });
}

void QL_LockOperation(int32_t ms) {
    if (quillon::EngineCore* engine = quillon::CurrentEngine()) {
        quillon::ScreenSwitches::LockOperation(static_cast<uint32_t>(engine->GetTimeMs()), ms);
    }
}

void QL_UnLockOperation(void) {
    if (quillon::CurrentEngine()) quillon::ScreenSwitches::UnlockOperation();
}

void QL_WorldPixPos2DevicePixPos(float x, float y, float* out) {
    if (!out || !quillon::CurrentEngine()) return;
    const View v = CurrentView();
    out[0] = std::floor(x - v.cx + v.width / 2);
    out[1] = std::floor(v.cy + y + v.height / 2);
}

void QL_DevicePixPos2WorldPos(float x, float y, float* out) {
    if (!out || !quillon::CurrentEngine()) return;
    const View v = CurrentView();
    const float wx = std::floor(x - v.width / 2 + v.cx);
    const float wy = std::floor(v.height / 2 - y + v.cy);
    const float bx = std::floor(wx / 4), by = std::floor(-wy / 4);
    // The map's size in blocks is the map manager's; without a map every block is outside.
    const float mapBlocksWide = 0, mapBlocksHigh = 0;
    if (bx < 0 || by < 0 || bx >= 8 * mapBlocksWide || by >= 8 * mapBlocksHigh) {
        out[0] = out[1] = -1;
        return;
    }
    out[0] = bx;
    out[1] = by;
}

void QL_DevicePixPos2WorldPixPos(float x, float y, float* out) {
    if (!out || !quillon::CurrentEngine()) return;
    const View v = CurrentView();
    out[0] = std::floor(x - v.width / 2 + v.cx);
    out[1] = -std::floor(v.height / 2 - y + v.cy);
}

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

void QL_GetCameraPosition(float* out) {
    if (!out || !quillon::CurrentEngine()) return;
    const View v = CurrentView();
    out[0] = std::floor(v.cx / 4);
    out[1] = std::floor(-v.cy / 4);
}

int32_t QL_SetCameraTrackVirtualEx(const void*, const void*, int32_t, int32_t) {
    return Guarded<int32_t>("QL_SetCameraTrackVirtualEx", []() -> int32_t { return 0; });
}

int32_t QL_SetLayerVisible(int32_t, uint8_t) { return 0; }

}  // extern "C"
