// Which display the window service uses: GTK on a real display, or the headless backend
// (no display; input is injected and everything shown is recorded, see Headless.h).
// Chosen when the first window is made: headless when QX_HEADLESS=1 is set or there is no
// display, GTK otherwise. A program opens its display at its start (OpenDisplayFor): no display
// named, or one named that cannot be opened, ends it unless QX_HEADLESS=1 is set; code that did
// not ask is left the headless backend.
#pragma once

#include <string>

namespace platform::window {

enum class BackendKind { Automatic, Headless, Gtk };

// Chooses the backend. Possible while no window is open. False when windows are open or
// GTK cannot open a display (with Automatic: the display the environment names).
bool SelectBackend(BackendKind kind);

// The display the environment names: DISPLAY, else WAYLAND_DISPLAY; "" when neither is set.
std::string NamedDisplay();

// A program's first step: chooses the backend as SelectBackend(Automatic) does. False, with one
// line on standard error, when the environment names no display ("PROGRAM: no display: DISPLAY is
// not set"; a shell over ssh, a service) or names one that cannot be opened ("PROGRAM: cannot open
// display NAME": no server, a socket nobody listens on, a server gone). With QX_HEADLESS=1 it
// takes the headless backend and is true.
bool OpenDisplayFor(const char* program);

// The backend in use (chosen now if none was).
BackendKind ActiveBackend();

}  // namespace platform::window
