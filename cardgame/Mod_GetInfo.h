// The game client's goods and prize texts: goods names and tooltips from the platform's
// items.ini (client/ItemsIni.h), the exchange window's page of offers, and from the game's
// own ini/award.ini the card-type task texts ([牌型任务]: code|text|id:count;...) and the ranking
// prize table ([排名奖励1]: "0" the column line, "1".."num" the rows). Nothing is kept between
// calls: each reads its file again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_GetInfo {

// The goods name shown for an id that no record has.
inline constexpr char16_t kUnknownGoods[] = u"\u672a\u77e5";  // 未知

// Fills fields 0..3 with the goods record's id, name, value and quality key and field 4 with
// its tooltip (colour tag, "<s:10>", name, "</s></c>", description); every other field empty.
// With fewer than five fields the array is only emptied. Returns "".
std::u16string GetGoodsInfo(int32_t goodsId, std::vector<std::u16string>& fields);

// The goods name ("未知" when not found); with wantUnit not 0 `unit` gets the unit word ("" when
// not found).
std::u16string GetGoodsName(int32_t goodsId, int16_t wantUnit, std::u16string& unit);

// Shows page `page` (from 1) of the exchange window: eight offer slots of [实物], the page text
// "page/pages", the offer count in button 3's tag, the page count in button 4's tag and the page
// in the window's tag. Nothing for page 0 or below or when the window is not built.
void initExchangDisplay(int16_t page);

// Fills fields 0..3 with the task of card-type code `code`: the code as written, task text and
// prize text, the prize text ("<name><count>个" per prize), the prize list as written. Nothing
// changes without award.ini. Returns "".
std::u16string GetJadeInfo(uint8_t code, std::vector<std::u16string>& fields);

// Fills the ranking rewards window: list box 1 the title row (its key "|<unit>" per column, its
// Zorder the column of goods 5 or 9999), list box 2 one row per rank (key "9999" or the goods-5
// share factor).
void initSortPrizeDeail();

}  // namespace Mod_GetInfo
