/*
 * Loads the synthesis recipes from the installation's folder and counts the player's own goods;
 * GetSynthesizeInfo has to run before SynthesizeList holds any recipe.
 */
#include "cardgame/Mod_FunctionPanels.h"

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_Game.h"
#include "client/GoodsRecord.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

std::vector<SynthesizeRecipe> SynthesizeList;

void Result_PictureMouseClick(int16_t p) {
    if (CallProbe) CallProbe("Result_PictureMouseClick", {platform::text::CStr(p)});
}

void GetSynthesizeInfo() {
    platform::sys::Trap("GetSynthesizeInfo", "Mod_Function", [] {
        // The assignment happens only after Load returns, so a load that throws leaves the earlier
        // list as it was.
        SynthesizeList = SynthesizeFile::Load(platform::text::FromUtf8(Mod_Game::HallIniPath + "synthesize.xml"));
    });
}

int32_t getMyNum(int32_t goodsId) { return GoodsCountOf(MyGoods, MyGoodsCount, goodsId); }

}  // namespace Mod_Function
