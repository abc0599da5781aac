// The button handlers of the table's panels that the event handlers route to, and the goods
// and recipe figures a right click on the props bag needs. The panels' own behaviour comes with
// the extras (history, ranking, shop, break, messages, carried coins, chat, lottery, bet); until
// then each reports its call through CallProbe and its close button (the index the Esc key
// presses) hides its window.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Mod_Function {

void MidBreak_ButtonClick(int16_t bindex);
void Sort_ButtonClick(int16_t bindex);
void ShowMessageCtrl_ButtonClick(int16_t bindex);
void History_ButtonClick(int16_t bindex);
void SmokeShop_ButtonClick(int16_t bindex);
void SortPrize_ButtonClick(int16_t bindex);
void SortPrizeCtrl_ButtonClick(int16_t bindex);
void GameMsg_ButtonClick(int16_t bindex);
void EnterFillMoney_ButtonClick(int16_t bindex);
void LittleChat_ButtonClick(int16_t bindex);
void PlayerMenu_ButtonClick(int16_t bindex);
void Sortition_ButtonClick(int16_t bindex);
void GameFillMoney_ButtonClick(int16_t bindex);
void AffirmChip_ButtonClick(int16_t bindex);
// The props bag's buttons (1 closes it).
void RoomProp_ButtonClick(int16_t bindex);
void Result_PictureMouseClick(int16_t pindex);
// The own cigarettes: opens the cigarette shop, or closes it when open.
void MySmoke_PictureClick(int16_t pindex);

// A synthesis recipe: the goods made, and its materials (goods id, count) from 1.
struct SynthesizeRecord {
    int16_t id = 0;
    int32_t fid = 0, fnu = 0;
    int16_t nu = 0;
    std::vector<std::pair<int32_t, int32_t>> materials;
};
extern std::vector<SynthesizeRecord> SynthesizeList;
// The own count of goods `goodsId` among PropList.
int32_t getMyNum(int32_t goodsId);

}  // namespace Mod_Function
