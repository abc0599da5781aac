// The lobby helper procedures the hall's window set, its passes and its notice window call:
// the shared tooltip, the sound switch, the notice label's layout, the mailbox page, the exit
// prompt, and the selection keys of a press (TheSelect, GetFormIndex, IsFormBottom).
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/controls/UI_clsToolTip.h"

namespace Mod_Function {

// The client's one tooltip, drawn last in every UI frame.
toolkit::UI_clsToolTip& SharedTooltip();
// Creates and styles the shared tooltip (black, transparency 200, framed, "雅黑" 10, width 255,
// hidden).
void CreateqrTooltip();
// The goods tooltips (hidden).
void CreateArmsCompareTips();
// 1 sound on, 0 off: "state" of section "音效" of ini/GameSetting.ini, 1 without the file.
extern uint8_t SoundOn;
void GetSetting();
// Places label `label` of `window` 26 pixels right of the window's left edge, at a height
// chosen by the number of lines of its text.
void LabelsFormat(int16_t window, int16_t label);
// Fills the mailbox list window with page `page` of the messages.
void UpdateMessageList(int32_t page);
// The exit prompt's buttons: with the prompt's tag "ExitRoom" buttons 1 (end the program) and 3
// (back to the login window) leave the hall; otherwise the prompt hides.
void ExitQuery_ButtonClick(int16_t window, int16_t button);
// Opens the hall's exit prompt for the exit kind `flag` (only "ExitRoom", and not while the
// hall is being left); a prompt already shown stays as it is.
void ShowExitQuery(const std::u16string& flag);

// The key of what a press at (x, y) hits, from the topmost visible window down:
// "<window>_<Kind><index>" for a control, "Form<window>" for a window's background, "" for
// nothing; PressForm becomes the window hit.
std::u16string TheSelect(int32_t x, int32_t y);
// A "Form<n>" key gives window n (index and kind unchanged); "<n>_<Kind><i>" gives n, i and
// Kind; any other key changes nothing.
void GetFormIndex(const std::u16string& key, int16_t& window, int16_t& index, std::u16string& kind);
bool IsFormBottom(int16_t window);

}  // namespace Mod_Function
