// Inside the window service: turns raw input (from the display or injected by tests) into
// the queued messages the programs handle: mouse messages with their key state and a
// WM_SETCURSOR before each move, double clicks, wheel steps, key messages with the packed
// lParam (system keys for Alt combinations and F10), characters, and the input method's
// composition and result.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <string_view>

namespace platform::window::input {

struct KeyMods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Mouse; coordinates are client pixels; `keyState` is the MK_ set in effect after the event.
void MouseMove(HWND hwnd, int x, int y, unsigned keyState, uint32_t time);
// The pointer left the window's client area for a place outside it.
void MouseLeave(HWND hwnd, uint32_t time);
// button 0 left, 1 right, 2 middle.
void MouseButton(HWND hwnd, int button, bool down, int x, int y, unsigned keyState,
                 uint32_t time);
// `delta` in WHEEL_DELTA units (positive away from the user); at client (x, y).
void Wheel(HWND hwnd, int delta, int x, int y, unsigned keyState, uint32_t time);

// A key; `scan` is the keyboard scan code. Repeats are detected from the key's state.
void Key(HWND hwnd, unsigned vk, bool down, KeyMods mods, unsigned scan, bool extended,
         uint32_t time);
// The control character a key types (Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+letter
// 1-26), 0 for none.
char16_t ControlChar(unsigned vk, KeyMods mods);
// The packed lParam of a key message.
LPARAM KeyLParam(unsigned scan, bool extended, bool altDown, bool wasDown, bool up);

void Char(HWND hwnd, char16_t unit, LPARAM lParam, uint32_t time);
void Text(HWND hwnd, std::u16string_view text, uint32_t time);

// The input method.
void Composition(HWND hwnd, std::u16string_view preedit, int cursor, uint32_t time);
void Result(HWND hwnd, std::u16string_view text, uint32_t time);
void EndComposition(HWND hwnd, uint32_t time);

// Activation and focus changes (the window that now is active, 0 for none of ours).
void Activate(HWND hwnd, bool active, uint32_t time);
// The foreground window (the last one activated), 0 for none.
HWND Foreground();
// Whether a key is held, as the key messages told.
bool IsKeyDown(unsigned vk);
// Whether a lock key (CapsLock, NumLock, ScrollLock) is on, as its presses told since the start.
bool IsLockOn(unsigned vk);
// The window that last had mouse input (the cursor is set over it).
HWND MouseWindow();

// The window's client area changed size or state (posts WM_SIZE).
void Sized(HWND hwnd, WPARAM kind, int width, int height, uint32_t time);

// Forgets the double-click and key state (tests).
void ResetState();

}  // namespace platform::window::input
