// Time: QL_AdjustServerTime, QL_GetNowSvrTime, QL_GetEngineTime, QL_SvrToEngTime. Without an
// engine they answer 0.
#include "engine/core/clock/ServerTime.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/QuillonExports.h"

using quillon::CurrentEngine;
using quillon::EngineCore;
namespace ServerTime = quillon::ServerTime;

extern "C" {

// Stores the server offset on the engine, where QL_GetNowSvrTime and QL_SvrToEngTime read it; a
// later call replaces it. Answers 1 once stored, 0 without an engine.
int32_t QL_AdjustServerTime(uint32_t elapsedMs, double serverMs, int32_t unused) {
    (void)unused;
    EngineCore* engine = CurrentEngine();
    if (!engine) return 0;
    engine->serverOffset = ServerTime::AdjustOffset(engine->GetTimeMs(), elapsedMs, serverMs);
    return 1;
}

double QL_GetNowSvrTime(void) {
    EngineCore* engine = CurrentEngine();
    return engine ? ServerTime::NowServerTime(engine->GetTimeMs(), engine->serverOffset) : 0.0;
}

// Does not use the server offset, so QL_AdjustServerTime leaves its answer unchanged.
double QL_GetEngineTime(void) {
    EngineCore* engine = CurrentEngine();
    return engine ? ServerTime::EngineTime(engine->GetTimeMs()) : 0.0;
}

// Converts with the offset held at the time of the call, so results obtained before a new
// adjustment are not updated.
double QL_SvrToEngTime(double serverMs) {
    EngineCore* engine = CurrentEngine();
    return engine ? ServerTime::ServerToEngine(serverMs, engine->serverOffset) : 0.0;
}

}  // extern "C"
