// Screen: screen lock, screen texts, operation locks, pixel conversions and camera exports.
// Without an engine (or its screen locker) every export answers 0 or nothing, outputs
// untouched. The device size comes from the render device, the camera from the scene's main
// camera (else the device's view centre), the map's size from the map manager; the own
// avatar's action lock, the screen shake and the camera path belong to the player manager.
#include <cmath>
#include <string>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/ScreenCamera.h"
#include "engine/core/screen/ScreenLocker.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/exports/ScreenSwitches.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/PlayerManager.h"
#include "engine/world/SelfPlayer.h"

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

// The own avatar, when one is set.
quillon::SelfPlayer* OwnAvatar() {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players && players->GetOwnId() != -1 ? players->GetSelf() : nullptr;
}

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
    // Without a map every block is outside.
    quillon::EngineCore* engine = quillon::CurrentEngine();
    quillon::MapManager* map = engine->GetMapManager();
    const float mapBlocksWide = map ? static_cast<float>(map->GetWidth()) : 0.0f;
    const float mapBlocksHigh = map ? static_cast<float>(map->GetHeight()) : 0.0f;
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

void QL_LockMyAction(void) {
    if (quillon::SelfPlayer* own = OwnAvatar()) own->SetActionLocked(true);
}

void QL_UnlockMyAction(void) {
    if (quillon::SelfPlayer* own = OwnAvatar()) own->SetActionLocked(false);
}

void QL_SetScreenRock(uint8_t on, int32_t strengthType, int32_t durationMs) {
    if (quillon::PlayerManager* players = quillon::CurrentPlayers()) players->SetScreenShake(on != 0, durationMs, strengthType);
}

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

// The path is an array of `count` block points, the step times an array of `count` int32
// milliseconds (the time from each point to the next); `follow` makes the camera keep to it.
int32_t QL_SetCameraTrackVirtualEx(const void* path, const void* stepTimes, int32_t count, int32_t follow) {
    return Guarded<int32_t>("QL_SetCameraTrackVirtualEx", [&]() -> int32_t {
        quillon::PlayerManager* players = quillon::CurrentPlayers();
        if (!players) return 0;
        return players->SetCameraTrackPath(static_cast<const QlBlockPoint*>(path),
                                           static_cast<const int32_t*>(stepTimes), count, follow);
    });
}

int32_t QL_SetLayerVisible(int32_t mask, uint8_t visible) {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    quillon::SceneManager* scene = engine ? engine->GetSceneManager() : nullptr;
    return scene ? scene->SetLayerVisible(static_cast<uint32_t>(mask), visible != 0) : 0;
}

}  // extern "C"
