#include "platform/window/GtkTesting.h"

#include <memory>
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

// Runs the main context, waiting, until `done` holds or `boundMs` has passed; whether it holds.
template <class Done>
bool IterateUntil(Done done, int boundMs) {
    bool late = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(boundMs), +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    while (!late && !done()) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(timer);
    return done();
}

// A frame clock of a shown top-level window, watched for its frame under way: GTK holds every
// display event from a frame's event flush to the frame's end (its "resume-events"), and the
// paint that ends it waits for the frame's time, so events that come meanwhile stay queued
// however often the main context is run.
struct WatchedClock {
    GdkFrameClock* clock = nullptr;  // null once the clock is gone
    bool underWay = false;
};

// Kept for the life of the process: a clock's handlers refer to its entry.
std::vector<std::unique_ptr<WatchedClock>>& WatchedClocks() {
    static auto* clocks = new std::vector<std::unique_ptr<WatchedClock>>();
    return *clocks;
}

// Starts watching the clocks of the shown top-level windows not watched yet; true when there
// was one (a frame of its may be under way unseen).
bool WatchShownClocks(GdkDisplay* display) {
    bool added = false;
    GList* toplevels = gdk_screen_get_toplevel_windows(gdk_display_get_default_screen(display));
    for (GList* l = toplevels; l; l = l->next) {
        if (!gdk_window_is_viewable(GDK_WINDOW(l->data))) continue;
        GdkFrameClock* clock = gdk_window_get_frame_clock(GDK_WINDOW(l->data));
        if (!clock) continue;
        bool known = false;
        for (const auto& w : WatchedClocks()) known = known || w->clock == clock;
        if (known) continue;
        auto watched = std::make_unique<WatchedClock>();
        watched->clock = clock;
        g_signal_connect(clock, "flush-events",
                         G_CALLBACK(+[](GdkFrameClock*, gpointer w) { static_cast<WatchedClock*>(w)->underWay = true; }),
                         watched.get());
        g_signal_connect(clock, "resume-events",
                         G_CALLBACK(+[](GdkFrameClock*, gpointer w) { static_cast<WatchedClock*>(w)->underWay = false; }),
                         watched.get());
        g_object_weak_ref(
            G_OBJECT(clock),
            +[](gpointer w, GObject*) {
                static_cast<WatchedClock*>(w)->clock = nullptr;
                static_cast<WatchedClock*>(w)->underWay = false;
            },
            watched.get());
        WatchedClocks().push_back(std::move(watched));
        added = true;
    }
    g_list_free(toplevels);
    return added;
}

bool AFrameUnderWay() {
    for (const auto& w : WatchedClocks())
        if (w->clock && w->underWay) return true;
    return false;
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
    const bool unseen = WatchShownClocks(display);
    DrainMainContext();
    // Events that came during a frame are held to its end: the frame is waited for (a clock
    // watched only from now may be within a frame unseen, so one of its frames is run).
    if (unseen) {
        DeliverHeldEvents(5000);
    } else if (AFrameUnderWay()) {
        IterateUntil([] { return !AFrameUnderWay(); }, 5000);
        DrainMainContext();
    }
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
    // Bounded should a clock not run (frozen, or its window gone).
    const bool allDone = IterateUntil(
        [&] {
            for (const Wait& w : waits)
                if (!w.done) return false;
            return true;
        },
        boundMs);
    for (Wait& w : waits) g_signal_handler_disconnect(w.clock, w.handler);
    DrainMainContext();
    return allDone;
}

bool BeginFrame(HWND hwnd) {
    GdkWindow* w = AreaWindow(hwnd);
    GdkFrameClock* clock = w ? gdk_window_get_frame_clock(w) : nullptr;
    if (!clock) return false;
    bool flushed = false;
    const gulong handler = g_signal_connect(
        clock, "flush-events", G_CALLBACK(+[](GdkFrameClock*, gpointer f) { *static_cast<bool*>(f) = true; }), &flushed);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
    // The flush runs before the frame's paint, which waits for the frame's time.
    IterateUntil([&flushed] { return flushed; }, 5000);
    g_signal_handler_disconnect(clock, handler);
    return flushed;
}

unsigned long long PresentCount(HWND hwnd) {
    detail::GtkWindowData* d = TopLevelData(hwnd);
    return d ? d->presents : 0;
}

bool Mapped(HWND hwnd) {
    detail::GtkWindowData* d = TopLevelData(hwnd);
    return d && gtk_widget_get_mapped(d->window);
}

}  // namespace platform::window::gtktest
