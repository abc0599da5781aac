// The main window's mouse events as the hall's passes need them: the pointer scaled into UI
// pixels, the press with its selection key, the release, the click and the double click.
#pragma once

#include <cstdint>

namespace frmMain {

// `button` 1 left, 2 right; `shift` 0 none, 1 Shift, 2 Ctrl; x and y in window pixels.
void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
void Form_MouseUp(int16_t button, int16_t shift, float x, float y);
void Form_Click();
void Form_DblClick();

}  // namespace frmMain
