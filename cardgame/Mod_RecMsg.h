// The handlers of the game server's messages, each taking the decoded fields of its pair
// (element 0 first). The login reply is handled here; the round's handlers (dealing, bidding,
// plays, result, restore) and the extras' (rankings, tasks, lottery, goods, chat, report) come
// with the round and the extras: until then they only report that they were called.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Mod_RecMsg {

using Fields = std::vector<std::u16string>;

// Called with the handler's name and its fields by every handler that is not built yet (and by
// the login handlers), so that the dispatch can be followed; empty by default.
extern std::function<void(std::string_view handler, const Fields& msg)> Probe;

// ---- the session (login, seats, leaving) ----------------------------------------------------
void GameLogin(const Fields& msg);
void GameRecon(const Fields& msg);
void Gameout(const Fields& msg);
void PlayerScoreInfo(const Fields& msg);
void PlayInfo(const Fields& msg);
// The table emptied after a login that follows a lost connection, before the server resends
// it: the desk, the other seats, the round's panels, icons, counters and turn; the ranking
// re-listed. No trap of its own: a failing step ends it for the caller's trap.
void ResetTable();
// The round's multiple counters and the turn cleared (every restore starts with it).
void ResetMultiple();
// The chat and ranking area's lists from the top-ten strip, while the area is shown: the own
// entry on row 1 of list 1, the others appended to list 2.
void RefillRanking();
// Every seat emptied for a new table: state, plays, icons, alarms; the others' names and rows.
void EmptySeats();
// The function bar "游戏操作1" shown for the playing phase (the play and the restore of a round).
void PlayFunctionBar();
// A notice relayed by the platform client (six texts; first version: reports to Probe).
void HallTalkServerMsg(const Fields& msg);

// ---- the round ----------------------------------------------------------------------------------
// The top-ten ranking strip the ranking message keeps: entries 0 .. MainSortCount - 1.
struct MainSortEntry {
    int32_t Place = 0;
    std::u16string NickName;
    double Value = 0;
    int32_t UserId = 0;
};
extern std::array<MainSortEntry, 10> MainSortEntries;
extern int16_t MainSortCount;
// The ranking list (1,14): places 1..100 at entries 0..99 (an empty name: not filled) and the
// number of ranked players; the top list's total (1,18), of which MainSortCount (at most 10) are
// kept.
constexpr size_t kSortListSize = 100;
extern std::array<MainSortEntry, kSortListSize> SortListItems;
extern int32_t SortListTotal;
extern int32_t MainSortTotal;
void GameStart(const Fields& msg);
void GameStartReset(const Fields& msg);
void GameStartTime(const Fields& msg);
void TableSeats(const Fields& msg);
void Trusteeship(const Fields& msg);
void SendCard(const Fields& msg);
void CallTip(const Fields& msg);
void CallMsg(const Fields& msg);
void Landowner(const Fields& msg);
void TurnTip(const Fields& msg);
void DoCard(const Fields& msg);
void LeaveCard(const Fields& msg);
void Result(const Fields& msg);
void showLootResult(const Fields& msg);
void showDoubleResult(const Fields& msg);
// mode 4: the offer to loot the landlord; 5: the offer to double.
void showOperateBtn(const Fields& msg, uint8_t mode);
// The restore (8,13) of a running round by its GameState (2 dealing, 3 calling, 4 looting,
// 5 doubling, 6 playing; any other is read as 2). RestoreFits tells whether the message's counts
// and seats fit (false, with `why`, drops it whole); each restore checks it again.
bool RestoreFits(const Fields& msg, int state, std::string& why);
void resumeGame_Card(const Fields& msg);
void resumeGame_Call(const Fields& msg);
void resumeGame_Loot(const Fields& msg);
void resumeGame_Double(const Fields& msg);
void resumeGame_Dapai(const Fields& msg);

// ---- the extras ----------------------------------------------------------------------------------
// What the extras' messages keep for their windows; the start-up empties them (lists to the
// unused entry 0 alone, the ranking on its first of one page).
struct TaskRecord {
    int32_t TaskId = 0;
    uint8_t Progress = 0;
    int16_t SeenProgress = 0;  // the progress the player has seen; the reminder shows while it lags
    int32_t AwardNo = 0;       // the step the last progress completed (0 none), its text and gold
    std::u16string AwardText;
    int32_t AwardGold = 0;
};
extern std::vector<TaskRecord> Tasks;  // the task list (2,1): entries from 1
extern std::u16string TaskText;        // completed steps not yet shown, each followed by ";"
extern int16_t SortPage, SortPageCount;         // the ranking list (1,14): the page shown, the pages
void SortPrize(const Fields& msg);
void ChatMsg(const Fields& msg);
void PlayerLeaveState(const Fields& msg);
void TaskList(const Fields& msg);
void ChangeTaskState(const Fields& msg);
void TaskOver(const Fields& msg);
void SortitionInfo(const Fields& msg);
void StartSortitionMsg(const Fields& msg);
void GetSortitionGood(const Fields& msg);
void GoodsList(const Fields& msg);
void UseGoods(const Fields& msg);
void BugShopGoods(const Fields& msg);
void ShopGoodsList(const Fields& msg);
void SynthesizeGoods(const Fields& msg);
void GetPrizeResult(const Fields& msg);
void UpdateSeatValue(const Fields& msg);
void SortList(const Fields& msg);
void ServerMsg(const Fields& msg);
void MainSortList(const Fields& msg);
void ShowPracticality(const Fields& msg);
void RevImpeachMsg(const Fields& msg);
void RevImpeachMoney(const Fields& msg);
void RevImpeachKaiGuan(const Fields& msg);
void RevJadeMsg(const Fields& msg);
void JadePrizeRev(const Fields& msg);
void ReconnectUseGoods(const Fields& msg);

}  // namespace Mod_RecMsg
