// What the goods, shop and reclaim windows share: whether a window is built or shown, the
// numbers of a reply's fields and of texts, the notice panel, and a goods slot's picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/UI_clsPicture.h"

namespace Mod_Room {

// The requests of the goods windows: (10,5) trade and (10,7) own goods (the hall server's
// senders; tests record them).
struct GoodsRequestHooks {
    std::function<void(int operation, int32_t goodsId, int32_t count)> TradeGoods;
    std::function<void(int32_t userId)> GetGoodsList;
};
GoodsRequestHooks& GoodsRequests();
void ResetGoodsRequests();

// The goods id of rose petals.
constexpr int32_t kRosePetalsId = 4;

bool FormBuilt(int16_t form);
bool FormShown(int16_t form);

// Field `i` of a reply as a whole number (halves to even); a missing or non-numeric field is 0.
int64_t GoodsField(const std::vector<std::u16string>& fields, size_t i);
// A text's leading number as a whole number (halves to even); 0 without one.
int64_t GoodsTextWhole(std::u16string_view text);
// A text's leading number; 0 without one.
double GoodsTextNumber(std::u16string_view text);

// `text` on notice panel 1 of window `form` (both colours 0); nothing when it is not built.
void OpenNotice(const char* proc, int16_t form, std::u16string_view text);

// An empty goods slot: goods id -1, no tooltip, hidden.
void EmptySlotPicture(toolkit::UI_clsPicture& slot);
// A filled slot: the first frame of engine picture `pictureId` (kind 7, a 16-bit id), the goods
// id and tooltip, fixed in place, shown.
void FillSlotPicture(toolkit::UI_clsPicture& slot, int32_t goodsId, int32_t pictureId, const std::u16string& tip);

}  // namespace Mod_Room
