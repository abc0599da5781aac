// Cursor and selection: the game cursor, clicker and selection-marker exports. Without an
// engine or a game cursor (or, for the selection, a player manager) every export answers 0 or
// nothing, outputs untouched.
#include <string>

#include "engine/core/cursor/GameCursor.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/QuillonExports.h"
#include "engine/world/PlayerManager.h"

namespace {

// Passes C calls on to the engine's game cursor and, for selection, to its player manager. Each
// call fetches its target again from the current engine, since both are made in the engine's first
// stage and destroyed at Shutdown. Flags become booleans on the way except the visibility value,
// and calls with a null name stop here.
quillon::GameCursor* Cursor() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetGameCursor() : nullptr;
}

}  // namespace

extern "C" {

int32_t QL_SelectPlayer(int32_t id) {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    quillon::PlayerManager* players = engine ? engine->GetPlayerManager() : nullptr;
    // The && binds before the ?:, so a missing manager and a refused selection both answer 0.
    return players && players->SelectPlayer(id) ? 1 : 0;
}

void QL_UnSelect(void) {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    if (quillon::PlayerManager* players = engine ? engine->GetPlayerManager() : nullptr) players->UnSelect();
}

void QL_SetCursorTag(const char* name, int32_t number, int32_t isDefault) {
    if (quillon::GameCursor* cursor = Cursor(); cursor && name) cursor->AddCursorTag(name, number, isDefault != 0);
}

void QL_SetNowUseCursor(const char* name) {
    if (quillon::GameCursor* cursor = Cursor(); cursor && name) cursor->SetCursor(name);
}

int32_t QL_GetCursorPos(int32_t* x, int32_t* y) {
    quillon::GameCursor* cursor = Cursor();
    if (!cursor) return 0;
    // The position is read into locals so that either output pointer may be null.
    int32_t px = 0, py = 0;
    cursor->GetPosition(px, py);
    if (x) *x = px;
    if (y) *y = py;
    // The answer is the y coordinate, not a success flag: a cursor at (120, 45) gives 45, and one
    // at y 0 gives the same 0 as no cursor.
    return py;
}

int32_t QL_SetNowUseClicker(const char* name) {
    quillon::GameCursor* cursor = Cursor();
    return cursor && name ? cursor->SetClicker(name) : 0;
}

void QL_ShowClicker(int32_t world, int32_t x, int32_t y, const char* name) {
    quillon::GameCursor* cursor = Cursor();
    if (!cursor || !name) return;
    // ShowClicker takes the address of a std::string, so the name is copied into a local that
    // lives until the call returns.
    const std::string clicker(name);
    cursor->ShowClicker(world != 0, x, y, &clicker);
}

void QL_SetClickerTag(const char* name, int32_t number, int32_t isDefault) {
    if (quillon::GameCursor* cursor = Cursor(); cursor && name) cursor->AddClickerTag(name, number, isDefault != 0);
}

void QL_SetCursorType(int32_t type) {
    if (quillon::GameCursor* cursor = Cursor()) cursor->SetCursorType(type);
}

int32_t QL_SetCursorVisible(int32_t visible) {
    quillon::GameCursor* cursor = Cursor();
    // The number goes through as it is, not reduced to 0 or 1, and the answer is whatever
    // SetVisible returns.
    return cursor ? cursor->SetVisible(visible) : 0;
}

}  // extern "C"
