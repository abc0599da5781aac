// Goods: the goods-on-the-map exports, answered by the goods manager.
#include <cmath>

#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/world/GoodsManager.h"

using quillon::exports::Guarded;

namespace {

// Null covers a missing engine and an engine without a goods manager, so the exports below need
// one check for both.
quillon::GoodsManager* Goods() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetGoodsManager() : nullptr;
}

}  // namespace

extern "C" {

intptr_t QL_CreateGoodsByRemote(int32_t group, int32_t number, int32_t id, const char* name, float x, float y,
                                const int32_t* pickInfo, uint32_t colour, int32_t part) {
    return Guarded<intptr_t>("QL_CreateGoodsByRemote", [&]() -> intptr_t {
        quillon::GoodsManager* goods = Goods();
        // The name is required, but pickInfo is passed on as it comes, null included.
        if (!goods || !name) return 0;
        // The manager's result leaves as an integer; 0 also stands for no manager, no name or a
        // caught exception.
        return reinterpret_cast<intptr_t>(goods->CreateGoods(group, number, id, name, x, y, pickInfo, colour, part));
    });
}

int32_t QL_DeleteGoods(int32_t id) {
    return Guarded<int32_t>("QL_DeleteGoods", [&]() -> int32_t {
        quillon::GoodsManager* goods = Goods();
        return goods && goods->DeleteGoods(id) ? 1 : 0;
    });
}

void QL_SetDisplayName(int32_t on) {
    // Just the low byte decides: 1 switches on, 256 switches off. The star and goods switches
    // below follow the same rule.
    if (quillon::GoodsManager* goods = Goods()) goods->SetDisplayName((on & 0xFF) != 0);
}

int32_t QL_GetDisplayName(void) {
    quillon::GoodsManager* goods = Goods();
    return goods && goods->GetDisplayName() ? 1 : 0;
}

void QL_SetDisplayStar(int32_t on) {
    if (quillon::GoodsManager* goods = Goods()) goods->SetDisplayStar((on & 0xFF) != 0);
}

int32_t QL_GetDisplayStar(void) {
    quillon::GoodsManager* goods = Goods();
    return goods && goods->GetDisplayStar() ? 1 : 0;
}

void QL_SetDisplayGoods(int32_t on) {
    if (quillon::GoodsManager* goods = Goods()) goods->SetDisplayGoods((on & 0xFF) != 0);
}

int32_t QL_GetDisplayGoods(void) {
    quillon::GoodsManager* goods = Goods();
    return goods && goods->GetDisplayGoods() ? 1 : 0;
}

void QL_SetGoodsNameFont(const char* font) {
    // A null name becomes an empty one before it reaches the manager.
    if (quillon::GoodsManager* goods = Goods()) goods->SetNameFont(font ? font : "");
}

int32_t QL_GetGoodsPostion(int32_t id, float* out) {
    quillon::GoodsManager* goods = Goods();
    quillon::GoodsRecord* r = goods ? goods->FindGoods(id) : nullptr;
    // Without an output the call is a plain test for the id.
    if (!out) return r ? 1 : 0;
    // Turns a block into the middle of its four-unit square: a record at 10, 20 gives 42, 82. The
    // y is not negated, unlike in QL_GetPlayerPostion. An unknown id writes zeros.
    out[0] = r ? r->x * 4 + 2 : 0.0f;
    out[1] = r ? r->y * 4 + 2 : 0.0f;
    return r ? 1 : 0;
}

int32_t QL_GetGoodsPostionW(int32_t id, float* out) {
    quillon::GoodsManager* goods = Goods();
    quillon::GoodsRecord* r = goods ? goods->FindGoods(id) : nullptr;
    if (!out) return r ? 1 : 0;
    // The record's own block values, without the scaling of QL_GetGoodsPostion.
    out[0] = r ? r->x : 0.0f;
    out[1] = r ? r->y : 0.0f;
    return r ? 1 : 0;
}

int32_t QL_GetGoodsId(float x, float y) {
    quillon::GoodsManager* goods = Goods();
    return goods ? goods->GetGoodsId(x, y) : 0;
}

void QL_InitStarSource(uint32_t number) {
    if (quillon::GoodsManager* goods = Goods()) goods->SetStarSource(number);
}

}  // extern "C"
