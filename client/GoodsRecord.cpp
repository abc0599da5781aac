/*
 * Counts come from a scan that starts at entry 1; the shared list starts with just its empty entry
 * 0.
 */
#include "client/GoodsRecord.h"

int32_t GoodsCountOf(const std::vector<GoodsRecord>& list, int32_t entries, int32_t id) {
    for (int32_t i = 1; i <= entries && static_cast<size_t>(i) < list.size(); ++i)
        if (list[static_cast<size_t>(i)].id == id) return list[static_cast<size_t>(i)].count;
    return 0;
}

namespace Mod_Function {

std::vector<GoodsRecord> MyGoods{GoodsRecord{}};
int16_t MyGoodsNum = 0;

}  // namespace Mod_Function
