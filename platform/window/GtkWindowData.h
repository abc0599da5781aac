// Inside the GTK backend: what it keeps for each window, and the event handlers that turn
// GTK's events into queued messages.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <gtk/gtk.h>

namespace platform::window::detail {

struct GtkWindowData {
    HWND hwnd = 0;
    GtkWidget* window = nullptr;     // the top-level window
    GtkWidget* area = nullptr;       // the drawing area: the client area
    GtkWidget* fixed = nullptr;      // holds the controls, over the drawing area
    GtkIMContext* im = nullptr;
    cairo_surface_t* frame = nullptr;  // the last presented frame
    uint64_t presents = 0;
    uint64_t drawnPresent = 0;       // `presents` when the area was last drawn
    bool drawnOnce = false;
    double wheel = 0;                // smooth-scroll remainder, in WHEEL_DELTA units
    bool composed = false;           // a composition ran since the last commit
    bool focused = false;
    uint64_t cursorSerial = 0;       // the cursor shape shown over the area
    // The last button press, for a system move of the window.
    int pressButton = 1;
    int pressRootX = 0;
    int pressRootY = 0;
    // A system move asked for at that press: it begins once the pointer moves with the button
    // held, so that a click leaves the pointer free for the next press (a double click's second).
    bool moveDragPending = false;
    // A size the program gave the window that the display has not reached yet: GTK moves the
    // window at once and resizes it in its next layout pass, so the display first reports the
    // new place with the size before (`staleWidth` x `staleHeight`), which is no size of the
    // user's and must not undo the program's.
    bool resizing = false;
    int staleWidth = 0;
    int staleHeight = 0;
};

// Connects the window's, the area's and the input method's signals.
void ConnectGtkEvents(GtkWindowData& data);

struct WindowState;

// Controls (GtkControls.cpp).
void CreateGtkControl(WindowState& control, GtkWindowData& parent);
void ApplyGtkControl(WindowState& control);
void DestroyGtkControl(WindowState& control);
void FocusGtkControl(WindowState& control);
// The control of window `parent` whose widget is `widget` (or holds it), 0 for none.
HWND GtkControlOfWidget(HWND parent, GtkWidget* widget);

}  // namespace platform::window::detail
