// The game window: a borderless 1024 x 728 window the engine and the toolkit draw into. Its
// load takes the command-line fields and makes the first connection; a resize retakes the mouse
// scale and rounds the window's corners; closing asks to leave the table; keys feed the focused
// text box under the entry rules, Alt+F4 asks to leave and Esc goes to the open panel.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"

namespace frmMain {

extern bool bResizePending;

// The window, made (hidden) on first use; its Load runs then.
platform::window::HWND Handle();
bool Exists();
void Show();
// Destroys the window (only once the program is ending it lets itself close).
void Unload();
// The network object's events reach the window's handlers.
void BindNetwork();

void Load();
void Resize();
// A close request: true when the close is refused.
bool QueryUnload();
void KeyDown(int16_t keyCode, int16_t shift);
void KeyPress(int16_t keyAscii);
void KeyUp(int16_t keyCode, int16_t shift);
// The mouse events: button 1 left, 2 right; shift 1 Shift, 2 Ctrl, 4 Alt; x, y in window pixels.
// Click and DblClick follow the release that makes them.
void Click();
void DblClick();
void MouseDown(int16_t button, int16_t shift, float x, float y);
void MouseUp(int16_t button, int16_t shift, float x, float y);
void MouseMove(int16_t button, int16_t shift, float x, float y);
// The own hand's step of the move pass once more after the engine took the pick under the pointer
// (a motion is handled before its frame picks): a pointer that left the hand in one motion lowers
// the lifted card. Only after a motion, or on every frame while a rectangle is dragged (the grey
// of the dragged cards wins over the engine's hover highlight); the frame loop calls it after the
// engine's frame start.
void MovePassAfterPick();
// Fits the window to the 1024 : 728 shape in the work area after a resize: 1 the width leads,
// 2 the height; then keeps the size as the last one laid out. A minimised or maximised window
// is left alone.
void ResizeFormat(int16_t mode);
// The window moved and sized in twips (15 a pixel).
void MoveTwips(int32_t x, int32_t y, int32_t width, int32_t height);
// The window's present size kept as the last one laid out; no resize pending.
void SaveLayoutSize();
// The system drags the window with the pointer (the top border's press).
void DragWindow();

}  // namespace frmMain
