// The hall's goods: the goods texts and synthesis recipes of the installation's ini folder, the
// user's goods (`MyGoods`, GoodsRecord.h) with the goods window's stacks, the shop's and the
// reclaim window's lists with their pages, the replies that fill them ((10,7) own goods, (10,6)
// shop and reclaim lists, (10,5) trade results, (10,15) synthesis results), the goods, shop and
// reclaim windows' pages and buttons, and the hall's function pictures that open them.
// Lists are numbered from 1 (entry 0 unused). One thread: the frame's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/GoodsRecord.h"

namespace Mod_Function {

// ---- goods texts (items.ini) and recipes (synthesize.xml) of the ini folder
// `info` (five texts: id, name, picture id, quality key, tooltip), see client/ItemsIni.h.
void GetGoodsInfo(int32_t goodsId, std::vector<std::u16string>& info);
std::u16string GetGoodsName(int32_t goodsId);
// `SynthesizeRecipes` (RoomInfo.h) from synthesize.xml.
void GetSynthesizeInfo();

// The user's count of the first own goods entry of that id; 0 when none.
int32_t getMyNum(int32_t goodsId);

// The goods window's stacks: `MyGoods` cut into stacks of at most kStackSize pieces, in order
// (a count of 0 gives none).
constexpr int32_t kStackSize = 999999;
extern std::vector<GoodsRecord> GoodsStacks;
void SplitGoodsStacks();

}  // namespace Mod_Function

namespace Mod_Room {

// ---- the shop (9 goods a page) and the reclaim window (6 a page; its page is its window tag)
extern std::vector<GoodsRecord> ShopGoods, ReclaimGoods;
extern int16_t ShopGoodsNum, ShopPage, ShopPageNum, ReclaimGoodsNum, ReclaimPageNum;
// Every goods list and counter empty (start-up).
void ResetGoodsLists();
// What leaving the hall empties: the user's goods, their stacks, the reclaim list and the rose
// petals; the shop's list and pages stay.
void ClearUserGoods();

// ---- replies
void RoomGoodsList(const std::vector<std::u16string>& fields);      // (10,7)
void RoomShopGoodsList(const std::vector<std::u16string>& fields);  // (10,6)
void BugRoomShopGoods(const std::vector<std::u16string>& fields);   // (10,5)
void SynthesizeGoods(const std::vector<std::u16string>& fields);    // (10,15)

// ---- the goods window: page `page` of the stacks (a page past the end shows the last one;
// no stacks leaves the window tag empty), then the reclaim page again; its buttons (1 close,
// 2 back, 3 forward).
void ShowRoomGoodsList(int16_t page);
void RoomProp_ButtonClick(int16_t button);

// ---- the shop's and the reclaim window's pages
void ShowRoomShopGoodsList();
void ShowReclaimGoodsList();
// The reclaim page shown: the reclaim window's tag as a whole number, 1 below 1 or unbuilt.
int16_t ReclaimPage();

// ---- their buttons: quantities, buy and sell (10,5) (one request a second per button),
// paging, switching between the two windows at one place, closing.
void RoomShop_ButtonClick(int16_t button);
void RoomReclaim_ButtonClick(int16_t button);
// The gold-for-quantity total as the trade buttons write it ("金").
std::u16string TradeTotalText(double quantity, double price);

// ---- the hall's function pictures 1 to 6 (7, the lucky draw, has its own handler): the
// pressed look, the site's pages, the goods window with (10,7), the shop or reclaim window.
void FunctionPictureClick(int16_t picture);
// The site's root page: setting.ini [site] "url" ("" when not set).
std::u16string SiteRoot();

}  // namespace Mod_Room
