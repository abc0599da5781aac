// Card desk: the card-desk exports. Seat numbers are used as 16-bit numbers; without a desk (the
// engine not initialised) the guarded exports change nothing and answer 0.
#include <string>

#include "engine/exports/EngineCore.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/effects/SoundKey.h"
#include "engine/effects/SoundManager.h"
#include "engine/world/CardDesk.h"

using quillon::exports::Guarded;

namespace {

// Forwards a flat C interface to the engine's card desk. Most exports run a small lambda inside
// Guarded under their own name, look the desk up again through Desk, narrow the integer arguments
// to the widths the desk takes, and pass pointers on as they came. The lookup is repeated per call
// because the desk exists only between EngineCore::EndInit, which makes it, and
// EngineCore::Shutdown, which destroys it. Stopping a sound is the exception: it goes straight to
// the sound manager.
quillon::CardDesk* Desk() {
    quillon::EngineCore* engine = quillon::EngineCore::Instance();
    return engine ? engine->GetCardDesk() : nullptr;
}

// Keeps the low 16 bits as a signed number, so 65537 addresses seat 1 and 65535 addresses seat -1.
int16_t Seat(int32_t seat) { return static_cast<int16_t>(seat); }

}  // namespace

extern "C" {

void QL_Card_SetDeskType(int32_t type) {
    Guarded<void>("QL_Card_SetDeskType", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->deskType = type;
    });
}

// The answer is the address of what CreateSeat returns, carried as an integer wide enough for a
// pointer.
intptr_t QL_Card_CreateDeskSeat(int32_t seat) {
    return Guarded<intptr_t>("QL_Card_CreateDeskSeat", [&]() -> intptr_t {
        quillon::CardDesk* desk = Desk();
        return desk ? reinterpret_cast<intptr_t>(desk->CreateSeat(Seat(seat))) : 0;
    });
}

void QL_Card_SetDeskSeatHoldCardStyle(int32_t seat, int32_t style, int32_t raisable) {
    Guarded<void>("QL_Card_SetDeskSeatHoldCardStyle", [&] {
        // Only the low byte of raisable reaches the desk: 1 stays 1, but 256 arrives as 0.
        if (quillon::CardDesk* desk = Desk()) desk->SetHoldStyle(Seat(seat), style, static_cast<uint8_t>(raisable));
    });
}

void QL_Card_SetDeskSeatPos(int32_t seat, const float* point) {
    Guarded<void>("QL_Card_SetDeskSeatPos", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->SetSeatPosition(Seat(seat), point);
    });
}

void QL_Card_SetDeskSeatShowPos(int32_t seat, const float* point, int32_t spacing) {
    Guarded<void>("QL_Card_SetDeskSeatShowPos", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->SetSeatShowPosition(Seat(seat), point, spacing);
    });
}

void QL_Card_SetDeskSeatCard(int32_t seat, uint8_t* cardByteList) {
    Guarded<void>("QL_Card_SetDeskSeatCard", [&] {
        quillon::CardDesk* desk = Desk();
        // A null list is dropped here, so the desk's SetSeatCards is not called with one. The
        // other exports that take a list or a point leave null to the desk.
        if (desk && cardByteList) desk->SetSeatCards(Seat(seat), cardByteList);
    });
}

void QL_Card_ShowCardOutByIndex(int32_t seat, const uint8_t* cardIndexList) {
    Guarded<void>("QL_Card_ShowCardOutByIndex", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->ShowOutByIndex(Seat(seat), cardIndexList);
    });
}

// The list is handed over as writable memory, unlike the const index lists, so the caller must
// pass a buffer that may be modified.
void QL_Card_ShowCardOutByValue(int32_t seat, uint8_t* cardByteList, int32_t take) {
    Guarded<void>("QL_Card_ShowCardOutByValue", [&] {
        // take is cut to its low byte before the test against zero, so 1 and 257 mean true while
        // 256 means false.
        if (quillon::CardDesk* desk = Desk())
            desk->ShowOutByValue(Seat(seat), cardByteList, static_cast<uint8_t>(take) != 0);
    });
}

void QL_Card_ShowHandCard(int32_t seat, uint8_t* cardByteList, const float* point) {
    Guarded<void>("QL_Card_ShowHandCard", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->ShowHandCards(Seat(seat), cardByteList, point);
    });
}

void QL_Card_ClearCard(int32_t seat) {
    Guarded<void>("QL_Card_ClearCard", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->ClearSeatHand(Seat(seat));
    });
}

void QL_Card_ClearShowOutCard(int32_t seat) {
    Guarded<void>("QL_Card_ClearShowOutCard", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->ClearSeatShown(Seat(seat));
    });
}

void QL_Card_PutUpCard(int32_t seat, const uint8_t* cardIndexList, int32_t mode) {
    Guarded<void>("QL_Card_PutUpCard", [&] {
        // mode is narrowed to a signed 16-bit number; values from -32768 to 32767 arrive
        // unchanged.
        if (quillon::CardDesk* desk = Desk()) desk->PutUp(Seat(seat), cardIndexList, static_cast<int16_t>(mode));
    });
}

void QL_Card_PutDownCard(int32_t seat, const uint8_t* cardIndexList) {
    Guarded<void>("QL_Card_PutDownCard", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->PutDown(Seat(seat), cardIndexList);
    });
}

void QL_Card_ClearDesk(void) {
    Guarded<void>("QL_Card_ClearDesk", [] {
        if (quillon::CardDesk* desk = Desk()) desk->Clear();
    });
}

void QL_Card_SetDeskShowPos(const float* point) {
    Guarded<void>("QL_Card_SetDeskShowPos", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->SetShowPosition(point);
    });
}

void QL_Card_BeginDealCard(int32_t perSeat, int32_t deck, int32_t durationMs) {
    Guarded<void>("QL_Card_BeginDealCard", [&] {
        // Both counts lose their upper 16 bits, and the duration is reinterpreted as unsigned, so
        // -1 becomes 4294967295 ms.
        if (quillon::CardDesk* desk = Desk())
            desk->BeginDeal(static_cast<int16_t>(perSeat), static_cast<int16_t>(deck), static_cast<uint32_t>(durationMs));
    });
}

int32_t QL_Card_GetCardByRect(const int32_t* a, const int32_t* b, uint8_t* cardIndexList, int32_t capacity) {
    return Guarded<int32_t>("QL_Card_GetCardByRect", [&]() -> int32_t {
        quillon::CardDesk* desk = Desk();
        // The capacity goes to the desk unchanged. Without a desk the caller's index buffer is not
        // written.
        return desk ? desk->GetCardsInRect(a, b, cardIndexList, capacity) : 0;
    });
}

void QL_Card_ShowFinalCard(uint8_t* cardByteList) {
    Guarded<void>("QL_Card_ShowFinalCard", [&] {
        if (quillon::CardDesk* desk = Desk()) desk->ShowFinal(cardByteList);
    });
}

void QL_ClearFinalCard(void) {
    Guarded<void>("QL_ClearFinalCard", [] {
        if (quillon::CardDesk* desk = Desk()) desk->ClearFinal();
    });
}

int32_t QL_Card_PlayGameSound(int32_t seat, const char* path, int32_t loop) {
    quillon::CardDesk* desk = Desk();
    if (!desk || !path) return 0;
    const std::string copy(path);
    // The whole 32-bit loop value is tested here, so 256 counts as true, unlike take in
    // QL_Card_ShowCardOutByValue.
    return desk->PlayGameSound(Seat(seat), copy, loop != 0);
}

void QL_Card_DeleteGameSound(int32_t number) {
    // This path needs no desk, only a sound manager that reports itself available. DeskSoundKey
    // turns the number into the key StopGameSound expects, so the raw number must not be passed in
    // its place.
    if (quillon::SoundManager* sound = quillon::SoundManager::Instance())
        if (sound->IsAvailable()) sound->StopGameSound(quillon::DeskSoundKey(static_cast<uint32_t>(number)));
}

int32_t QL_Card_GetGameStatus(void) {
    quillon::CardDesk* desk = Desk();
    // Reads the desk's field directly; callers can't tell a desk whose status is 0 from having no
    // desk.
    return desk ? desk->status : 0;
}

}  // extern "C"
