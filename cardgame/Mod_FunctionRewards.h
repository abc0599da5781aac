// The table's rewards: the ranking certificate that slides in at a period's end, the task
// counters and their indicator, the rounds lottery with its eight-slot wheel, the card-type jade
// task and its falling reward, and the gold room's schedule. The server's messages reach them
// through Mod_RecMsg's handlers; the 100 ms slot, the frame and the windows' clicks through the
// procedures here. Everything runs on the frame thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {
class UI_clsPicture;
}

namespace Mod_Function {

// ---- ranking certificate "奖状" and its button window "奖状操作" --------------------------------
// 0 idle, 1 sliding in, 2 shown, 3 sliding out; the clock when the state began (0 idle); whether
// the shown certificate leaves by itself after 3000 ms (-1 true).
extern uint8_t SortPrizeState;
extern uint32_t SortPrizeTime;
extern int16_t SortPrizeAutoClose;
// Fills the certificate when `update` (place, place/total, best result, prize text; "无" for an
// empty prize), then slides it in from the left edge. Place and total are 32-bit: a place above
// 9999 shows its last four digits, a negative place none.
void ShowSortPrize(int32_t place, int32_t total, const std::u16string& prizeText, int16_t autoClose, int16_t update);
// Button 1 (or any picture) starts the slide out unless it is already leaving.
void SortPrize_ButtonClick(int16_t index);
// Button 1 brings the certificate back with its last contents; it then stays until closed.
void SortPrizeCtrl_ButtonClick(int16_t index);
// The prize text of a grade: the gold room's ranking prize table, the points room's award.ini.
std::u16string SortPrizeText(int32_t grade);

// ---- tasks ----------------------------------------------------------------------------------------
// Task labels 11, 13, 15 of "游戏信息"; with `flag` the indicator (animation 5 of "自己信息").
void ShowTasks(bool flag);
// The indicator's click: tasks 1-3 seen, the last three completed steps in the message box.
void ShowDoneTasks();
// The rounds counter of the lottery, carried by the task messages under id 257.
constexpr int32_t kSortitionTaskId = 257;

// ---- rounds lottery "局数抽奖" -------------------------------------------------------------------
extern int16_t SortitionDue, SortitionGoodsCount, SortitionPos, SortitionTarget, SortitionSteps, SortitionFly;
extern std::vector<int32_t> SortitionGoods;  // entries 1 .. SortitionGoodsCount
extern int32_t SortitionInterval, SortitionStart, SortitionLastStep;
extern bool SortitionRunning;
// The slot the highlight starts on: a uniform choice of 1..8 from this seeded generator.
void SeedSortition(uint32_t seed);
void ShowSortition();
void Sortition_ButtonClick(int16_t index);
void StartSortition(int32_t prizeId);
// The rounds counter from a task message: (2,2) with the rounds played, (2,3) reached.
void SortitionRoundsPlayed(int64_t played);
void SortitionRoundsReached();
// The gift icon's click: the lottery window at its designed place, shown and active.
void OpenSortition();

// ---- the gold room's schedule "场次" ------------------------------------------------------------
// A time of day in seconds as hours (at least two digits) and minutes; seconds dropped.
std::u16string ScheduleTimeText(int64_t seconds);

// ---- jade card-type task and reward -------------------------------------------------------------
// The rank's name (1 "一阶" .. 10 "十阶"; any other "一阶").
std::u16string GetJadeRank(int16_t rank);

// Engine picture `id` of kind 7, first frame, into `pic` (no texture, 1 x 1 when none); not
// draggable.
void LoadRewardPicture(toolkit::UI_clsPicture& pic, int32_t id);

}  // namespace Mod_Function
