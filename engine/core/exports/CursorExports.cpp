// Cursor and selection: the game cursor, clicker and selection-marker exports.
// The game cursor is not made by this form of the engine: every export answers as it does
// without one (0, null or nothing; outputs untouched).
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

int32_t QL_SelectPlayer(int32_t) { return 0; }

void QL_UnSelect(void) {}

void QL_SetCursorTag(const char*, int32_t, int32_t) {}

void QL_SetNowUseCursor(const char*) {}

int32_t QL_GetCursorPos(int32_t*, int32_t*) { return 0; }

int32_t QL_SetNowUseClicker(const char*) { return 0; }

void QL_ShowClicker(int32_t, int32_t, int32_t, const char*) {}

void QL_SetClickerTag(const char*, int32_t, int32_t) {}

void QL_SetCursorType(int32_t) {}

int32_t QL_SetCursorVisible(int32_t) { return 0; }

}  // extern "C"
