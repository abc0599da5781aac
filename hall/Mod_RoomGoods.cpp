// The user's goods and the goods window: the goods texts of the ini folder, the own goods reply
// (10,7), the trade results (10,5), the synthesis results (10,15), the stacks and the pages.
#include "hall/Mod_RoomGoods.h"

#include <algorithm>

#include "client/ItemsIni.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "hall/EventServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Game.h"
#include "hall/GoodsSlots.h"
#include "hall/RoomInfo.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

// Entry 0 is a placeholder and must stay: `StackCount` subtracts it, and real stacks start at 1.
std::vector<GoodsRecord> GoodsStacks{GoodsRecord{}};

void GetGoodsInfo(int32_t goodsId, std::vector<std::u16string>& info) {
    ItemsIni::GoodsInfo(platform::text::ToUtf8(Mod_Game::IniPath) + "items.ini", goodsId, info, "Mod_Function");
}

std::u16string GetGoodsName(int32_t goodsId) {
    return ItemsIni::GoodsName(platform::text::ToUtf8(Mod_Game::IniPath) + "items.ini", goodsId, "Mod_Function");
}

// The recipes are assigned after `Load` has returned, so a load that throws leaves the earlier
// ones in place.
void GetSynthesizeInfo() {
    platform::sys::Trap("GetSynthesizeInfo", "Mod_Function",
                        [] { SynthesizeRecipes = SynthesizeFile::Load(Mod_Game::IniPath + u"synthesize.xml"); });
}

int32_t getMyNum(int32_t goodsId) {
    // Bounded by both the counter and the real list: with `MyGoodsNum` 5 but four entries, `last`
    // is 3. A negative counter gives 0 and the loop does not run. `MyGoods` must keep its entry 0,
    // as `size() - 1` would wrap round on an empty list.
    const size_t last = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(MyGoodsNum, 0)), MyGoods.size() - 1);
    for (size_t k = 1; k <= last; ++k)
        if (MyGoods[k].id == goodsId) return MyGoods[k].count;
    return 0;
}

namespace {

// Full stacks come first, then the remainder: 2,500,000 pieces give two stacks of 999,999 and one
// of 500,002, while exactly 999,999 give one stack and no remainder. A count of 0 or below adds
// nothing.
void AppendStacks(const GoodsRecord& entry) {
    if (entry.count <= 0) return;
    const int32_t full = entry.count / kStackSize, rest = entry.count % kStackSize;
    // The copy carries id, name, picture and tooltip into each stack; just the count differs.
    GoodsRecord stack = entry;
    stack.count = kStackSize;
    for (int32_t i = 0; i < full; ++i) GoodsStacks.push_back(stack);
    if (rest != 0) {
        stack.count = rest;
        GoodsStacks.push_back(stack);
    }
}

}  // namespace

// Rebuilds the list from nothing, so it can be repeated freely. Call it after a change to
// `MyGoods` and before `ShowRoomGoodsList`, which reads the stacks and not the goods.
void SplitGoodsStacks() {
    GoodsStacks.assign(1, GoodsRecord{});
    const size_t last = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(MyGoodsNum, 0)), MyGoods.size() - 1);
    for (size_t k = 1; k <= last; ++k) AppendStacks(MyGoods[k]);
}

}  // namespace Mod_Function

namespace Mod_Room {

namespace {

namespace eo = Mod_EngineOper;
namespace gtx = platform::text;
using Mod_Function::GoodsStacks;
using Mod_Function::MyGoods;
using Mod_Function::MyGoodsNum;

constexpr char kGoodsModule[] = "Mod_Room";
constexpr int16_t kBagSlots = 12;

// The result tells whether the step ran through; the paging buttons use it to show no page after
// an overflow.
bool GoodsStep(const char* proc, const std::function<void()>& f) { return platform::sys::Trap(proc, kGoodsModule, f); }

int64_t StackCount() { return static_cast<int64_t>(GoodsStacks.size()) - 1; }

// The bag's page `page` as the page argument takes it: past the 16-bit range it is an overflow,
// which the button's trap logs, and no page is shown.
int16_t BagPage(int64_t page) {
    if (page < INT16_MIN || page > INT16_MAX) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    return static_cast<int16_t>(page);
}

// A goods count as a reply gives it or a trade's sum or difference leaves it: past the 32-bit
// range it is an overflow, which the handler's trap logs, and the goods keep the count they had.
int32_t GoodsCount(int64_t count) {
    if (count < INT32_MIN || count > INT32_MAX)
        throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    return static_cast<int32_t>(count);
}

// The number of own goods entries a list of `entries` entries has: past 32767 it is an
// overflow, which the trade's trap logs, and the list stays as it was.
int16_t GoodsEntries(int64_t entries) {
    if (entries > INT16_MAX) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    return static_cast<int16_t>(entries);
}

}  // namespace

// Field 0 is the promised number of goods, followed by pairs of id and count. The reply replaces
// the whole list, so goods it does not name are gone afterwards.
void RoomGoodsList(const std::vector<std::u16string>& fields) {
    const char* proc = "RoomGoodsList";
    // A count byte promising more goods than the reply holds gets the goods that arrived.
    const int64_t promised = GoodsField(fields, 0);
    // Whole pairs are counted: seven fields hold three goods, while six hold two and the id left
    // without a count is dropped.
    const int64_t arrived = fields.empty() ? 0 : static_cast<int64_t>((fields.size() - 1) / 2);
    // A negative promise becomes 0, and 255 is the upper limit.
    const int16_t n = static_cast<int16_t>(std::clamp<int64_t>(std::min(promised, arrived), 0, 255));
    MyGoodsNum = n;
    MyGoods.assign(static_cast<size_t>(n) + 1, GoodsRecord{});
    GoodsStacks.assign(1, GoodsRecord{});
    if (FormBuilt(eo::RoseContributeForm))
        GoodsStep(proc, [] { Mod_Form::Forms(eo::RoseContributeForm).Pictures(1).Settext(u"0"); });
    // Cleared before the loop, so a reply without petals leaves 0 and not the count from an
    // earlier reply.
    Mod_Events::RosePetals = 0;
    std::vector<std::u16string> info(5);
    for (int16_t k = 1; k <= n; ++k) {
        GoodsRecord& entry = MyGoods[static_cast<size_t>(k)];
        entry.id = static_cast<int32_t>(GoodsField(fields, 2 * k - 1));
        // Trapped by itself: a count out of range leaves this fresh entry's default, and the
        // remaining goods are still read.
        GoodsStep(proc, [&] { entry.count = GoodsCount(GoodsField(fields, 2 * k)); });
        if (entry.id == kRosePetalsId) {
            Mod_Events::RosePetals = entry.count;
            if (FormShown(eo::RoseContributeForm))
                GoodsStep(proc, [&] {
                    Mod_Form::Forms(eo::RoseContributeForm).Pictures(1).Settext(gtx::CStr(entry.count));
                });
        }
        Mod_Function::GetGoodsInfo(entry.id, info);
        entry.name = info[1];
        entry.picture = static_cast<int32_t>(GoodsTextWhole(info[2]));
        entry.tip = info[4];
    }
    // Comes after the loop because the stacks copy the name, picture and tooltip set there.
    Mod_Function::SplitGoodsStacks();
    ShowRoomGoodsList(1);
}

// The fields are operation (1 buy, 2 sell), goods id, count and result, with 0 for success. The
// own goods are adjusted here from the reply, without asking for the whole list again; another
// operation does nothing.
void BugRoomShopGoods(const std::vector<std::u16string>& fields) {
    const char* proc = "BugRoomShopGoods";
    const int64_t operation = GoodsField(fields, 0);
    const int32_t id = static_cast<int32_t>(GoodsField(fields, 1));
    const int64_t count = GoodsField(fields, 2);
    const int64_t result = GoodsField(fields, 3);
    const size_t last = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(MyGoodsNum, 0)), MyGoods.size() - 1);
    // Finds the first entry with the traded id. The pointer leads into `MyGoods` and would dangle
    // once the list grows, so the branch that appends runs just when there is none.
    auto owned = [&]() -> GoodsRecord* {
        for (size_t k = 1; k <= last; ++k)
            if (MyGoods[k].id == id) return &MyGoods[k];
        return nullptr;
    };
    if (operation == 1) {
        if (result == 0) {
            if (GoodsRecord* entry = owned()) {
                // Added in 64 bits so that the range check sees the true sum: 2,147,483,647 plus 1
                // throws and the old count stays, where a 32-bit sum would already have
                // overflowed.
                GoodsStep(proc, [&] { entry->count = GoodsCount(int64_t{entry->count} + count); });
            } else {
                GoodsStep(proc, [&] {
                    // Both range checks come before the list is touched, so an overflow leaves the
                    // list and `MyGoodsNum` matching.
                    const int16_t grown = GoodsEntries(static_cast<int64_t>(last) + 1);
                    GoodsRecord added;
                    added.id = id;
                    added.count = GoodsCount(count);
                    // Cuts off entries beyond the counted ones, so the new one lands directly
                    // behind them: with `last` 3 the list shrinks to four entries, the new one
                    // gets index 4 and `MyGoodsNum` becomes 4.
                    MyGoods.resize(last + 1);
                    MyGoods.push_back(added);
                    MyGoodsNum = grown;
                });
            }
            Mod_Function::SplitGoodsStacks();
            ShowRoomGoodsList(1);
            // 购买 … 成功
            OpenNotice(proc, eo::RoomShopForm, u"\u8d2d\u4e70" + Mod_Function::GetGoodsName(id) + u"\u6210\u529f");
        } else if (result == 1) {
            OpenNotice(proc, eo::RoomShopForm, u"\u91d1\u5e01\u4e0d\u8db3");  // 金币不足
        } else if (result == 2) {
            OpenNotice(proc, eo::RoomShopForm, u"\u670d\u52a1\u5668\u7e41\u5fd9");  // 服务器繁忙
        }
    } else if (operation == 2) {
        if (result != 0) {
            OpenNotice(proc, eo::RoomReclaimForm, u"\u5356\u51fa\u5931\u8d25\u3002\u3002\u3002");  // 卖出失败。。。
            return;
        }
        // Selling more than the list holds stops at 0: 5 less 8 gives 0, not -3. The entry stays
        // in `MyGoods` with count 0 and yields no stack.
        if (GoodsRecord* entry = owned())
            GoodsStep(proc, [&] { entry->count = GoodsCount(std::max<int64_t>(int64_t{entry->count} - count, 0)); });
        Mod_Function::SplitGoodsStacks();
        ShowRoomGoodsList(1);
        // 卖出 … 成功
        OpenNotice(proc, eo::RoomReclaimForm, u"\u5356\u51fa" + Mod_Function::GetGoodsName(id) + u"\u6210\u529f");
    }
}

// Only tells the outcome; the own goods are not changed here. A result other than 0, 1 or 2 shows
// the text for missing materials.
void SynthesizeGoods(const std::vector<std::u16string>& fields) {
    const int64_t result = GoodsField(fields, 0);
    const char16_t* text = result == 0   ? u"\u5408\u6210\u6210\u529f\uff01\uff01"   // 合成成功！！
                           : result == 1 ? u"\u672a\u77e5\u9519\u8bef\uff01\uff01"   // 未知错误！！
                           : result == 2 ? u"\u65e0\u6cd5\u5408\u6210\uff01\uff01"   // 无法合成！！
                                         : u"\u6750\u6599\u4e0d\u8db3\uff01\uff01";  // 材料不足！！
    OpenNotice("SynthesizeGoods", eo::RoomPropForm, text);
}

void ShowRoomGoodsList(int16_t page) {
    const char* proc = "ShowRoomGoodsList";
    if (!FormBuilt(eo::RoomPropForm)) return;
    Mod_Form::FormRecord& bag = Mod_Form::Forms(eo::RoomPropForm);
    // All slots are emptied first, since a last page may fill fewer than twelve and would
    // otherwise keep pictures of the page before.
    for (int16_t s = 1; s <= kBagSlots; ++s) GoodsStep(proc, [&] { EmptySlotPicture(bag.Pictures(s)); });
    const int64_t stacks = StackCount();
    int32_t p = std::max<int32_t>(page, 1);
    int64_t first = (p - 1) * kBagSlots + 1;
    // Steps back until the page has a stack. With 13 stacks, page 3 would start at 25, so page 2,
    // starting at 13, is shown. This matters after a sale that removes the last page.
    while (first > stacks) {
        if (p <= 1) {
            bag.DxForm().SetTag(u"");
            return;
        }
        --p;
        first = (p - 1) * kBagSlots + 1;
    }
    // The tag is where the shown page is kept; `RoomProp_ButtonClick` reads it to find the page
    // before or after.
    bag.DxForm().SetTag(gtx::CStr(p));
    const int64_t last = std::min<int64_t>(stacks, first + kBagSlots - 1);
    // `k` runs through the stacks and `s` through the slots: on page 2, stack 13 goes to slot 1.
    // Each slot is trapped separately, so one that fails does not stop the rest.
    for (int64_t k = first, s = 1; k <= last; ++k, ++s)
        GoodsStep(proc, [&] {
            const GoodsRecord& stack = GoodsStacks[static_cast<size_t>(k)];
            toolkit::UI_clsPicture& slot = bag.Pictures(static_cast<int16_t>(s));
            FillSlotPicture(slot, stack.id, stack.picture, stack.tip);
            slot.Settext(gtx::CStr(stack.count));
            slot.SetfontSize(8);
        });
    // Rounded up: 24 stacks make 2 pages, 25 make 3.
    const int64_t pages = stacks / kBagSlots + (stacks % kBagSlots != 0 ? 1 : 0);
    // Button 2's tag keeps the page total, which the forward button (3) reads to know where to
    // stop.
    GoodsStep(proc, [&] { bag.Buttons(2).SetTag(gtx::CStr(pages)); });
    GoodsStep(proc, [&] { bag.Labels(2).Setcaption(gtx::CStr(p) + u"/" + gtx::CStr(pages)); });
    ShowReclaimGoodsList();
}

void RoomProp_ButtonClick(int16_t button) {
    const char* proc = "RoomProp_ButtonClick";
    Mod_Game::LogTrace(u"RoomProp_ButtonClick", u"  bindex = " + gtx::CStr(button));
    if (!FormBuilt(eo::RoomPropForm)) return;
    Mod_Form::FormRecord& bag = Mod_Form::Forms(eo::RoomPropForm);
    const int64_t page = GoodsTextWhole(bag.DxForm().Tag());
    if (button == 1) {
        GoodsStep(proc, [&] { bag.DxForm().SetVisible(0); });
    } else if (button == 2) {
        int16_t back = 0;
        // The trap covers just the page number's conversion; the page is shown outside it, once
        // the number is known to fit. Page 1 has nothing before it, so the click does nothing.
        if (page > 1 && GoodsStep(proc, [&] { back = BagPage(page - 1); })) ShowRoomGoodsList(back);
    } else if (button == 3) {
        int64_t pages = 0;
        // If the total cannot be read, `pages` stays 0 and the click leads nowhere, just as on the
        // last page.
        GoodsStep(proc, [&] { pages = GoodsTextWhole(bag.Buttons(2).Tag()); });
        int16_t next = 0;
        if (pages > page && GoodsStep(proc, [&] { next = BagPage(page + 1); })) ShowRoomGoodsList(next);
    }
}

}  // namespace Mod_Room
