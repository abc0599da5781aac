// The game window's procedures the start-up, the frame and the keyboard call. The table's own
// work (settings, synthesis recipes, the table window, notices, the exit question and its
// answer) comes with the game window; these are their first versions.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// The local-link socket bound to the first free port of 9000 to 9009 on 127.0.0.1; 0 when
// none of the ten can be bound.
uint16_t BindLocalPort();
constexpr uint16_t kFirstLocalPort = 9000;
constexpr uint16_t kLocalPortCount = 10;

void CreateqrTooltip();
void CreateArmsCompareTips();
void GetSetting();
void GetSynthesizeInfo();
// Shows the table's windows.
void ShowGameForm();
void JadeTeXiao();
void UpdateFlapLouver(int16_t slot);

// The exit question "您确定退出游戏返回大厅吗？" with its tag; its first button leaves the game.
void ShowExitQuery(const std::u16string& tag);
// Leaves the table once: IsExiting and ExitTime; the one-second slot ends the program later.
void ExitGame();
// A cancel press for the open panel, else the exit question.
void EscEvent();

// How often each was asked for (the window's events are tested by them).
extern int32_t ExitQueryCount, EscEventCount;

}  // namespace Mod_Function
