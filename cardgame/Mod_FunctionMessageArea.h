// The message area's tab bar, the round history window and the notice louvers.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// Tabs of "游戏操作2": 1 the last round's result, 2 the history, 3 "短语表情", 4 the ranking (asked
// for with (1,14) when opened); a second press closes what the first opened.
void ShowMessageCtrl_ButtonClick(int16_t bindex);
// Buttons of "历史": 1 closes, 2 the page before, 3 the page after.
void History_ButtonClick(int16_t bindex);
// A notice cut into lines of 50 characters, each opened on the next of the 15 louvers below the
// lines on screen (from Top 400, lines 51 pixels apart; all move up 5 first when the last one
// is at 396 or lower).
void FlapLouversEx(const std::u16string& notice);
// The louver opened last (0 before the first notice).
extern int16_t LastLouverSlot;

}  // namespace Mod_Function
