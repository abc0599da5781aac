// Picking and scene: QL_GetPickInfo, QL_SetPickType, QL_ClearMapSence.
#include <cstring>

#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/world/MapManager.h"

using quillon::CurrentEngine;
using quillon::EngineCore;
using quillon::exports::Guarded;

extern "C" {

int32_t QL_GetPickInfo(QlPlayerTag* record) {
    EngineCore* engine = CurrentEngine();
    if (!engine || !engine->pickValid) return 0;
    if (record) std::memcpy(record, &engine->pick, sizeof *record);
    return 1;
}

void QL_SetPickType(int32_t type) {
    if (EngineCore* engine = CurrentEngine()) engine->pickType = type;
}

// The map manager drops the players, the goods, the map's effects and the scene's cells.
void QL_ClearMapSence(void) {
    Guarded<void>("QL_ClearMapSence", [] {
        EngineCore* engine = CurrentEngine();
        if (quillon::MapManager* map = engine ? engine->GetMapManager() : nullptr) map->ClearMapScene();
    });
}

}  // extern "C"
