// Windows of other processes. Each window of this process that is reachable from outside
// owns a datagram socket named by its handle in WindowSocketFolder(); a message posted to
// it there is delivered through the window's procedure by the owner's message pump. The
// window service uses these for PostMessage, IsWindow, SetForegroundWindow and FindWindow
// on handles of other processes; they may also be called directly.
#pragma once

#include "platform/window/Types.h"

#include <string>
#include <string_view>

namespace platform::ipc {

// Sends (message, wParam, lParam) to the window's socket. False when nobody owns it or
// its queue is full.
bool PostToWindow(window::HWND hwnd, window::UINT msg, window::WPARAM wParam,
                  window::LPARAM lParam);

// Whether the window's socket answers (its owner lives and has not destroyed it).
bool WindowAnswers(window::HWND hwnd);

// A live window of another process of this user on this process's display with exactly this
// caption, 0 when none. A window on another display (another session of the same account) is
// not found. The registrations of windows whose process ended without removing them (a killed
// program's) are removed on the way, whatever their captions.
window::HWND FindOtherProcessWindow(std::u16string_view title);

// The display this process's windows show on, as its caption files record it: $DISPLAY without
// its screen number (":0.0" is ":0"), else $WAYLAND_DISPLAY, else "".
std::string WindowDisplay();

// Where the window's socket lives.
std::string WindowSocketPath(window::HWND hwnd);

}  // namespace platform::ipc
