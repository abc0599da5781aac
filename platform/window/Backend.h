// Which display the window service uses: GTK on a real display, or the headless backend
// (no display; input is injected and everything shown is recorded, see Headless.h).
// Chosen when the first window is made: headless when QX_HEADLESS=1 is set or there is no
// display, GTK otherwise.
#pragma once

namespace platform::window {

enum class BackendKind { Automatic, Headless, Gtk };

// Chooses the backend. Possible while no window is open. False when windows are open or
// GTK cannot open a display.
bool SelectBackend(BackendKind kind);

// The backend in use (chosen now if none was).
BackendKind ActiveBackend();

}  // namespace platform::window
