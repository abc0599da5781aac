// The shop's and the reclaim window's lists, the (10,6) reply that fills them, and their pages:
// shop slot s (1-9) is picture s with picture s + 9, buttons 3s + 7 (more), 3s + 8 (fewer) and
// 3s + 9 (buy), text box s (quantity) and labels 2s and 2s + 1 (total), label 20 the page;
// reclaim slot s (1-6) is picture s (captioned with the own count) with picture s + 6, buttons
// 2s + 9, 2s + 10 and s + 22 (sell), text box s and labels 2s and 2s + 1.
#include <algorithm>

#include "client/Mod_Form.h"
#include "hall/GoodsSlots.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_RoomGoods.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Room {

std::vector<GoodsRecord> ShopGoods{GoodsRecord{}}, ReclaimGoods{GoodsRecord{}};
int16_t ShopGoodsNum = 0, ShopPage = 1, ShopPageNum = 0, ReclaimGoodsNum = 0, ReclaimPageNum = 1;

void ResetGoodsLists() {
    ShopGoods.assign(1, GoodsRecord{});
    ReclaimGoods.assign(1, GoodsRecord{});
    ShopGoodsNum = ReclaimGoodsNum = ShopPageNum = 0;
    ShopPage = ReclaimPageNum = 1;
    Mod_Function::MyGoods.assign(1, GoodsRecord{});
    Mod_Function::MyGoodsNum = 0;
    Mod_Function::GoodsStacks.assign(1, GoodsRecord{});
}

void ClearUserGoods() {
    ReclaimGoods.assign(1, GoodsRecord{});
    ReclaimGoodsNum = 0;
    Mod_Function::MyGoods.assign(1, GoodsRecord{});
    Mod_Function::MyGoodsNum = 0;
    Mod_Function::GoodsStacks.assign(1, GoodsRecord{});
    Mod_Events::RosePetals = 0;
}

namespace {

namespace eo = Mod_EngineOper;
namespace stx = platform::text;

constexpr char16_t kGoldWord[] = u"\u91d1\u5e01";  // 金币

void ShopStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Room", f); }

// Pages of `n` goods, `perPage` to a page.
int16_t PagesOf(int16_t n, int16_t perPage) { return static_cast<int16_t>(n / perPage + (n % perPage != 0 ? 1 : 0)); }

// Fills `list` (entries 1..n) from the goods id and price fields starting at field `from`.
int16_t FillList(const std::vector<std::u16string>& fields, size_t from, std::vector<GoodsRecord>& list) {
    // A count byte promising more goods than the reply holds gets the goods that arrived.
    const int64_t promised = GoodsField(fields, from - 1);
    const int64_t arrived = fields.size() > from ? static_cast<int64_t>((fields.size() - from) / 2) : 0;
    const int16_t n = static_cast<int16_t>(std::clamp<int64_t>(std::min(promised, arrived), 0, 255));
    list.assign(static_cast<size_t>(n) + 1, GoodsRecord{});
    for (int16_t k = 1; k <= n; ++k) {
        list[static_cast<size_t>(k)].id = static_cast<int32_t>(GoodsField(fields, from + 2 * (k - 1)));
        list[static_cast<size_t>(k)].price = GoodsTextNumber(fields[from + 2 * (k - 1) + 1]);
    }
    return n;
}

// The goods range of page `page`: first to last (none when last < first).
void PageRange(int32_t page, int32_t pages, int32_t perPage, int32_t count, int32_t& first, int32_t& last) {
    first = (page - 1) * perPage + 1;
    last = page == pages ? count : first + perPage - 1;
    last = std::min(last, count);
    first = std::max(first, 1);
}

// Slot controls shown or hidden together.
struct SlotControls {
    int16_t picture, second, more, fewer, trade, box, label, total;
};
SlotControls ShopSlot(int16_t s) {
    return {s, static_cast<int16_t>(s + 9), static_cast<int16_t>(3 * s + 7), static_cast<int16_t>(3 * s + 8),
            static_cast<int16_t>(3 * s + 9), s, static_cast<int16_t>(2 * s), static_cast<int16_t>(2 * s + 1)};
}
SlotControls ReclaimSlot(int16_t s) {
    return {s, static_cast<int16_t>(s + 6), static_cast<int16_t>(2 * s + 9), static_cast<int16_t>(2 * s + 10),
            static_cast<int16_t>(s + 22), s, static_cast<int16_t>(2 * s), static_cast<int16_t>(2 * s + 1)};
}

void ShowSlot(const char* proc, Mod_Form::FormRecord& w, const SlotControls& c, int16_t visible) {
    ShopStep(proc, [&] { w.Pictures(c.second).SetVisible(visible); });
    for (int16_t b : {c.more, c.fewer, c.trade}) ShopStep(proc, [&] { w.Buttons(b).SetVisible(visible); });
    ShopStep(proc, [&] { w.TextBoxes(c.box).SetVisible(visible); });
    for (int16_t l : {c.label, c.total}) ShopStep(proc, [&] { w.Labels(l).SetVisible(visible); });
}

void EmptySlot(const char* proc, Mod_Form::FormRecord& w, const SlotControls& c) {
    ShopStep(proc, [&] { EmptySlotPicture(w.Pictures(c.picture)); });
    ShowSlot(proc, w, c, 0);
}

// Slot `c` from list entry `entry`: picture, quantity "1" and its total; the entry takes the
// goods name.
void FillSlot(const char* proc, Mod_Form::FormRecord& w, const SlotControls& c, GoodsRecord& entry) {
    std::vector<std::u16string> info(5);
    Mod_Function::GetGoodsInfo(entry.id, info);
    entry.name = info[1];
    ShopStep(proc, [&] {
        FillSlotPicture(w.Pictures(c.picture), entry.id, static_cast<int32_t>(GoodsTextWhole(info[2])), info[4]);
    });
    ShowSlot(proc, w, c, 1);
    ShopStep(proc, [&] { w.TextBoxes(c.box).Settext(u"1"); });
    ShopStep(proc, [&] {
        const double quantity = GoodsTextNumber(w.TextBoxes(c.box).text());
        w.Labels(c.total).Setcaption(stx::CStr(quantity * entry.price) + kGoldWord);
    });
}

}  // namespace

int16_t ReclaimPage() {
    if (!FormBuilt(eo::RoomReclaimForm)) return 1;
    const int64_t p = GoodsTextWhole(Mod_Form::Forms(eo::RoomReclaimForm).DxForm().Tag());
    return static_cast<int16_t>(std::clamp<int64_t>(p, 1, 32767));
}

void RoomShopGoodsList(const std::vector<std::u16string>& fields) {
    const int64_t kind = GoodsField(fields, 0);
    if (kind == 1) {
        ShopGoodsNum = FillList(fields, 2, ShopGoods);
        ShopPage = 1;
        ShopPageNum = PagesOf(ShopGoodsNum, 9);
        ShowRoomShopGoodsList();
    } else if (kind == 2) {
        ReclaimGoodsNum = FillList(fields, 2, ReclaimGoods);
        ReclaimPageNum = std::max<int16_t>(PagesOf(ReclaimGoodsNum, 6), 1);
        ShowReclaimGoodsList();
    }
}

void ShowRoomShopGoodsList() {
    const char* proc = "ShowRoomShopGoodsList";
    if (!FormBuilt(eo::RoomShopForm)) return;
    Mod_Form::FormRecord& shop = Mod_Form::Forms(eo::RoomShopForm);
    for (int16_t s = 1; s <= 9; ++s) EmptySlot(proc, shop, ShopSlot(s));
    int32_t first = 0, last = 0;
    PageRange(ShopPage, ShopPageNum, 9, std::min<int32_t>(ShopGoodsNum, static_cast<int32_t>(ShopGoods.size()) - 1),
              first, last);
    for (int32_t k = first, s = 1; k <= last && s <= 9; ++k, ++s)
        FillSlot(proc, shop, ShopSlot(static_cast<int16_t>(s)), ShopGoods[static_cast<size_t>(k)]);
    ShopStep(proc, [&] { shop.Labels(20).Setcaption(stx::CStr(ShopPage) + u"/" + stx::CStr(ShopPageNum)); });
}

void ShowReclaimGoodsList() {
    const char* proc = "ShowReclaimGoodsList";
    if (!FormBuilt(eo::RoomReclaimForm)) ShopStep(proc, [] { Mod_CreateForm::Create_RoomReclaim(); });
    if (!FormBuilt(eo::RoomReclaimForm)) return;
    Mod_Form::FormRecord& reclaim = Mod_Form::Forms(eo::RoomReclaimForm);
    const int16_t p = ReclaimPage();
    for (int16_t s = 1; s <= 6; ++s) EmptySlot(proc, reclaim, ReclaimSlot(s));
    if (ReclaimGoodsNum == 0) return;
    int32_t first = 0, last = 0;
    PageRange(p, ReclaimPageNum, 6, std::min<int32_t>(ReclaimGoodsNum, static_cast<int32_t>(ReclaimGoods.size()) - 1),
              first, last);
    for (int32_t k = first, s = 1; k <= last && s <= 6; ++k, ++s) {
        GoodsRecord& entry = ReclaimGoods[static_cast<size_t>(k)];
        const SlotControls c = ReclaimSlot(static_cast<int16_t>(s));
        FillSlot(proc, reclaim, c, entry);
        ShopStep(proc, [&] { reclaim.Pictures(c.picture).Settext(stx::CStr(Mod_Function::getMyNum(entry.id))); });
    }
}

}  // namespace Mod_Room
