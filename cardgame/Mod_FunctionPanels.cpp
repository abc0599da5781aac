#include "cardgame/Mod_FunctionPanels.h"

#include <string_view>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

std::vector<SynthesizeRecord> SynthesizeList;

namespace {

// Reports the call; the press of `closeIndex` hides window `form` when it is built.
void PanelButton(std::string_view name, int16_t form, int16_t bindex, int16_t closeIndex) {
    if (CallProbe) CallProbe(name, {platform::text::CStr(bindex)});
    if (bindex == closeIndex && form > 0) Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kFalse);
}

const Mod_CreateForm::FormNamesRecord& N() { return Mod_CreateForm::FormNames; }

}  // namespace

void MidBreak_ButtonClick(int16_t b) { PanelButton("MidBreak_ButtonClick", N().MidBreak, b, 0); }
void Sort_ButtonClick(int16_t b) { PanelButton("Sort_ButtonClick", N().Sort, b, 1); }
void ShowMessageCtrl_ButtonClick(int16_t b) { PanelButton("ShowMessageCtrl_ButtonClick", 0, b, 0); }
void History_ButtonClick(int16_t b) { PanelButton("History_ButtonClick", N().History, b, 1); }
void SmokeShop_ButtonClick(int16_t b) { PanelButton("SmokeShop_ButtonClick", N().SmokeShop, b, 4); }
void SortPrize_ButtonClick(int16_t b) { PanelButton("SortPrize_ButtonClick", 0, b, 0); }
void SortPrizeCtrl_ButtonClick(int16_t b) { PanelButton("SortPrizeCtrl_ButtonClick", 0, b, 0); }
void GameMsg_ButtonClick(int16_t b) { PanelButton("GameMsg_ButtonClick", N().GameMsg, b, 1); }
void EnterFillMoney_ButtonClick(int16_t b) { PanelButton("EnterFillMoney_ButtonClick", 0, b, 0); }
void LittleChat_ButtonClick(int16_t b) { PanelButton("LittleChat_ButtonClick", 0, b, 0); }
void PlayerMenu_ButtonClick(int16_t b) { PanelButton("PlayerMenu_ButtonClick", 0, b, 0); }
void Sortition_ButtonClick(int16_t b) { PanelButton("Sortition_ButtonClick", 0, b, 0); }
void GameFillMoney_ButtonClick(int16_t b) { PanelButton("GameFillMoney_ButtonClick", 0, b, 0); }
void AffirmChip_ButtonClick(int16_t b) { PanelButton("AffirmChip_ButtonClick", N().AffirmChip, b, 2); }
void RoomProp_ButtonClick(int16_t b) { PanelButton("RoomProp_ButtonClick", N().Prop, b, 1); }
void Result_PictureMouseClick(int16_t p) { PanelButton("Result_PictureMouseClick", 0, p, 0); }

void MySmoke_PictureClick(int16_t p) {
    if (CallProbe) CallProbe("MySmoke_PictureClick", {platform::text::CStr(p)});
    auto& n = Mod_CreateForm::FormNames;
    if (n.SmokeShop == 0) Mod_CreateForm::Create_SmokeShop();
    if (n.SmokeShop <= 0) return;
    auto& form = Mod_Form::Forms(n.SmokeShop).DxForm();
    if (form.Visible()) {
        form.SetVisible(toolkit::kFalse);
        return;
    }
    form.SetVisible(toolkit::kTrue);
    Mod_EngineOper::PressedControlName = u"Form" + platform::text::CStr(n.SmokeShop);
}

int32_t getMyNum(int32_t goodsId) {
    for (int32_t i = 1; i <= PropCount && i < static_cast<int32_t>(PropList.size()); ++i)
        if (PropList[static_cast<size_t>(i)].GoodsId == goodsId) return PropList[static_cast<size_t>(i)].Count;
    return 0;
}

}  // namespace Mod_Function
