// Map: the map, mini-map and path-finding exports.
// QL_changeMap loads the map through the engine object; the queries ask the map manager (size,
// name, walk flags, layer, extension bytes, directions, passability, straight legs and the
// remembered path); the mini-map exports place, zoom and show the engine's mini map and its
// tags. Without an engine or a map they answer as for an empty map; without an engine or mini
// map the mini-map exports answer 0 or do nothing (outputs untouched). Dynamic blocks go to the
// map manager's dynamic layer, which passability reads.
#include <vector>

#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/world/Direction.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"
#include "engine/world/StraightPath.h"

using quillon::exports::Guarded;

namespace {

quillon::MapManager* Map() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetMapManager() : nullptr;
}

quillon::MiniMap* Mini() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetMiniMap() : nullptr;
}

}  // namespace

extern "C" {

int32_t QL_changeMap(const char* path, int32_t x, int32_t y) {
    return Guarded<int32_t>("QL_changeMap", [&]() -> int32_t {
        quillon::EngineCore* engine = quillon::CurrentEngine();
        if (!engine || !path) return 0;
        return engine->ChangeMap(path, x, y) ? 1 : 0;
    });
}

int32_t QL_GetMapName(char* out, const char* path) {
    return Guarded<int32_t>("QL_GetMapName", [&]() -> int32_t {
        quillon::MapManager* map = Map();
        return map ? map->GetMapNameBytes(out, path) : 0;
    });
}

// Eight units per block (not four), as the clients expect.
int32_t QL_WorldWidth(void) {
    quillon::MapManager* map = Map();
    return map ? map->GetWidth() * 8 : 0;
}

int32_t QL_WorldHeight(void) {
    quillon::MapManager* map = Map();
    return map ? map->GetHeight() * 8 : 0;
}

// The walk flag byte from the file (the dynamic layer is not included); 255 outside the map.
int32_t QL_GetPointBlock(int32_t x, int32_t y) {
    quillon::MapManager* map = Map();
    return map ? map->GetWalkFlag(x, y) : 255;
}

void QL_MinMapInit(float x, float y, int32_t size) {
    if (quillon::MiniMap* mini = Mini()) mini->Init(x, y, size);
}

void QL_SetMiniMapPos(float x, float y) {
    Guarded<void>("QL_SetMiniMapPos", [&] {
        if (quillon::MiniMap* mini = Mini()) mini->SetPosition(x, y);
    });
}

void QL_BlowUp(void) {
    Guarded<void>("QL_BlowUp", [] {
        if (quillon::MiniMap* mini = Mini()) mini->ZoomIn();
    });
}

void QL_Dwindle(void) {
    Guarded<void>("QL_Dwindle", [] {
        if (quillon::MiniMap* mini = Mini()) mini->ZoomOut();
    });
}

void QL_SetMiniMapVisible(uint8_t shown) {
    if (quillon::MiniMap* mini = Mini()) mini->SetShown(shown != 0);
}

int32_t QL_GetMiniMapVisible(void) {
    quillon::MiniMap* mini = Mini();
    return mini && mini->IsShown() ? 1 : 0;
}

// A kind already in the table keeps its first number; the table becomes pictures at the
// second start stage.
void QL_SetNpcTag(int32_t kind, int32_t number) {
    if (quillon::MiniMap* mini = Mini()) mini->SetNpcTag(kind, number);
}

// From the file at `path`, or from the loaded map without one. The caller frees the bitmap.
int32_t QL_GetMapPicture(QlMapPictureInfo* info, const char* path) {
    return Guarded<int32_t>("QL_GetMapPicture", [&]() -> int32_t {
        quillon::MiniMap* mini = Mini();
        if (!mini || !info) return 0;
        return mini->ExportPicture(*info, path) ? 1 : 0;
    });
}

void QL_SetNpcTagVisible(int32_t kind, uint8_t visible) {
    if (quillon::MiniMap* mini = Mini()) mini->SetTagVisible(kind, visible != 0);
}

int32_t QL_GetDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Guarded<int32_t>("QL_GetDirection", [&]() -> int32_t { return quillon::DirectionOf(x1, y1, x2, y2); });
}

int32_t QL_CanArrived(int32_t x, int32_t y, uint8_t ignoreDynamic) {
    quillon::MapManager* map = Map();
    return map && map->IsPassable(x, y, ignoreDynamic != 0) ? 1 : 0;
}

int32_t QL_GetMapLayer(void) {
    quillon::MapManager* map = Map();
    return map ? map->GetMapLayer() : 100;
}

// One record per leg (its start and direction), then the last leg's end; 0 when the blocks are
// the same or a pointer is missing.
int16_t QL_GetFormatPath(const QlBlockPoint* from, const QlBlockPoint* to, QlPathTurnPoint* out) {
    return Guarded<int16_t>("QL_GetFormatPath", [&]() -> int16_t {
        if (!from || !to || !out) return 0;
        std::vector<quillon::PathSegment> legs;
        if (!quillon::FormatStraightPath({from->x, from->y}, {to->x, to->y}, legs) || legs.empty()) return 0;
        int16_t n = 0;
        for (const quillon::PathSegment& leg : legs) {
            out[n++] = {static_cast<int16_t>(leg.startX), static_cast<int16_t>(leg.startY),
                        static_cast<int16_t>(leg.direction)};
        }
        const quillon::PathSegment& last = legs.back();
        out[n++] = {static_cast<int16_t>(last.endX), static_cast<int16_t>(last.endY), static_cast<int16_t>(last.direction)};
        return n;
    });
}

// The table stays with the map manager; the caller never frees it.
int16_t QL_GetBigPath(QlBlockPoint** points) {
    return Guarded<int16_t>("QL_GetBigPath", [&]() -> int16_t {
        if (points) *points = nullptr;
        quillon::MapManager* map = Map();
        return map ? static_cast<int16_t>(map->GetBigPath(points)) : 0;
    });
}

void QL_ReleaseBigPath(void*) {
    Guarded<void>("QL_ReleaseBigPath", [] {});
}

void QL_SetDynamicBlockInfo(int32_t key, int32_t add, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                            int32_t life) {
    Guarded<void>("QL_SetDynamicBlockInfo", [&] {
        if (quillon::MapManager* map = Map()) map->SetDynamicBlocks(key, add != 0, x1, y1, x2, y2, width, life);
    });
}

int32_t QL_GetMapExtInfo(int32_t index, const char* path) {
    return Guarded<int32_t>("QL_GetMapExtInfo", [&]() -> int32_t {
        quillon::MapManager* map = Map();
        return map ? map->GetMapExtInfo(index, path) : 0;
    });
}

}  // extern "C"
