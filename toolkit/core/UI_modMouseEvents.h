// The toolkit's procedure on the host's main window: records mouse-wheel messages for the
// controls, swallows Enter and Esc key-ups whose key-down the window never saw, and answers the
// tracking-size question with the limits of RestrictForm.
#pragma once

#include "platform/window/Types.h"

namespace toolkit {

platform::window::LRESULT UIWindowProc(platform::window::HWND hwnd, platform::window::UINT msg,
                                       platform::window::WPARAM wParam, platform::window::LPARAM lParam);

// Pushes UIWindowProc on the window's chain (PrevWindowProc keeps what it replaced).
void InstallWindowProc(platform::window::HWND hwnd);
// Takes it out again.
void RemoveWindowProc();

}  // namespace toolkit
