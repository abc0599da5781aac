// The lobby helper procedures the hall's window set, its passes and its notice window call:
// the shared tooltip, the sound switch, the notice label's layout, the mailbox page, the exit
// prompt (Mod_FunctionExit.h; the selection keys of a press: Mod_FunctionSelect.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hall/Mod_FunctionExit.h"
#include "hall/Mod_FunctionSelect.h"
#include "toolkit/controls/UI_clsToolTip.h"

namespace Mod_Function {

// The client's one tooltip, drawn last in every UI frame.
toolkit::UI_clsToolTip& SharedTooltip();
// Creates and styles the shared tooltip (black, transparency 200, framed, "雅黑" 10, width 255,
// hidden).
void CreateqrTooltip();
// The goods-comparison tips: slots 1 and 2 created hidden (slot 0 stays empty).
std::array<toolkit::UI_clsToolTip, 3>& ArmsCompareTips();
void CreateArmsCompareTips();
// With mode 1, true when every character of `text` is a digit 0-9; any other mode, true.
bool JudgeInput(const std::u16string& text, int16_t mode);
// The top offset of a message label over its window by its number of laid-out lines.
int32_t LabelLinesOffset(int32_t lines);
// 1 sound on, 0 off: "state" of section "音效" of ini/GameSetting.ini, 1 without the file.
extern uint8_t SoundOn;
void GetSetting();
// Places label `label` of `window` 26 pixels right of the window's left edge and
// LabelLinesOffset(its lines) below the window's top.
void LabelsFormat(int16_t window, int16_t label);
// Fills the mailbox list window with page `page` of the messages.
void UpdateMessageList(int32_t page);
}  // namespace Mod_Function
