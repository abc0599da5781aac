// Picking and scene: QL_GetPickInfo, QL_SetPickType, QL_ClearMapSence.
#include <cstring>

#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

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

// The map scene belongs to the map manager, which this form of the engine does not make yet.
void QL_ClearMapSence(void) {
    Guarded<void>("QL_ClearMapSence", [] {});
}

}  // extern "C"
