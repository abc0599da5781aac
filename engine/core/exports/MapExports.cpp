// Map: the map, mini-map and path-finding exports.
// QL_changeMap loads the map through the engine object. The map manager reads the map's header
// and walk grid so far; the other exports answer as they do with no map loaded (0, null or
// nothing; outputs untouched) until its mini map, path finding and pictures come.
#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

int32_t QL_changeMap(const char* path, int32_t x, int32_t y) {
    return Guarded<int32_t>("QL_changeMap", [&]() -> int32_t {
        quillon::EngineCore* engine = quillon::CurrentEngine();
        if (!engine || !path) return 0;
        return engine->ChangeMap(path, x, y) ? 1 : 0;
    });
}

int32_t QL_GetMapName(char*, const char*) {
    return Guarded<int32_t>("QL_GetMapName", []() -> int32_t { return 0; });
}

int32_t QL_WorldWidth(void) { return 0; }

int32_t QL_WorldHeight(void) { return 0; }

int32_t QL_GetPointBlock(int32_t, int32_t) { return 255; }

void QL_MinMapInit(float, float, int32_t) {}

void QL_SetMiniMapPos(float, float) {
    Guarded<void>("QL_SetMiniMapPos", [] {});
}

void QL_BlowUp(void) {
    Guarded<void>("QL_BlowUp", [] {});
}

void QL_Dwindle(void) {
    Guarded<void>("QL_Dwindle", [] {});
}

void QL_SetMiniMapVisible(uint8_t) {}

int32_t QL_GetMiniMapVisible(void) { return 0; }

void QL_SetNpcTag(int32_t, int32_t) {}

int32_t QL_GetMapPicture(QlMapPictureInfo*, const char*) {
    return Guarded<int32_t>("QL_GetMapPicture", []() -> int32_t { return 0; });
}

void QL_SetNpcTagVisible(int32_t, uint8_t) {}

int32_t QL_GetDirection(int32_t, int32_t, int32_t, int32_t) {
    return Guarded<int32_t>("QL_GetDirection", []() -> int32_t { return 0; });
}

int32_t QL_CanArrived(int32_t, int32_t, uint8_t) { return 0; }

int32_t QL_GetMapLayer(void) { return 100; }

int16_t QL_GetFormatPath(const QlBlockPoint*, const QlBlockPoint*, QlPathTurnPoint*) {
    return Guarded<int16_t>("QL_GetFormatPath", []() -> int16_t { return 0; });
}

int16_t QL_GetBigPath(QlBlockPoint**) {
    return Guarded<int16_t>("QL_GetBigPath", []() -> int16_t { return 0; });
}

void QL_ReleaseBigPath(void*) {
    Guarded<void>("QL_ReleaseBigPath", [] {});
}

void QL_SetDynamicBlockInfo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    Guarded<void>("QL_SetDynamicBlockInfo", [] {});
}

int32_t QL_GetMapExtInfo(int32_t, const char*) {
    return Guarded<int32_t>("QL_GetMapExtInfo", []() -> int32_t { return 0; });
}

}  // extern "C"
