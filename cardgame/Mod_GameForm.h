// The per-frame pass over the game windows (Mod_GameFormPass.cpp) and the click events it raises,
// each kept as the last clicked key and handed to the window's handler (Mod_Events); the pass
// hands the other events (hover, window clicks, label clicks, an animation played out) to
// Mod_Events directly.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_GameForm {

void FormsRender(int32_t& x, int32_t& y);
// The handler of a clicked button of window `form` (index from 1).
void ButtonClick(int16_t form, int16_t index);
// The handler of a clicked picture of window `form` (index from 1).
void PictureClick(int16_t form, int16_t index);
// The handler of a clicked row of list `index` of window `form` (the list's selected row).
void ListBoxClick(int16_t form, int16_t index);
// The handler of a clicked animation of window `form` (index from 1).
void AnimationClick(int16_t form, int16_t index);
// A press held on window `form` at (x, y): on a border strip it starts that border's resize.
void FormMouseDown(int16_t form, int32_t x, int32_t y);
// The key of the last control clicked ("<form>_Button<index>"), for tests.
extern std::u16string LastClickKey;

}  // namespace Mod_GameForm
