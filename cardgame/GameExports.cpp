/*
 * Resolves the engine functions by name into one table of pointers and hands that table out.
 * Exports binds it on the first call and returns the same table from then on, unless SetExports
 * has put another in its place or ResetExports has emptied it. A missing library or function is
 * not reported here: its pointer is null, and callers must test it or pass it through Need.
 */
#include "cardgame/GameExports.h"

#include <optional>

#include "platform/system/Folders.h"
#include "platform/system/Library.h"

namespace GameExports {

namespace {

// Empty means not bound yet, which differs from a bound table full of nulls: the latter is kept
// and not retried.
std::optional<Table> g_gameExports;

// F is deduced from the table member, so the member's declared signature must match the library's
// function; the cast checks nothing.
template <class F>
void BindOne(void* library, F& function, const char* name) {
    function = library ? reinterpret_cast<F>(platform::sys::LibraryFunction(library, name)) : nullptr;
}

Table BindGameExports() {
    Table t;
    // The handle is not closed, as the pointers are usable only while the library stays loaded.
    void* library = platform::sys::OpenLibrary("libQuillonEx.so", platform::sys::ProgramFolder());
    BindOne(library, t.GetEngineTime, "QL_GetEngineTime");
    BindOne(library, t.EndRender, "QL_EndRender");
    BindOne(library, t.DeviceWidth, "QL_DeviceWidth");
    BindOne(library, t.DeviceHeight, "QL_DeviceHeight");
    BindOne(library, t.Card_SetDeskType, "QL_Card_SetDeskType");
    BindOne(library, t.Card_CreateDeskSeat, "QL_Card_CreateDeskSeat");
    BindOne(library, t.Card_SetDeskSeatHoldCardStyle, "QL_Card_SetDeskSeatHoldCardStyle");
    BindOne(library, t.Card_SetDeskSeatPos, "QL_Card_SetDeskSeatPos");
    BindOne(library, t.Card_SetDeskSeatShowPos, "QL_Card_SetDeskSeatShowPos");
    BindOne(library, t.Card_SetDeskShowPos, "QL_Card_SetDeskShowPos");
    BindOne(library, t.Card_GetGameStatus, "QL_Card_GetGameStatus");
    BindOne(library, t.Card_DeleteGameSound, "QL_Card_DeleteGameSound");
    BindOne(library, t.ClearFinalCard, "QL_ClearFinalCard");
    BindOne(library, t.Card_SetDeskSeatCard, "QL_Card_SetDeskSeatCard");
    BindOne(library, t.Card_BeginDealCard, "QL_Card_BeginDealCard");
    BindOne(library, t.Card_ShowFinalCard, "QL_Card_ShowFinalCard");
    BindOne(library, t.Card_PutUpCard, "QL_Card_PutUpCard");
    BindOne(library, t.Card_PutDownCard, "QL_Card_PutDownCard");
    BindOne(library, t.Card_ShowCardOutByIndex, "QL_Card_ShowCardOutByIndex");
    BindOne(library, t.Card_ShowCardOutByValue, "QL_Card_ShowCardOutByValue");
    BindOne(library, t.Card_ClearShowOutCard, "QL_Card_ClearShowOutCard");
    BindOne(library, t.Card_GetCardByRect, "QL_Card_GetCardByRect");
    BindOne(library, t.SetPlayerStone, "QL_SetPlayerStone");
    BindOne(library, t.GetCursorPos, "QL_GetCursorPos");
    BindOne(library, t.GetPickInfo, "QL_GetPickInfo");
    BindOne(library, t.AddNewEffect, "QL_AddNewEffect");
    BindOne(library, t.Card_ShowHandCard, "QL_Card_ShowHandCard");
    BindOne(library, t.Card_ClearDesk, "QL_Card_ClearDesk");
    return t;
}

}  // namespace

// The reference points into the optional; do not hold it across ResetExports.
const Table& Exports() {
    if (!g_gameExports) g_gameExports = BindGameExports();
    return *g_gameExports;
}

// Installed before the first Exports call, the copy keeps the library from being opened.
void SetExports(const Table& table) { g_gameExports = table; }
void ResetExports() { g_gameExports.reset(); }

}  // namespace GameExports
