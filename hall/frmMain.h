// The main window's mouse events as the hall's passes need them: the pointer scaled into UI
// pixels, the press with its selection key, the release, the click and the double click; and
// the window procedure that turns the main window's messages into those events, its keys for
// the focused text box, its resize and its close request.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"

namespace frmMain {

// `button` 1 left, 2 right; `shift` 0 none, 1 Shift, 2 Ctrl; x and y in window pixels.
void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
void Form_MouseUp(int16_t button, int16_t shift, float x, float y);
void Form_Click();
void Form_DblClick();
// Keys for the focused text box with the quantity boxes' rules, Alt+F4 and Esc (frmMainKeys.cpp);
// `shift` is the mask 1 Shift, 2 Ctrl, 4 Alt.
void Form_KeyDown(int16_t keyCode, int16_t shift);
void Form_KeyPress(int16_t keyAscii);
void Form_KeyUp(int16_t keyCode, int16_t shift);
// The inner size into the pointer scale and the window's rounded shape.
void Form_Resize();
// True when the window may close (only while the program shuts down); otherwise the hall's
// exit prompt comes up.
bool Form_QueryUnload();

// The main window's procedure: mouse, key, size and close messages into the handlers above,
// everything else to the default procedure.
platform::window::LRESULT MainWindowProc(platform::window::HWND h, platform::window::UINT msg,
                                         platform::window::WPARAM w, platform::window::LPARAM l);
// Forgets a double click whose release is still to come (tests).
void ResetMainWindowInput();

}  // namespace frmMain
