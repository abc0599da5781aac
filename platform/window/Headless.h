// The headless backend's controls, for tests: injected input goes through the same
// translation as the display's events and is queued like them (pump to deliver it);
// everything the program asks of the display is recorded here.
#pragma once

#include "platform/window/Present.h"
#include "platform/window/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::window::headless {

enum class Button { Left, Right, Middle };

// Modifier keys held during an injected event.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Mouse input at client coordinates. A press that follows a press of the same button
// within the double-click time and distance becomes a double click. `timeMs` is the
// event's time stamp; by default each injected press is a second after the last.
constexpr uint32_t kNextTime = UINT32_MAX;
void InjectMouseMove(HWND hwnd, int x, int y, Modifiers mods = {});
void InjectMouseButton(HWND hwnd, Button button, bool down, int x, int y, Modifiers mods = {},
                       uint32_t timeMs = kNextTime);
// One wheel message with `delta` (positive: away from the user) at client (x, y).
void InjectWheel(HWND hwnd, int delta, int x, int y, Modifiers mods = {});

// A key going down or up; `vk` is a virtual-key code. Keys with a character (letters,
// digits, Enter, Backspace, Tab, Esc, Ctrl+letter) also give WM_CHAR, as typing does.
// `shift` picks the shifted character of a letter.
void InjectKey(HWND hwnd, unsigned vk, bool down, Modifiers mods = {});
// Typed text (as the input method commits it without a composition): WM_CHAR per unit.
void InjectText(HWND hwnd, std::u16string_view text);
// The input method's composition changes to `preedit` (begins one when none is open;
// an empty text ends it).
void InjectComposition(HWND hwnd, std::u16string_view preedit);
// The input method commits `text`, ending the composition.
void InjectResult(HWND hwnd, std::u16string_view text);

// The user resizes the window's client area / closes it / (de)activates it.
void InjectSize(HWND hwnd, int width, int height);
void InjectClose(HWND hwnd);
void InjectActivate(HWND hwnd, bool active);

// The screen and work area the backend reports (default 1280 x 1024, work area without
// a 40-pixel panel at the bottom).
void SetScreen(int width, int height, RECT workArea);

// Message boxes: each one shown is recorded; answers are taken from the script in order,
// then the box's first button.
struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    unsigned type;
    int answer;
};
void ScriptMessageBoxAnswers(std::vector<int> answers);
std::vector<MessageBoxRecord> TakeMessageBoxes();

// What the display was asked to do.
int MoveDragCount(HWND hwnd);           // system moves begun (WM_NCLBUTTONDOWN on the caption)
int FlashCount(HWND hwnd);              // FlashWindow calls that started a flash
bool ShownOnDisplay(HWND hwnd);         // the display was last asked to show the window
bool CursorVisibleIn(HWND hwnd);        // the cursor shows over the window
intptr_t CursorIn(HWND hwnd);           // the cursor set for the window (HCURSOR, 0 none)

// Forgets recorded state, scripted answers, screen settings and the clipboard.
void Reset();

}  // namespace platform::window::headless
