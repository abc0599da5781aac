// What a mouse event on one of the hall's toolkit windows means. The forms pass raises these
// handlers with the window number and the control's index: button, label and picture events go
// to the procedure that owns the window (after the click sound for a button), the shared tooltip
// is placed beside a hovered control, a right click on a goods picture asks for a synthesis, the
// four frame strips drag and resize the borderless main window, and the hall's sound icon
// switches the sound. The hall's own windows (tile pictures, unfinished-game question, rose-petal
// donation, promotion link) are handled here too. Every call is also recorded
// ("ButtonClick:3,1", in call order) for the tests of the passes that raise them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_Events {

void Labels_Click(int16_t window, int16_t index);
void Labels_MouseMove(int16_t window, int16_t index);
void ButtonClick(int16_t window, int16_t index);
void ButtonMouseMove(int16_t window, int16_t index);
void PictureClick(int16_t window, int16_t index, int32_t x, int32_t y);
void PictureMouseMove(int16_t window, int16_t index, int16_t button, int16_t shift, int32_t x, int32_t y);
void ListBoxClick(int16_t window, int16_t index);
void FormMouseMove(int16_t window, int16_t x, int16_t y);
void FormClick(int16_t window);
void FormMouseDown(int16_t window, int32_t x, int32_t y);
void FormMouseDCLICK(int16_t window, int32_t x, int32_t y);
void Animations_Click(int16_t window, int16_t index);
void Sim_AnimationOver(int16_t window, int16_t index);

// ---- the hall's own windows
void Room_FormMouseMove();
void LastGameQuery_ButtonClick(int16_t button);
void RoseContribute_ButtonClick(int16_t window, int16_t button);
void Room_LableClick(int16_t label);
void Room_LableMouseMove(int16_t label);

// ---- state
// Edge resize of the main window by a press on a frame strip; the main window's mouse-up
// clears them.
extern bool ResizeLeft, ResizeTop, ResizeRight, ResizeBottom;
// The background music now playing (0 or less: none).
extern int32_t BgmHandle;
// The hall tile last highlighted (0 none), the user's rose petals and the rose task's figures:
// what may still be donated today, what was donated today, the current task's progress (each
// task and each day is `RoseDayLimit` petals) and the hall server's rose number.
extern int16_t HoverTile;
extern int32_t RosePetals;
extern int16_t RoseLeftToday;
extern int16_t RoseGivenToday;
extern int16_t RoseTaskProgress;
extern int16_t RoseDayLimit;
extern int32_t RoseTotalNum;
// Every variable above back to its start value.
void ResetEventState();

// The promotion page's address and the signing text, from setting.ini [promotion] "url" and
// "key" of the program folder; the link opens nothing without both.
std::u16string PromotionAddress(int32_t userId);

// The calls seen so far, and a fresh start.
const std::vector<std::u16string>& Recorded();
void ClearRecorded();

}  // namespace Mod_Events
