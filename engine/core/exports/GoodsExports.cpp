// Goods: the goods-on-the-map exports.
// The goods manager is not made by this form of the engine: every export answers as it does
// without one (0, null or nothing; outputs untouched).
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

intptr_t QL_CreateGoodsByRemote(int32_t, int32_t, int32_t, const char*, float, float, const int32_t*, uint32_t,
                                int32_t) {
    return Guarded<intptr_t>("QL_CreateGoodsByRemote", []() -> intptr_t { return 0; });
}

int32_t QL_DeleteGoods(int32_t) {
    return Guarded<int32_t>("QL_DeleteGoods", []() -> int32_t { return 0; });
}

void QL_SetDisplayName(int32_t) {}

int32_t QL_GetDisplayName(void) { return 0; }

void QL_SetDisplayStar(int32_t) {}

int32_t QL_GetDisplayStar(void) { return 0; }

void QL_SetDisplayGoods(int32_t) {}

int32_t QL_GetDisplayGoods(void) { return 0; }

void QL_SetGoodsNameFont(const char*) {}

int32_t QL_GetGoodsPostion(int32_t, float*) { return 0; }

int32_t QL_GetGoodsPostionW(int32_t, float*) { return 0; }

int32_t QL_GetGoodsId(float, float) { return 0; }

void QL_InitStarSource(uint32_t) {}

}  // extern "C"
