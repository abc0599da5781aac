// The ranking window "排行" (15 places a page, at most 100), and the own place in the chat and
// ranking area's four digit pictures, revealed from the units leftwards by the 100 ms slot.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

constexpr int32_t kSortRowsAPage = 15;
// Pages of a ranking of `total` players: (total - 1) \ 15 + 1, no more than the 100 kept places fill.
int16_t SortPagesOf(int32_t total);
// "#0000": at least four digits, a leading "-" when negative.
std::u16string RankTotalText(int32_t total);
// The page SortPage of the kept ranking in the window (built when missing).
void ShowSortList();
// Buttons of "排行": 1 closes, 2 the page before, 3 the page after; nothing before it is built.
void Sort_ButtonClick(int16_t bindex);
// The own place into the digit pictures 1-4 (units in 4; of a place above 9999 its last four
// digits, of a negative one none) and the reveal started when it is above 0.
void ShowMainSort();
// The reveal's state: 0 idle, 1-4 the step; the time of the last step; the leftmost digit place.
extern int16_t MainSortState, MainSortFirstPlace;
extern uint32_t MainSortTime;

}  // namespace Mod_Function
