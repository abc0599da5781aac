// One goods entry of the hall's goods lists, and the user's own goods (`MyGoods`, entries from 1,
// entry 0 left empty; `MyGoodsNum` of them) as the hall's goods-list reply leaves them. A list
// fills only the fields it has; the others stay empty or 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GoodsRecord {
    int32_t id = 0;       // goods number of the hall server and of items.ini
    int32_t count = 0;    // pieces the user owns
    std::u16string name;  // from items.ini
    double price = 0;     // gold for one piece (shop and reclaim lists)
    int32_t picture = 0;  // engine picture of kind 7
    std::u16string tip;   // tooltip text
};

namespace Mod_Function {
extern std::vector<GoodsRecord> MyGoods;
extern int16_t MyGoodsNum;
}  // namespace Mod_Function
