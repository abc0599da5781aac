// The shop's and the reclaim window's buttons. A buy or sell button keeps in its tag the
// millisecond time of the last request it sent; a second press within 1000 ms only shows the
// busy notice. Times are compared by unsigned 32-bit subtraction, so the clock's wrap does no
// harm, and a button that never sent is never busy.
#include <algorithm>
#include <cmath>

#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsInterFace.h"
#include "hall/GoodsSlots.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/MyInfo.h"
#include "hall/QuantityRules.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Room {

namespace {

namespace eo = Mod_EngineOper;
namespace ttx = platform::text;

constexpr uint32_t kBusyMs = 1000;
constexpr double kMostPieces = 999;
constexpr char16_t kShopBusy[] = u"\u64cd\u4f5c\u592a\u9891\u7e41\uff01\uff01";  // 操作太频繁！！
constexpr char16_t kReclaimBusy[] = u"\u64cd\u4f5c\u592a\u9891\u7e41!\uff01";  // 操作太频繁!！
constexpr char16_t kNoGold[] = u"\u91d1\u5e01\u4e0d\u591f\uff01\uff01";         // 金币不够！！
// 您的金币不足以购买1个该道具！
constexpr char16_t kNotEvenOne[] = u"\u60a8\u7684\u91d1\u5e01\u4e0d\u8db3\u4ee5\u8d2d\u4e701\u4e2a\u8be5\u9053\u5177\uff01";
constexpr char16_t kNotOwned[] = u"\u60a8\u6ca1\u6709\u8be5\u7269\u54c1\uff01";  // 您没有该物品！

void TradeStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Room", f); }

// The slot's quantity box and total label of a window.
struct TradeSlot {
    Mod_Form::FormRecord& w;
    int16_t slot;
    GoodsRecord* goods;  // nullptr when the slot's entry is not in the list
    // The text box is the only store of the quantity, so typed values count, and a read after
    // SetQuantity sees the new number.
    double Quantity() { return GoodsTextNumber(w.TextBoxes(slot).text()); }
    void SetQuantity(double q) { w.TextBoxes(slot).Settext(ttx::CStr(q)); }
    // Slot 3 writes label 7. An empty slot counts with price 0.
    void SetTotal() {
        w.Labels(static_cast<int16_t>(2 * slot + 1)).Setcaption(TradeTotalText(Quantity(), goods ? goods->price : 0));
    }
};

// Lists are 1-based, entry 0 being a placeholder, so k must lie in 1..count and also inside the
// vector. The pointer goes into the list and is valid only until that list is filled again.
GoodsRecord* Entry(std::vector<GoodsRecord>& list, int16_t count, int64_t k) {
    if (k < 1 || k > count || k >= static_cast<int64_t>(list.size())) return nullptr;
    return &list[static_cast<size_t>(k)];
}

// Whether the button's last request lies less than a second back; the busy notice then shows.
bool Busy(Mod_Form::FormRecord& w, int16_t form, int16_t button, const char16_t* notice) {
    const std::u16string& tag = w.Buttons(button).Tag();
    if (ttx::Trim(tag).empty()) return false;
    const uint32_t stamp = static_cast<uint32_t>(GoodsTextWhole(tag));
    // Exactly 1000 ms still counts as busy. Across the wrap, a stamp of 4294967000 and a clock of
    // 500 give 796 ms, which is busy too.
    if (platform::sys::timeGetTime() - stamp > kBusyMs) return false;
    OpenNotice("Busy", form, notice);
    return true;
}

// Widened to 64 bits so that the upper half of the clock's range is written as a positive number;
// Busy narrows it back to 32 bits.
void Stamp(Mod_Form::FormRecord& w, int16_t button) { w.Buttons(button).SetTag(ttx::CStr(int64_t{platform::sys::timeGetTime()})); }

// Moves window `to` to the place of window `from`, shows it and raises it.
void SwitchTo(const char* proc, int16_t from, int16_t to) {
    // Both windows must exist before the first is hidden, or the player would be left with
    // neither.
    if (!FormBuilt(from) || !FormBuilt(to)) return;
    toolkit::UI_clsForm& a = Mod_Form::Forms(from).DxForm();
    a.SetVisible(0);
    // Done while the target is not yet shown by this call, so it appears in its new place. The
    // place is read from the window just hidden.
    TradeStep(proc, [&] { InterFace().ControlMove(to, a.Left(), a.Top()); });
    Mod_Form::Forms(to).DxForm().SetVisible(1);
    eo::SelectedControlKey = u"Form" + ttx::CStr(to);
}

// Hall picture 3's marker: 1 the shop was shown last, 2 the reclaim window.
void SetTradeMarker(int32_t marker) {
    if (FormBuilt(eo::RoomForm)) TradeStep("SetTradeMarker", [&] { Mod_Form::Forms(eo::RoomForm).Pictures(3).SetGoods_ID(marker); });
}

// Takes buttons 10 to 36 only. Button 17 gives (17 - 7) / 3 = slot 3 with remainder 1, the "fewer"
// button of that slot.
void ShopSlotClick(Mod_Form::FormRecord& shop, int16_t button) {
    const char* proc = "RoomShop_ButtonClick";
    const int16_t k = static_cast<int16_t>((button - 7) / 3), role = static_cast<int16_t>((button - 7) % 3);
    // The slot number is turned into a list index by page: slot 4 on page 2 is entry 9 + 4 = 13.
    // Past the end of the list the entry is null, and each branch tests for that before using it.
    TradeSlot slot{shop, k, Entry(ShopGoods, ShopGoodsNum, int64_t{ShopPage - 1} * 9 + k)};
    const double gold = myinfo.gold;
    if (role == 0) {  // more
        const double q = slot.Quantity();
        // The button does not count beyond 999.
        if (q >= kMostPieces) return;
        slot.SetQuantity(q + 1);
        if (ShopGoodsNum < 1 || !slot.goods) return;
        // The raised quantity is already in the box here. With gold 250 and price 100, going from
        // 2 to 3 costs 300, so the box is set again from AffordableCount; if it then reads 0, the
        // notice says that not even one piece can be paid.
        if (slot.Quantity() * slot.goods->price > gold) {
            slot.SetQuantity(Mod_Function::AffordableCount(gold, slot.goods->price));
            if (slot.Quantity() == 0) OpenNotice(proc, eo::RoomShopForm, kNotEvenOne);
        }
        slot.SetTotal();
    } else if (role == 1) {  // fewer
        const double q = slot.Quantity();
        if (!(q > 0)) return;
        slot.SetQuantity(q - 1);
        if (ShopGoodsNum < 1 || !slot.goods) return;
        slot.SetTotal();
    } else {  // buy
        // Tested first, so a press that comes too soon gets the busy notice whatever the quantity
        // or gold.
        if (Busy(shop, eo::RoomShopForm, button, kShopBusy)) return;
        const double q = slot.Quantity();
        if (!(q > 0) || ShopGoodsNum <= 0 || !slot.goods) return;
        // A total equal to the gold passes; only a larger one is refused.
        if (q * slot.goods->price > gold) {
            OpenNotice(proc, eo::RoomShopForm, kNoGold);
            return;
        }
        // The first argument is 1 for buying and 2 for selling. A fractional quantity is rounded
        // with halves going to the even number: 2.5 sends 2 and 3.5 sends 4.
        GoodsRequests().TradeGoods(1, slot.goods->id, static_cast<int32_t>(ttx::RoundHalfEven(q)));
        // Stamped only after a request was sent, so a refused press does not start the one-second
        // wait.
        Stamp(shop, button);
    }
}

// Takes buttons 11 to 28 only. From 23 on they sell, one per slot: 25 is slot 3. Below that they
// come in pairs: 15 and 16 are "more" and "fewer" of slot 3, since (15 - 9) / 2 and (16 - 9) / 2
// both give 3.
void ReclaimSlotClick(Mod_Form::FormRecord& reclaim, int16_t button) {
    const char* proc = "RoomReclaim_ButtonClick";
    const bool sell = button >= 23;
    const int16_t k = static_cast<int16_t>(sell ? button - 22 : (button - 9) / 2);
    TradeSlot slot{reclaim, k, Entry(ReclaimGoods, ReclaimGoodsNum, int64_t{ReclaimPage() - 1} * 6 + k)};
    // An empty slot owns 0, which makes the "more" branch return without touching the box.
    const int32_t own = slot.goods ? Mod_Function::getMyNum(slot.goods->id) : 0;
    if (sell) {
        if (Busy(reclaim, eo::RoomReclaimForm, button, kReclaimBusy)) return;
        const double q = slot.Quantity();
        if (!(q > 0) || ReclaimGoodsNum <= 0 || !slot.goods) return;
        if (q > own) {
            OpenNotice(proc, eo::RoomReclaimForm, kNotOwned);
            return;
        }
        GoodsRequests().TradeGoods(2, slot.goods->id, static_cast<int32_t>(ttx::RoundHalfEven(q)));
        Stamp(reclaim, button);
    } else if ((button - 9) % 2 == 0) {  // more
        const double q = slot.Quantity();
        // The limit here is the number owned, not the 999 of the shop.
        if (q >= own) return;
        slot.SetQuantity(q + 1);
        if (ReclaimGoodsNum < 1 || !slot.goods) return;
        slot.SetTotal();
    } else {  // fewer
        const double q = slot.Quantity();
        if (!(q > 0)) return;
        slot.SetQuantity(q - 1);
        // At quantity 0 the total is not rewritten and the label keeps its last text, whereas the
        // shop writes a total of 0.
        if (ReclaimGoodsNum > 0 && slot.goods && ttx::RoundHalfEven(slot.Quantity()) != 0) slot.SetTotal();
    }
}

}  // namespace

// The product is not rounded here; 3 pieces at 50 give 150 followed by the gold sign.
std::u16string TradeTotalText(double quantity, double price) {
    return ttx::CStr(quantity * price) + u"\u91d1";  // 金
}

void RoomShop_ButtonClick(int16_t button) {
    const char* proc = "RoomShop_ButtonClick";
    Mod_Game::LogTrace(u"RoomShop_ButtonClick", u"  bindex = " + ttx::CStr(button));
    if (!FormBuilt(eo::RoomShopForm)) return;
    Mod_Form::FormRecord& shop = Mod_Form::Forms(eo::RoomShopForm);
    TradeStep(proc, [&] {
        // Nine slots with three buttons each make 10 to 36.
        if (button >= 10 && button <= 36) {
            ShopSlotClick(shop, button);
        } else if (button == 2) {
            // Created on first use, because SwitchTo does nothing when its target is missing.
            if (!FormBuilt(eo::RoomReclaimForm)) Mod_CreateForm::Create_RoomReclaim();
            SetTradeMarker(2);
            SwitchTo(proc, eo::RoomShopForm, eo::RoomReclaimForm);
        } else if (button == 37) {
            if (ShopPage >= 2) {
                --ShopPage;
                ShowRoomShopGoodsList();
            }
        } else if (button == 38) {
            // An empty shop has 0 pages, so the test fails on page 1 and nothing moves.
            if (ShopPage < ShopPageNum) {
                ++ShopPage;
                ShowRoomShopGoodsList();
            }
        } else if (button == 39) {
            shop.DxForm().SetVisible(0);
        }
    });
}

void RoomReclaim_ButtonClick(int16_t button) {
    const char* proc = "RoomReclaim_ButtonClick";
    Mod_Game::LogTrace(u"RoomReclaim_ButtonClick", u"  bindex = " + ttx::CStr(button));
    if (!FormBuilt(eo::RoomReclaimForm)) return;
    Mod_Form::FormRecord& reclaim = Mod_Form::Forms(eo::RoomReclaimForm);
    TradeStep(proc, [&] {
        // Six slots with three buttons each make 11 to 28.
        if (button >= 11 && button <= 28) {
            ReclaimSlotClick(reclaim, button);
        } else if (button == 1) {
            reclaim.DxForm().SetVisible(0);
        } else if (button == 2) {
            // Unlike the way from the shop, no window is created here; without a shop window
            // SwitchTo leaves this one open.
            SetTradeMarker(1);
            SwitchTo(proc, eo::RoomReclaimForm, eo::RoomShopForm);
        } else if (button == 29 || button == 30) {
            const int16_t page = ReclaimPage();
            // Button 29 goes back and stops at page 1; button 30 goes forward and stops at the
            // last page.
            const bool go = button == 29 ? page > 1 : page < ReclaimPageNum;
            if (!go) return;
            // The page lives in the form's tag, not in a variable. It must be written before the
            // list is shown, since ShowReclaimGoodsList reads it back through ReclaimPage.
            reclaim.DxForm().SetTag(ttx::CStr(static_cast<int16_t>(button == 29 ? page - 1 : page + 1)));
            ShowReclaimGoodsList();
        }
    });
}

}  // namespace Mod_Room
