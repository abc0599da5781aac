#include "platform/window/GtkTesting.h"

#include <vector>

#include "platform/window/GtkWindowData.h"
#include "platform/window/NativeBackend.h"

namespace platform::window::gtktest {
namespace {

detail::GtkWindowData* TopLevelData(HWND hwnd) {
    if (detail::Native().Kind() != BackendKind::Gtk) return nullptr;
    auto state = detail::Find(hwnd);
    if (!state || !state->native || state->control) return nullptr;
    return static_cast<detail::GtkWindowData*>(state->native);
}

GdkWindow* AreaWindow(HWND hwnd) {
    detail::GtkWindowData* d = TopLevelData(hwnd);
    return d ? gtk_widget_get_window(d->area) : nullptr;
}

GdkDevice* DisplayPointer() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// Dispatches what the main context has ready, without waiting.
void DrainMainContext() {
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace

bool SendKey(HWND hwnd, unsigned keysym, bool down, bool shift, bool ctrl) {
    GdkWindow* w = AreaWindow(hwnd);
    if (!w) return false;
    const auto mods = static_cast<GdkModifierType>((shift ? GDK_SHIFT_MASK : 0) |
                                                   (ctrl ? GDK_CONTROL_MASK : 0));
    return gdk_test_simulate_key(w, -1, -1, keysym, mods,
                                 down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
}

bool SendButton(HWND hwnd, int x, int y, int button, bool down) {
    GdkWindow* w = AreaWindow(hwnd);
    if (!w) return false;
    return gdk_test_simulate_button(w, x, y, static_cast<guint>(button),
                                    static_cast<GdkModifierType>(0),
                                    down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
}

bool MovePointer(HWND hwnd, int x, int y) {
    GdkWindow* w = AreaWindow(hwnd);
    GdkDevice* pointer = w ? DisplayPointer() : nullptr;
    if (!pointer) return false;
    int ox = 0, oy = 0;
    gdk_window_get_origin(w, &ox, &oy);
    gdk_device_warp(pointer, gdk_window_get_screen(w), ox + x, oy + y);
    return true;
}

bool PointerAt(HWND hwnd, int* x, int* y) {
    GdkWindow* w = AreaWindow(hwnd);
    GdkDevice* pointer = w ? DisplayPointer() : nullptr;
    if (!pointer) return false;
    int ox = 0, oy = 0, px = 0, py = 0;
    gdk_window_get_origin(w, &ox, &oy);
    gdk_device_get_position(pointer, nullptr, &px, &py);
    *x = px - ox;
    *y = py - oy;
    return true;
}

bool SyncDisplay() {
    if (detail::Native().Kind() != BackendKind::Gtk) return false;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
    gdk_display_sync(display);
    DrainMainContext();
    return true;
}

bool DeliverHeldEvents(int boundMs) {
    if (detail::Native().Kind() != BackendKind::Gtk) return false;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
    // Each shown window's clock; its cycle ends with its "resume-events" (events are held from its
    // flush to then).
    struct Wait {
        GdkFrameClock* clock;
        gulong handler;
        bool done;
    };
    std::vector<Wait> waits;
    GList* toplevels = gdk_screen_get_toplevel_windows(gdk_display_get_default_screen(display));
    for (GList* l = toplevels; l; l = l->next) {
        // A window not shown has its clock stopped.
        if (!gdk_window_is_viewable(GDK_WINDOW(l->data))) continue;
        GdkFrameClock* clock = gdk_window_get_frame_clock(GDK_WINDOW(l->data));
        bool known = false;
        for (const Wait& w : waits) known = known || w.clock == clock;
        if (clock && !known) waits.push_back({clock, 0, false});
    }
    g_list_free(toplevels);
    const auto resumed = +[](GdkFrameClock*, gpointer done) { *static_cast<bool*>(done) = true; };
    for (Wait& w : waits) {
        w.handler = g_signal_connect(w.clock, "resume-events", G_CALLBACK(resumed), &w.done);
        gdk_frame_clock_request_phase(w.clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
    }
    // A timer wakes the wait should a clock not run (frozen, or its window gone).
    bool late = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(boundMs), +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    const auto allDone = [&] {
        for (const Wait& w : waits)
            if (!w.done) return false;
        return true;
    };
    while (!late && !allDone()) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(timer);
    for (Wait& w : waits) g_signal_handler_disconnect(w.clock, w.handler);
    DrainMainContext();
    return allDone();
}

unsigned long long PresentCount(HWND hwnd) {
    detail::GtkWindowData* d = TopLevelData(hwnd);
    return d ? d->presents : 0;
}

}  // namespace platform::window::gtktest
