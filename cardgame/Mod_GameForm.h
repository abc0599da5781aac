// The per-frame pass over the game windows (Mod_GameFormPass.cpp) and the handlers of the events
// it raises, routed by window.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_GameForm {

void FormsRender(int32_t& x, int32_t& y);
// The handler of a clicked button of window `form` (index from 1).
void ButtonClick(int16_t form, int16_t index);
// The handler of a clicked picture of window `form` (index from 1).
void PictureClick(int16_t form, int16_t index);
// The handler of a clicked animation of window `form` (index from 1).
void AnimationClick(int16_t form, int16_t index);
// A press held on window `form` at (x, y): on a border strip it starts that border's resize.
void FormMouseDown(int16_t form, int32_t x, int32_t y);
// The other events of the pass: window hover, click and double click; picture hover and double
// click; label and list box clicks; button hover; an animation played out.
void FormMouseMove(int16_t form, int32_t x, int32_t y);
void FormClick(int16_t form);
void FormMouseDCLICK(int16_t form, int32_t x, int32_t y);
void PictureMouseMove(int16_t form, int16_t index, int16_t button, int16_t shift, int32_t x, int32_t y);
void PictureDblClick(int16_t form, int16_t index, int32_t x, int32_t y);
void LabelsClick(int16_t form, int16_t index);
void ListBoxClick(int16_t form, int16_t index);
void ButtonMouseMove(int16_t form, int16_t index);
void AnimationOver(int16_t form, int16_t index);
// The key of the last control clicked ("<form>_Button<index>"), for tests.
extern std::u16string LastClickKey;

}  // namespace Mod_GameForm
