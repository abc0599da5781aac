// The own goods and the shop list of the table, and the bag "道具包" that shows the own goods in
// stacks of 999999, twelve slots a page: pictures 1-12 the slots, label 2 "page/pages", the
// window's Tag the page shown (empty when the bag is empty), button 2's Tag the page count.
#include <algorithm>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

int16_t MyGoodsCount = 0;
// Starts with the unused entry 0, so the number of stacks is size() - 1.
std::vector<GoodsRecord> MyGoodsStacks(1);
std::vector<GoodsRecord> ShopGoods(1);
int16_t ShopGoodsCount = 0;

namespace {

constexpr char kGoodsModule[] = "Mod_Function";

// Null while the window's number is 0 or outside the built forms; callers then do nothing.
Mod_Form::FormRecord* Bag() {
    const int16_t form = Mod_CreateForm::FormNames.Prop;
    if (form <= 0 || form > Mod_Form::FormCount()) return nullptr;
    return &Mod_Form::Forms(form);
}

}  // namespace

// A count of 2500000 gives two stacks of 999999 and one of 500002; 1999998 gives two full ones and
// no rest. Each stack is a copy of `record` with its own count, so id, picture and tip stay the
// same.
void AppendStacks(std::vector<GoodsRecord>& stacks, const GoodsRecord& record) {
    if (record.count <= 0) return;
    GoodsRecord stack = record;
    for (int32_t full = record.count / kGoodsStack; full > 0; --full) {
        stack.count = kGoodsStack;
        stacks.push_back(stack);
    }
    if (record.count % kGoodsStack != 0) {
        stack.count = record.count % kGoodsStack;
        stacks.push_back(stack);
    }
}

int32_t OwnCigarettes() { return GoodsCountOf(MyGoods, MyGoodsCount, kCigaretteGoodsId); }

void ShowGoodsList(int16_t& page) {
    Mod_Form::FormRecord* bag = Bag();
    if (!bag) return;
    // All twelve slots are cleared first, so a short last page shows nothing left over from the
    // page before.
    for (int32_t s = 1; s <= kBagSlots; ++s)
        platform::sys::Trap("ShowGoodsList", kGoodsModule, [&] {
            auto& slot = bag->Pictures(s);
            slot.Settooltiptext(u"");
            slot.SetGoods_ID(-1);
            slot.SetVisible(toolkit::kFalse);
        });
    const int32_t stacks = static_cast<int32_t>(MyGoodsStacks.size()) - 1;
    // The first stack of the page: page 1 starts at 1, page 3 at 25. `page` must be at least 1, or
    // the index below would fall under the list.
    int32_t first = page * kBagSlots - (kBagSlots - 1);
    // With 13 stacks, page 3 would start at 25 and steps back to page 2, which starts at 13. With
    // no stacks it ends at page 1 and returns before the page label and button 2's Tag are set.
    while (first > stacks) {
        if (page <= 1) {
            bag->DxForm().SetTag(u"");
            return;
        }
        --page;
        first = page * kBagSlots - (kBagSlots - 1);
    }
    // Prop_ButtonClick and ShowBag read the page back from here.
    bag->DxForm().SetTag(platform::text::CStr(page));
    for (int32_t s = 1; s <= kBagSlots && first + s - 1 <= stacks; ++s) {
        const GoodsRecord& g = MyGoodsStacks[static_cast<size_t>(first + s - 1)];
        // One trap per slot: an error while the icon, tooltip or id is set leaves that slot
        // hidden, as it is made visible afterwards, and the next slots are still filled.
        platform::sys::Trap("ShowGoodsList", kGoodsModule, [&] {
            auto& slot = bag->Pictures(s);
            const mod_QuillonEx::EnginePictureSet icon = mod_QuillonEx::GetPictureTextures(7, g.picture);
            if (!icon.Textures.empty())
                slot.LoadFromTexture(icon.Textures[0], static_cast<int32_t>(icon.Width[0]), static_cast<int32_t>(icon.Height[0]),
                                     0, 0);
            slot.Settooltiptext(g.tip);
            slot.SetGoods_ID(g.id);
            slot.Setcanmove(toolkit::kFalse);
            slot.SetVisible(toolkit::kTrue);
            slot.Settext(platform::text::CStr(g.count));
            slot.SetfontSize(8);
        });
    }
    // Rounded up: 24 stacks make 2 pages, 25 make 3. Button 2's Tag carries the number as the
    // limit for paging forward.
    const int32_t pages = stacks / kBagSlots + (stacks % kBagSlots != 0 ? 1 : 0);
    platform::sys::Trap("ShowGoodsList", kGoodsModule, [&] { bag->Buttons(2).SetTag(platform::text::CStr(pages)); });
    platform::sys::Trap("ShowGoodsList", kGoodsModule, [&] {
        bag->Labels(2).Setcaption(platform::text::CStr(page) + u"/" + platform::text::CStr(pages));
    });
}

void ShowShopGoodsList() {
    // Bounded by the count and by the list's size, so a count larger than the list reads nothing
    // past its end.
    for (int32_t i = 1; i <= ShopGoodsCount && static_cast<size_t>(i) < ShopGoods.size(); ++i) {
        std::u16string unit;
        ShopGoods[static_cast<size_t>(i)].name = Mod_GetInfo::GetGoodsName(ShopGoods[static_cast<size_t>(i)].id, 0, unit);
    }
}

void Prop_ButtonClick(int16_t button) {
    Mod_Form::FormRecord* bag = Bag();
    if (!bag) return;
    const double shown = platform::text::Val(bag->DxForm().Tag());
    // An empty Tag reads as page 0, from which button 2 does nothing. The clamp keeps the value
    // within 16 bits before the cast.
    int16_t page = static_cast<int16_t>(std::clamp(shown, 0.0, 32767.0));
    switch (button) {
    case 1: bag->DxForm().SetVisible(toolkit::kFalse); break;
    case 2:
        if (page > 1) {
            --page;
            ShowGoodsList(page);
        }
        break;
    case 3:
        if (bag->Buttons.Holds(2) && platform::text::Val(bag->Buttons(2).Tag()) > page) {
            ++page;
            ShowGoodsList(page);
        }
        break;
    default: break;
    }
}

void ShowBag() {
    if (Mod_CreateForm::FormNames.Prop == 0)
        Mod_CreateForm::FormNames.Prop = Mod_CreateForm::BuildGameForm(u"\u9053\u5177\u5305");  // 道具包
    Mod_Form::FormRecord* bag = Bag();
    if (!bag) return;
    if (bag->DxForm().Visible()) {
        bag->DxForm().SetVisible(toolkit::kFalse);
        return;
    }
    const double shown = platform::text::Val(bag->DxForm().Tag());
    // Unlike in Prop_ButtonClick the lowest page is 1, since ShowGoodsList is called with it
    // directly. A bag closed on page 2 opens there again, or on the last page if fewer are left.
    int16_t page = static_cast<int16_t>(std::clamp(shown, 1.0, 32767.0));
    ShowGoodsList(page);
    bag->DxForm().SetVisible(toolkit::kTrue);
    // Named as the pressed window, the forms pass draws it in front from the next frame on.
    Mod_EngineOper::PressedControlName = u"Form" + platform::text::CStr(int64_t{Mod_CreateForm::FormNames.Prop});
}

// Each list keeps its unused entry 0, on which the size() - 1 in ShowGoodsList relies.
// SynthesizeList and the bag window itself are not touched.
void ResetGoodsState() {
    MyGoods.assign(1, {});
    MyGoodsCount = 0;
    MyGoodsStacks.assign(1, {});
    ShopGoods.assign(1, {});
    ShopGoodsCount = 0;
    SmokePrizeSlot = -1;
    SmokePrizeFirst = SmokePrizeSteps = 0;
    SmokePrizeTime = 0;
    SmokeIntroOn = false;
    PrizePoolShown = false;
}

std::vector<SynthesizeRecipe> SynthesizeList;

void GetSynthesizeInfo() {
    platform::sys::Trap("GetSynthesizeInfo", "Mod_Function", [] {
        // If loading throws, the assignment is not reached and the list stays as it was.
        SynthesizeList = SynthesizeFile::Load(platform::text::FromUtf8(Mod_Game::HallIniPath + "synthesize.xml"));
    });
}

// Asks MyGoods and not the stacks, where a large count is split over several entries.
int32_t getMyNum(int32_t goodsId) { return GoodsCountOf(MyGoods, MyGoodsCount, goodsId); }

}  // namespace Mod_Function
