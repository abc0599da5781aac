// The main window's own procedure: it takes the launcher's messages (LM_*) and passes every
// other message to the procedure below it.
#pragma once

#include "platform/window/Types.h"
#include "platform/window/WindowProc.h"

namespace Mod_DEs {

extern platform::window::PreviousProc OldWndProc;

// Puts SubWndProc on top of the window's procedures (the main window, when it is made).
void InstallSubWndProc(platform::window::HWND hwnd);

platform::window::LRESULT SubWndProc(platform::window::HWND hwnd, platform::window::UINT msg,
                                     platform::window::WPARAM wParam, platform::window::LPARAM lParam);

}  // namespace Mod_DEs
