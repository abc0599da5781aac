// The engine exports only the game client calls (its frame clock, the end of a frame and the
// card desk), bound by name from libQuillonEx.so on first use like the shared wrappers' table.
// A test may install a table of its own; a member left null is a function the library lacks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/ErrorTrap.h"

// One end of an effect (engine/exports/QuillonExports.h): kind 1 a player, 3 a map cell.
struct QlEffectAnchor;
struct QlPlayerTag;

namespace GameExports {

struct Table {
    double (*GetEngineTime)() = nullptr;
    uint32_t (*EndRender)() = nullptr;
    int32_t (*DeviceWidth)() = nullptr;
    int32_t (*DeviceHeight)() = nullptr;
    void (*Card_SetDeskType)(int32_t type) = nullptr;
    intptr_t (*Card_CreateDeskSeat)(int32_t seat) = nullptr;
    void (*Card_SetDeskSeatHoldCardStyle)(int32_t seat, int32_t style, int32_t raisable) = nullptr;
    void (*Card_SetDeskSeatPos)(int32_t seat, const float* point) = nullptr;
    void (*Card_SetDeskSeatShowPos)(int32_t seat, const float* point, int32_t spacing) = nullptr;
    void (*Card_SetDeskShowPos)(const float* point) = nullptr;
    int32_t (*Card_GetGameStatus)() = nullptr;  // the desk's deal status: 2 preparing, 3 dealing
    void (*Card_DeleteGameSound)(int32_t number) = nullptr;
    void (*ClearFinalCard)() = nullptr;  // takes the face-up bottom cards off the desk
    // A seat's hand from a card list (byte 0 the count, then suit and value per card; the desk
    // writes each face-up card's object id back over its pair), the deal, the bottom cards.
    void (*Card_SetDeskSeatCard)(int32_t seat, uint8_t* cardByteList) = nullptr;
    void (*Card_BeginDealCard)(int32_t perSeat, int32_t deck, int32_t durationMs) = nullptr;
    void (*Card_ShowFinalCard)(uint8_t* cardByteList) = nullptr;
    // The own hand and the plays: card index lists (byte 0 the count, then hand indexes) raised
    // (mode 0 selection, 1 hover) or put down, played out by index or by value, cleared; the own
    // cards inside a rectangle; a card's tint; the game cursor; the last pick (kind, object id,
    // look key, index); an effect between two (kind, value) points.
    void (*Card_PutUpCard)(int32_t seat, const uint8_t* cardIndexList, int32_t mode) = nullptr;
    void (*Card_PutDownCard)(int32_t seat, const uint8_t* cardIndexList) = nullptr;
    void (*Card_ShowCardOutByIndex)(int32_t seat, const uint8_t* cardIndexList) = nullptr;
    void (*Card_ShowCardOutByValue)(int32_t seat, uint8_t* cardByteList, int32_t take) = nullptr;
    void (*Card_ClearShowOutCard)(int32_t seat) = nullptr;
    int32_t (*Card_GetCardByRect)(const int32_t* a, const int32_t* b, uint8_t* cardIndexList, int32_t capacity) = nullptr;
    void (*SetPlayerStone)(int32_t id, uint8_t on, uint32_t colour, int32_t style, uint8_t blink, int32_t periodMs) = nullptr;
    int32_t (*GetCursorPos)(int32_t* x, int32_t* y) = nullptr;
    int32_t (*GetPickInfo)(QlPlayerTag* tag) = nullptr;
    // A seat's cards face up at a screen point (x, y), as the round's end shows what was left.
    void (*Card_ShowHandCard)(int32_t seat, uint8_t* cardByteList, const float* point) = nullptr;
    // An effect from its template between two ends (kind, value); the new effect's id or 0.
    int32_t (*AddNewEffect)(int32_t templateId, const QlEffectAnchor* source, const QlEffectAnchor* target,
                            int32_t unused1, int32_t unused2, int32_t option, int32_t serverId, float value,
                            int32_t flag) = nullptr;
    // Every hand, shown card and deal state off the desk.
    void (*Card_ClearDesk)() = nullptr;
};

// The table in use: bound from libQuillonEx.so on first use unless one was installed.
const Table& Exports();
void SetExports(const Table& table);
// Forgets an installed table; the next use binds the library again.
void ResetExports();

// `function`, or error 453 (the library lacks it) for the caller's trap.
template <class F>
F Need(F function, const char* name) {
    if (!function) throw platform::sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return function;
}

}  // namespace GameExports
