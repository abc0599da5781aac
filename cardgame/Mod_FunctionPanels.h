// The result panel's picture clicks (a least body until the result panel's pictures act), and
// the synthesis recipes and own goods counts that a right click on the props bag needs.
#pragma once

#include <cstdint>
#include <vector>

#include "client/SynthesizeFile.h"

namespace Mod_Function {

void Result_PictureMouseClick(int16_t pindex);

// The recipes of the installation's synthesize.xml (entry 0 empty), read at start-up.
extern std::vector<SynthesizeRecipe> SynthesizeList;
// The own count of goods `goodsId` among `MyGoods`.
int32_t getMyNum(int32_t goodsId);

}  // namespace Mod_Function
