// For tests under a display server: input sent to a window through the display, so that
// it takes the same road as the user's (GTK's events, the input method, the translation).
// Each answers false when the GTK backend is not in use.
#pragma once

#include "platform/window/Types.h"

namespace platform::window::gtktest {

// A key (X key symbol) going down or up, with Shift and Ctrl as given.
bool SendKey(HWND hwnd, unsigned keysym, bool down, bool shift = false, bool ctrl = false);
// A mouse button (1 left, 2 middle, 3 right) at client (x, y).
bool SendButton(HWND hwnd, int x, int y, int button, bool down);
// Moves the display's pointer to client (x, y), which may lie outside the window.
bool MovePointer(HWND hwnd, int x, int y);
// Where the display's pointer is now, in client pixels of the window.
bool PointerAt(HWND hwnd, int* x, int* y);
// Waits until the display server has handled every request made so far (also input other
// programs made it fake) and takes in the events it sent meanwhile; they are then queued. A
// window's frame under way (GTK holds the display's events from the frame's start to its end)
// is waited for first, at most 5 s.
bool SyncDisplay();
// Delivers the events GTK holds back until a frame of their window (a motion with no event
// after it): runs the event-flushing phase of the frame clock of every shown top-level window
// and waits for it, at most `boundMs`. The events then reach the windows' procedures as
// messages. False when a clock did not run in time.
bool DeliverHeldEvents(int boundMs = 500);
// Starts a frame of the window's frame clock (its event flush, after which GTK holds the
// display's events until the frame's end) and comes back without waiting for the frame. For
// tests of the waits above.
bool BeginFrame(HWND hwnd);
// The frames presented to a top-level window so far (0 when the GTK backend is not in use): a
// picture of the window taken once this has grown by two shows a frame begun after the asking.
unsigned long long PresentCount(HWND hwnd);
// Whether GTK has mapped the top-level window (asked the display to show it).
bool Mapped(HWND hwnd);

}  // namespace platform::window::gtktest
