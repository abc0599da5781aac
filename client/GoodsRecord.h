// One goods entry of the goods lists both clients keep, and the user's own goods (`MyGoods`,
// entries from 1, entry 0 left empty) as the last goods-list reply leaves them: the hall's reply
// in the platform client (`MyGoodsNum` entries), the game server's (3,1) in the game client
// (`MyGoodsCount` entries, cardgame/Mod_Function.h). A list fills only the fields it has; the
// others stay empty or 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GoodsRecord {
    int32_t id = 0;       // goods number of the servers and of items.ini
    int32_t count = 0;    // pieces the user owns
    std::u16string name{};  // from items.ini
    double price = 0;     // gold for one piece (shop and reclaim lists)
    int32_t picture = 0;  // engine picture of kind 7 (the goods' icon)
    std::u16string tip{};   // tooltip text
};

// The count of the first of entries 1 .. `entries` of `list` with goods number `id`; 0 when none
// has it (entries past the list's end are not looked at).
int32_t GoodsCountOf(const std::vector<GoodsRecord>& list, int32_t entries, int32_t id);

namespace Mod_Function {
extern std::vector<GoodsRecord> MyGoods;
extern int16_t MyGoodsNum;
}  // namespace Mod_Function
