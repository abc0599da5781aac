/*
 * Starts the user's goods as a blank entry 0 only.
 */
#include "hall/GoodsRecord.h"

namespace Mod_Function {

std::vector<GoodsRecord> MyGoods{GoodsRecord{}};
int16_t MyGoodsNum = 0;

}  // namespace Mod_Function
