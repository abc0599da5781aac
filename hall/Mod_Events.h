// What a mouse event on one of the hall's toolkit windows means. The forms pass raises these
// handlers with the window number and the control's index. Until the hall's per-window
// handlers are bound here every call is only recorded ("ButtonClick:3,1", in call order), except
// the clicks of the hall notice window and the two mailbox windows, which go on to their
// procedures in Mod_Room.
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

// The calls seen so far, and a fresh start.
const std::vector<std::u16string>& Recorded();
void ClearRecorded();

}  // namespace Mod_Events
