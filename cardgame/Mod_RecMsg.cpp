// The handlers that come with the round and the extras: until then each reports its call.
#include "cardgame/Mod_RecMsg.h"


namespace Mod_RecMsg {

std::function<void(std::string_view handler, const Fields& msg)> Probe;

std::vector<TaskRecord> Tasks(1);
std::u16string TaskText;
int16_t SortPage = 1, SortPageCount = 1;

namespace {

void Called(std::string_view handler, const Fields& msg) {
    if (Probe) Probe(handler, msg);
}

}  // namespace

void SortPrize(const Fields& msg) { Called("SortPrize", msg); }
void TaskList(const Fields& msg) { Called("TaskList", msg); }
void ChangeTaskState(const Fields& msg) { Called("ChangeTaskState", msg); }
void TaskOver(const Fields& msg) { Called("TaskOver", msg); }
void SortitionInfo(const Fields& msg) { Called("SortitionInfo", msg); }
void StartSortitionMsg(const Fields& msg) { Called("StartSortitionMsg", msg); }
void GetSortitionGood(const Fields& msg) { Called("GetSortitionGood", msg); }
void ShowPracticality(const Fields& msg) { Called("ShowPracticality", msg); }
void RevImpeachMsg(const Fields& msg) { Called("RevImpeachMsg", msg); }
void RevImpeachMoney(const Fields& msg) { Called("RevImpeachMoney", msg); }
void RevImpeachKaiGuan(const Fields& msg) { Called("RevImpeachKaiGuan", msg); }
void RevJadeMsg(const Fields& msg) { Called("RevJadeMsg", msg); }
void JadePrizeRev(const Fields& msg) { Called("JadePrizeRev", msg); }


}  // namespace Mod_RecMsg
