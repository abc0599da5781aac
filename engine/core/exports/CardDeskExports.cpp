// Card desk: the card-desk exports.
// The card desk is not made by this form of the engine: every export answers as it does
// without one (0, null or nothing; outputs untouched).
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

// The parameters are unnamed because the body reads none of them. The text given to Guarded
// repeats the export's name, so a rename has to change both.
void QL_Card_SetDeskType(int32_t) {
    Guarded<void>("QL_Card_SetDeskType", [] {});
}

// The lambda spells out its return type because a bare 0 would make it return int. Every argument
// gives 0, so the result cannot tell one seat from another.
intptr_t QL_Card_CreateDeskSeat(int32_t) {
    return Guarded<intptr_t>("QL_Card_CreateDeskSeat", []() -> intptr_t { return 0; });
}

void QL_Card_SetDeskSeatHoldCardStyle(int32_t, int32_t, int32_t) {
    Guarded<void>("QL_Card_SetDeskSeatHoldCardStyle", [] {});
}

// The pointer is never dereferenced, so null has the same result as a valid position.
void QL_Card_SetDeskSeatPos(int32_t, const float*) {
    Guarded<void>("QL_Card_SetDeskSeatPos", [] {});
}

void QL_Card_SetDeskSeatShowPos(int32_t, const float*, int32_t) {
    Guarded<void>("QL_Card_SetDeskSeatShowPos", [] {});
}

// The buffer is not const, yet nothing is written to it.
void QL_Card_SetDeskSeatCard(int32_t, uint8_t*) {
    Guarded<void>("QL_Card_SetDeskSeatCard", [] {});
}

void QL_Card_ShowCardOutByIndex(int32_t, const uint8_t*) {
    Guarded<void>("QL_Card_ShowCardOutByIndex", [] {});
}

void QL_Card_ShowCardOutByValue(int32_t, uint8_t*, int32_t) {
    Guarded<void>("QL_Card_ShowCardOutByValue", [] {});
}

void QL_Card_ShowHandCard(int32_t, uint8_t*, const float*) {
    Guarded<void>("QL_Card_ShowHandCard", [] {});
}

void QL_Card_ClearCard(int32_t) {
    Guarded<void>("QL_Card_ClearCard", [] {});
}

void QL_Card_ClearShowOutCard(int32_t) {
    Guarded<void>("QL_Card_ClearShowOutCard", [] {});
}

void QL_Card_PutUpCard(int32_t, const uint8_t*, int32_t) {
    Guarded<void>("QL_Card_PutUpCard", [] {});
}

void QL_Card_PutDownCard(int32_t, const uint8_t*) {
    Guarded<void>("QL_Card_PutDownCard", [] {});
}

void QL_Card_ClearDesk(void) {
    Guarded<void>("QL_Card_ClearDesk", [] {});
}

void QL_Card_SetDeskShowPos(const float*) {
    Guarded<void>("QL_Card_SetDeskShowPos", [] {});
}

void QL_Card_BeginDealCard(int32_t, int32_t, int32_t) {
    Guarded<void>("QL_Card_BeginDealCard", [] {});
}

// A caller has to fill the byte buffer itself before reading it, since the 0 returned here comes
// with no data.
int32_t QL_Card_GetCardByRect(const int32_t*, const int32_t*, uint8_t*) {
    return Guarded<int32_t>("QL_Card_GetCardByRect", []() -> int32_t { return 0; });
}

void QL_Card_ShowFinalCard(uint8_t*) {
    Guarded<void>("QL_Card_ShowFinalCard", [] {});
}

// The name has no Card_ part, unlike its neighbours; extern "C" exports it unmangled, so adding
// one would break callers that link to it by name.
void QL_ClearFinalCard(void) {
    Guarded<void>("QL_ClearFinalCard", [] {});
}

// This export and the two after it skip Guarded; their bodies do nothing that could throw.
int32_t QL_Card_PlayGameSound(int32_t, const char*, int32_t) { return 0; }

void QL_Card_DeleteGameSound(int32_t) {}

int32_t QL_Card_GetGameStatus(void) { return 0; }

}  // extern "C"
