// The handlers that come with the round and the extras: until then each reports its call.
#include "cardgame/Mod_RecMsg.h"


namespace Mod_RecMsg {

std::function<void(std::string_view handler, const Fields& msg)> Probe;

std::vector<TaskRecord> Tasks(1);
std::u16string TaskText;
std::vector<ShopGoodsRecord> ShopGoods(1);
int16_t SortPage = 1, SortPageCount = 1;

namespace {

void Called(std::string_view handler, const Fields& msg) {
    if (Probe) Probe(handler, msg);
}

}  // namespace

void SortPrize(const Fields& msg) { Called("SortPrize", msg); }
void ChatMsg(const Fields& msg) { Called("ChatMsg", msg); }
void PlayerLeaveState(const Fields& msg) { Called("PlayerLeaveState", msg); }
void TaskList(const Fields& msg) { Called("TaskList", msg); }
void ChangeTaskState(const Fields& msg) { Called("ChangeTaskState", msg); }
void TaskOver(const Fields& msg) { Called("TaskOver", msg); }
void SortitionInfo(const Fields& msg) { Called("SortitionInfo", msg); }
void StartSortitionMsg(const Fields& msg) { Called("StartSortitionMsg", msg); }
void GetSortitionGood(const Fields& msg) { Called("GetSortitionGood", msg); }
void UseGoods(const Fields& msg) { Called("UseGoods", msg); }
void BugShopGoods(const Fields& msg) { Called("BugShopGoods", msg); }
void ShopGoodsList(const Fields& msg) { Called("ShopGoodsList", msg); }
void SynthesizeGoods(const Fields& msg) { Called("SynthesizeGoods", msg); }
void GetPrizeResult(const Fields& msg) { Called("GetPrizeResult", msg); }
void UpdateSeatValue(const Fields& msg) { Called("UpdateSeatValue", msg); }
void SortList(const Fields& msg) { Called("SortList", msg); }
void ServerMsg(const Fields& msg) { Called("ServerMsg", msg); }
void MainSortList(const Fields& msg) { Called("MainSortList", msg); }
void ShowPracticality(const Fields& msg) { Called("ShowPracticality", msg); }
void RevImpeachMsg(const Fields& msg) { Called("RevImpeachMsg", msg); }
void RevImpeachMoney(const Fields& msg) { Called("RevImpeachMoney", msg); }
void RevImpeachKaiGuan(const Fields& msg) { Called("RevImpeachKaiGuan", msg); }
void RevJadeMsg(const Fields& msg) { Called("RevJadeMsg", msg); }
void JadePrizeRev(const Fields& msg) { Called("JadePrizeRev", msg); }
void ReconnectUseGoods(const Fields& msg) { Called("ReconnectUseGoods", msg); }


}  // namespace Mod_RecMsg
