/*
 * Carries out the window service's native operations with GTK. Create hangs a GtkWindowData on the
 * window's state, and the later calls reach the widgets through it. Present copies a frame into a
 * cairo surface and queues a draw; the counters presents and drawnPresent then let the read-back
 * calls wait until the display has caught up. Such waits run GLib's main context in place, so
 * event handlers can run inside ApplyShow, the read-backs, a message box and a clipboard read.
 * Controls are passed on to functions of their own.
 */
#include "platform/window/CursorShape.h"
#include "platform/window/GtkWindowData.h"
#include "platform/window/MessageBox.h"
#include "platform/window/NativeBackend.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <climits>
#include <map>

namespace platform::window::detail {
namespace {

// The window's data; null for controls, which keep their own (GtkControls.cpp).
GtkWindowData* Data(const WindowState& w) {
    return w.control ? nullptr : static_cast<GtkWindowData*>(w.native);
}

gboolean SetFlag(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    // Makes the timer fire once; GLib drops the source itself, which RunUntil relies on.
    return G_SOURCE_REMOVE;
}

// Runs the main loop until `done` says so or `timeoutMs` has passed.
template <class Done>
void RunUntil(Done done, uint32_t timeoutMs) {
    bool timedOut = false;
    // The loop below blocks in each iteration, so without this timer a quiet display would hold it
    // past the time limit.
    const guint timer = g_timeout_add(timeoutMs, SetFlag, &timedOut);
    while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
    // The source holds a pointer to the local flag and must not outlive this call. Once it has
    // fired it is already gone, and removing it again would make GLib complain.
    if (!timedOut) g_source_remove(timer);
}

// How long a window shown with its first frame waits for the display to let it draw; a window
// manager maps a window when it has placed it.
constexpr uint32_t kFirstDrawBoundMs = 1000;

const char* CursorName(int id) {
    switch (id) {
    case IDC_IBEAM: return "text";
    case IDC_WAIT: return "wait";
    case IDC_CROSS: return "crosshair";
    case IDC_SIZEALL: return "move";
    case IDC_SIZENWSE: return "nwse-resize";
    case IDC_SIZENESW: return "nesw-resize";
    case IDC_SIZEWE: return "ew-resize";
    case IDC_SIZENS: return "ns-resize";
    case IDC_NO: return "not-allowed";
    case IDC_HAND: return "pointer";
    default: return "default";
    }
}

// The one backend object for the GTK display. Per-window state lives in GtkWindowData; the object
// itself keeps only the cursor cache and the poll array.
class Gtk final : public NativeBackend {
public:
    // A display that is busy may refuse a connection once; a few attempts.
    static Gtk* Open() {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (gtk_init_check(nullptr, nullptr)) return new Gtk();
        return nullptr;
    }

    BackendKind Kind() const override { return BackendKind::Gtk; }

    void Create(WindowState& w) override {
        auto* d = new GtkWindowData();
        w.native = d;
        d->hwnd = w.hwnd;
        d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // Takes a reference of our own, so the widget's memory lasts until Destroy gives it back,
        // even after gtk_widget_destroy has taken the window apart.
        g_object_ref_sink(d->window);
        GtkWindow* win = GTK_WINDOW(d->window);
        gtk_window_set_decorated(win, w.style.caption);
        gtk_window_set_skip_taskbar_hint(win, !w.style.taskbar);
        gtk_window_set_keep_above(win, w.style.topmost);
        if (auto owner = Find(w.owner); owner && owner->native)
            gtk_window_set_transient_for(win, GTK_WINDOW(Data(*owner)->window));
        d->area = gtk_drawing_area_new();
        gtk_widget_set_can_focus(d->area, TRUE);
        gtk_widget_add_events(d->area, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK |
                                           GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                           GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                           GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
        // The overlay stacks two layers: the drawing area with the presented picture, and above it
        // the fixed container for the controls.
        GtkWidget* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(d->window), overlay);
        gtk_container_add(GTK_CONTAINER(overlay), d->area);
        d->fixed = gtk_fixed_new();
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), d->fixed);
        // Without pass-through the container would catch the mouse everywhere, and the drawing
        // area below would get no clicks between the controls.
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), d->fixed, TRUE);
        d->im = gtk_im_multicontext_new();
        ConnectGtkEvents(*d);
        ApplyTitle(w);
        gtk_window_set_default_size(win, std::max(w.ClientWidth(), 1), std::max(w.ClientHeight(), 1));
        gtk_window_move(win, w.rect.left, w.rect.top);
        ApplyLimits(w);
    }

    void Destroy(WindowState& w) override {
        if (w.control) {
            DestroyGtkControl(w);
            return;
        }
        GtkWindowData* d = Data(w);
        if (!d) return;
        // The handlers carry `d` as their data, so they are cut off first: taking the widgets down
        // emits signals, and none of these may reach a handler while `d` is being dismantled.
        g_signal_handlers_disconnect_by_data(d->window, d);
        g_signal_handlers_disconnect_by_data(d->area, d);
        g_signal_handlers_disconnect_by_data(d->im, d);
        // The input context lets go of its client window while that window still exists.
        gtk_im_context_set_client_window(d->im, nullptr);
        gtk_widget_destroy(d->window);
        g_object_unref(d->window);
        g_object_unref(d->im);
        if (d->frame) cairo_surface_destroy(d->frame);
        delete d;
        w.native = nullptr;
    }

    void ApplyShow(WindowState& w, bool activate) override {
        GtkWindowData* d = Data(w);
        if (!d) return;
        GtkWindow* win = GTK_WINDOW(d->window);
        if (!w.visible) {
            gtk_widget_hide(d->window);
            return;
        }
        gtk_window_set_focus_on_map(win, activate);
        // Read before the window is shown, since afterwards it would always be visible. Only a
        // real change from hidden to shown needs the controls hidden again and the wait for the
        // first drawing.
        const bool mapping = !gtk_widget_get_visible(d->window);
        if (mapping) {
            gtk_widget_show_all(d->window);
            // Showing the window shows all its widgets: controls that are to stay hidden go again.
            for (const auto& child : AllWindows())
                if (child->control && child->parent == w.hwnd && !child->visible) ApplyGtkControl(*child);
        }
        if (w.minimized) gtk_window_iconify(win);
        else gtk_window_deiconify(win);
        if (w.maximized) gtk_window_maximize(win);
        else gtk_window_unmaximize(win);
        if (activate) gtk_window_present(win);
        // A window shown with its first frame has that frame drawn before the program goes on:
        // the next frame may take long, and the display would show the area empty meanwhile.
        if (mapping && w.style.showWithFirstFrame && d->frame && !w.minimized)
            RunUntil([d] { return d->drawnOnce; }, kFirstDrawBoundMs);
    }

    void ApplyTitle(WindowState& w) override {
        if (!Data(w)) return;
        gtk_window_set_title(GTK_WINDOW(Data(w)->window), text::ToUtf8(w.title).c_str());
    }

    void ApplyRect(WindowState& w) override {
        if (!Data(w)) return;
        GtkWindowData* d = Data(w);
        GtkWindow* win = GTK_WINDOW(d->window);
        // The limits go first. A window of fixed size has minimum and maximum set to its old size,
        // so growing from 800 x 600 to 1024 x 768 would be held at 800 x 600 if the resize came
        // before the new hints.
        ApplyLimits(w);
        const int width = std::max(w.ClientWidth(), 1), height = std::max(w.ClientHeight(), 1);
        int shownWidth = 0, shownHeight = 0;
        gtk_window_get_size(win, &shownWidth, &shownHeight);
        // A resize is only a request, answered later by the window system. Until then the display
        // still has the old size, which is noted here; an unmapped window shows nothing, so it has
        // no stale size.
        if (gtk_widget_get_mapped(d->window) && (shownWidth != width || shownHeight != height)) {
            d->resizing = true;
            d->staleWidth = shownWidth;
            d->staleHeight = shownHeight;
        }
        gtk_window_resize(win, width, height);
        gtk_window_move(win, w.rect.left, w.rect.top);
    }

    void ApplyRegion(WindowState& w) override {
        if (!Data(w)) return;
        GtkWidget* window = Data(w)->window;
        // No region gives the window back its plain rectangle. That differs from a region without
        // rectangles, which becomes an empty shape with nothing of the window left to see.
        if (!w.region) {
            gtk_widget_shape_combine_region(window, nullptr);
            return;
        }
        cairo_region_t* r = cairo_region_create();
        for (const RECT& rc : w.region->Rects()) {
            const cairo_rectangle_int_t c{rc.left, rc.top, rc.Width(), rc.Height()};
            // The union lets the rectangles overlap or come in any order.
            cairo_region_union_rectangle(r, &c);
        }
        gtk_widget_shape_combine_region(window, r);
        cairo_region_destroy(r);
    }

    // A fixed size for a window the user may not resize, else the limits the window asked for.
    void ApplyLimits(WindowState& w) override {
        if (!Data(w)) return;
        GtkWindow* win = GTK_WINDOW(Data(w)->window);
        GdkGeometry g{};
        int mask = 0;
        // Equal minimum and maximum fix the size. A maximized window is left out, because the same
        // hints would keep it from filling the screen.
        if (!w.style.resizable && !w.maximized) {
            g.min_width = g.max_width = std::max(w.ClientWidth(), 1);
            g.min_height = g.max_height = std::max(w.ClientHeight(), 1);
            mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
        } else if (w.limits) {
            g.min_width = std::max(w.limits->ptMinTrackSize.x, 1);
            g.min_height = std::max(w.limits->ptMinTrackSize.y, 1);
            // The maximum is never let below the minimum: limits of 400 for the minimum and 300
            // for the maximum give 400 for both.
            g.max_width = std::max(w.limits->ptMaxTrackSize.x, g.min_width);
            g.max_height = std::max(w.limits->ptMaxTrackSize.y, g.min_height);
            mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
        }
        // With mask 0 the null geometry clears hints set earlier, as when a fixed window becomes
        // maximized.
        gtk_window_set_geometry_hints(win, nullptr, mask ? &g : nullptr,
                                      static_cast<GdkWindowHints>(mask));
    }

    void Raise(WindowState& w) override {
        if (Data(w)) gtk_window_present(GTK_WINDOW(Data(w)->window));
    }

    void Flash(WindowState& w, bool on) override {
        if (Data(w)) gtk_window_set_urgency_hint(GTK_WINDOW(Data(w)->window), on);
    }

    void BeginMoveDrag(WindowState& w) override {
        // Begun by the area's pointer motion (GtkEvents.cpp) once the pointer moves.
        if (GtkWindowData* d = Data(w)) d->moveDragPending = true;
    }

    POINT ClientOrigin(const WindowState& w) override {
        if (!Data(w)) return {w.rect.left, w.rect.top};
        GdkWindow* gw = gtk_widget_get_window(Data(w)->area);
        // Before the area is mapped the display has no true position for it, so the stored window
        // rectangle answers instead.
        if (!gw || !gtk_widget_get_mapped(Data(w)->area)) return {w.rect.left, w.rect.top};
        int x = 0, y = 0;
        gdk_window_get_origin(gw, &x, &y);
        return {x, y};
    }

    bool Present(WindowState& w, const FrameView& f) override {
        GtkWindowData* d = Data(w);
        if (!d) return false;
        // An identical frame costs no copy and no redraw, but it still has to be counted. With
        // presents and drawnPresent both 5, both become 6. With drawnPresent at 4 only presents
        // moves to 6, as the earlier picture is still waiting to be drawn. If drawnPresent stayed
        // behind in the first case, ReadBack would wait for a draw that nobody queued.
        if (SameAsShown(d->frame, f)) {
            // Counted as a present, and as drawn when the one before it was.
            if (d->drawnPresent == d->presents++) d->drawnPresent = d->presents;
            return false;
        }
        // The surface is reused from frame to frame and made anew only when the size changes.
        if (d->frame && (cairo_image_surface_get_width(d->frame) != f.width ||
                         cairo_image_surface_get_height(d->frame) != f.height)) {
            cairo_surface_destroy(d->frame);
            d->frame = nullptr;
        }
        if (!d->frame) d->frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.width, f.height);
        // Cairo asks for a flush before its pixels are touched directly and for mark_dirty
        // afterwards; otherwise it may draw from an outdated copy.
        cairo_surface_flush(d->frame);
        unsigned char* dst = cairo_image_surface_get_data(d->frame);
        const int stride = cairo_image_surface_get_stride(d->frame);
        const auto* src = reinterpret_cast<const unsigned char*>(f.pixels);
        // Copied row by row because cairo's stride and the frame's pitch may differ; only the
        // width * 4 bytes of real pixels are taken from each row.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * stride, src + static_cast<size_t>(y) * f.pitch,
                        static_cast<size_t>(f.width) * 4);
        cairo_surface_mark_dirty(d->frame);
        ++d->presents;
        // Only asks for a drawing; it happens later, when the main context runs.
        gtk_widget_queue_draw(d->area);
        return true;
    }

    // What the client area shows: once the last present has been drawn on the display, the
    // area is drawn again into an image of its size (other windows may cover the screen).
    bool ReadBack(WindowState& w, Frame* out) override {
        GtkWindowData* d = Data(w);
        if (!d) return false;
        if (!d->frame || !gtk_widget_get_visible(d->window)) return false;
        // Runs the main context until the newest present has been drawn, for at most 3 seconds.
        // drawnOnce is checked too, so that equal counters alone do not pass for a window that was
        // never drawn.
        RunUntil([d] { return d->drawnOnce && d->drawnPresent == d->presents; }, 3000);
        // After a timeout the picture would be older than the last present, so the call fails
        // instead of returning it.
        if (d->drawnPresent != d->presents) return false;
        const int cw = gtk_widget_get_allocated_width(d->area);
        const int ch = gtk_widget_get_allocated_height(d->area);
        if (cw <= 0 || ch <= 0) return false;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cw, ch);
        cairo_t* cr = cairo_create(image);
        gtk_widget_draw(d->area, cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        const unsigned char* px = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        out->width = cw;
        out->height = ch;
        out->pixels.resize(static_cast<size_t>(cw) * ch);
        for (int y = 0; y < ch; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(y) * stride);
            // The top byte of an RGB24 pixel has no defined value in cairo; clearing it lets
            // callers compare pixels as plain 0xRRGGBB numbers.
            for (int x = 0; x < cw; ++x) out->pixels[static_cast<size_t>(y) * cw + x] = row[x] & 0x00FFFFFF;
        }
        cairo_surface_destroy(image);
        return true;
    }

    bool ReadBackWithControls(WindowState& w, Frame* out) override {
        GtkWindowData* d = Data(w);
        if (!d || !d->frame || !gtk_widget_get_visible(d->window)) return false;
        // Unlike ReadBack, this goes on when the wait runs out and draws whatever the widgets hold
        // by then.
        RunUntil([d] { return d->drawnOnce && d->drawnPresent == d->presents; }, 3000);
        // Controls changed since the last pass get their size and place first.
        for (int pass = 0; pass < 20 && g_main_context_pending(nullptr); ++pass) g_main_context_iteration(nullptr, FALSE);
        // The area's parent is the overlay, so drawing it takes in the picture and the controls
        // lying over it.
        GtkWidget* overlay = gtk_widget_get_parent(d->area);
        const int cw = gtk_widget_get_allocated_width(overlay);
        const int ch = gtk_widget_get_allocated_height(overlay);
        if (cw <= 0 || ch <= 0) return false;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cw, ch);
        cairo_t* cr = cairo_create(image);
        gtk_widget_draw(overlay, cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        const unsigned char* px = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        out->width = cw;
        out->height = ch;
        out->pixels.resize(static_cast<size_t>(cw) * ch);
        for (int y = 0; y < ch; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(y) * stride);
            for (int x = 0; x < cw; ++x) out->pixels[static_cast<size_t>(y) * cw + x] = row[x] & 0x00FFFFFF;
        }
        cairo_surface_destroy(image);
        return true;
    }

    bool ReadBackScreen(WindowState& w, Frame* out) override {
        Frame drawn;
        // Drawn first (and so laid out), then read from the display server.
        if (!ReadBackWithControls(w, &drawn)) return false;
        GtkWindowData* d = Data(w);
        // Drawing requests may still be on their way; the sync returns once the display server has
        // processed them, so that the pixels read below include them.
        gdk_display_sync(gtk_widget_get_display(d->window));
        for (int pass = 0; pass < 20 && g_main_context_pending(nullptr); ++pass) g_main_context_iteration(nullptr, FALSE);
        // This is the top-level window's own surface, not that of the drawing area. The size to
        // read comes from the overlay drawn just before.
        GdkWindow* area = gtk_widget_get_window(d->window);
        if (!area) return false;
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(area, 0, 0, drawn.width, drawn.height);
        if (!pixbuf) return false;
        // The pixbuf may have three or four bytes to a pixel, so the step is taken from it and not
        // assumed.
        const int n = gdk_pixbuf_get_n_channels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* px = gdk_pixbuf_get_pixels(pixbuf);
        out->width = gdk_pixbuf_get_width(pixbuf);
        out->height = gdk_pixbuf_get_height(pixbuf);
        out->pixels.resize(static_cast<size_t>(out->width) * out->height);
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x) {
                const guchar* p = px + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * n;
                // Pixbuf bytes come in the order red, green, blue: 0x12, 0x34, 0x56 become
                // 0x123456. A fourth byte, if there is one, is dropped, as in the other
                // read-backs.
                out->pixels[static_cast<size_t>(y) * out->width + x] =
                    static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
            }
        g_object_unref(pixbuf);
        return true;
    }

    void ImePosition(WindowState& w) override {
        if (!Data(w)) return;
        // A caret-sized box, one pixel wide and 16 high, beside which the input method can place
        // its candidate list.
        const GdkRectangle r{w.ime.position.x, w.ime.position.y, 1, 16};
        gtk_im_context_set_cursor_location(Data(w)->im, &r);
    }

    void ImeEnable(WindowState& w) override {
        GtkWindowData* d = Data(w);
        if (!d) return;
        if (w.ime.enabled) {
            // Without keyboard focus nothing is done, as an input context should be focused only
            // while its window is.
            if (d->focused) gtk_im_context_focus_in(d->im);
        } else {
            // The reset drops a half-typed composition before the context loses focus, so that it
            // does not linger into the next time the input method is enabled.
            gtk_im_context_reset(d->im);
            gtk_im_context_focus_out(d->im);
        }
    }

    void ApplyCursor(WindowState& w, const CursorShape* shape) override {
        GtkWindowData* d = Data(w);
        if (!d) return;
        GdkWindow* gw = gtk_widget_get_window(d->area);
        // Left before the serial is recorded: the area has no GdkWindow until it is realized, and
        // a later call must still find the cursor unset.
        if (!gw) return;
        // 0 stands for the hidden pointer. It cannot clash with a shape, since Cursor.cpp hands
        // out serials from 1.
        const uint64_t serial = shape ? shape->serial : 0;
        if (serial == d->cursorSerial) return;
        d->cursorSerial = serial;
        gdk_window_set_cursor(gw, CursorFor(shape));
    }

    POINT CursorPos() override {
        int x = 0, y = 0;
        // Without a pointer device the answer stays (0, 0).
        if (GdkDevice* p = Pointer()) gdk_device_get_position(p, nullptr, &x, &y);
        return {x, y};
    }

    void SetCursorPos(int x, int y) override {
        if (GdkDevice* p = Pointer())
            gdk_device_warp(p, gdk_display_get_default_screen(gdk_display_get_default()), x, y);
    }

    RECT Screen() override {
        GdkRectangle r{0, 0, 0, 0};
        if (GdkMonitor* m = Monitor()) gdk_monitor_get_geometry(m, &r);
        // Right and bottom are one past the last pixel: a monitor at x 1920 with width 1280 gives
        // left 1920 and right 3200.
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }

    RECT WorkArea() override {
        GdkRectangle r{0, 0, 0, 0};
        if (GdkMonitor* m = Monitor()) gdk_monitor_get_workarea(m, &r);
        return {r.x, r.y, r.x + r.width, r.y + r.height};
    }

    std::u16string ClipboardText() override {
        // This runs the main loop until the clipboard's owner answers, so other events may be
        // handled before it returns. The text belongs to the caller and is freed below; null means
        // that no text is there.
        gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        if (!t) return {};
        std::u16string text = text::FromUtf8(t);
        g_free(t);
        return text;
    }

    void SetClipboardText(const std::u16string& text) override {
        GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        // An empty string empties the clipboard instead of offering a text of length zero.
        if (text.empty()) gtk_clipboard_clear(cb);
        else gtk_clipboard_set_text(cb, text::ToUtf8(text).c_str(), -1);
    }

    int MessageBox(WindowState* owner, const std::u16string& text, const std::u16string& caption,
                   unsigned type) override {
        GtkMessageType kind = GTK_MESSAGE_OTHER;
        // Bits 4 to 7 of `type` choose the icon and bits 0 to 3 the set of buttons, so the two
        // switches work independently. An unknown icon value gives a box without one.
        switch (type & 0xF0) {
        case MB_ICONERROR: kind = GTK_MESSAGE_ERROR; break;
        case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
        case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
        case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
        default: break;
        }
        GtkWindow* parent = owner && owner->native ? GTK_WINDOW(Data(*owner)->window) : nullptr;
        // Over its owner when the owner shows; else (no owner, a hidden or minimised one) in the
        // middle of the screen, where GTK would otherwise leave it at the corner.
        GdkWindow* parentWindow = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
        const bool parentShown = parent && gtk_widget_get_visible(GTK_WIDGET(parent)) && parentWindow &&
                                 (gdk_window_get_state(parentWindow) & GDK_WINDOW_STATE_ICONIFIED) == 0;
        // The message goes in as an argument to "%s", so percent signs in it are shown and not
        // read as format codes.
        GtkWidget* dlg = gtk_message_dialog_new(parentShown ? parent : nullptr, GTK_DIALOG_MODAL, kind,
                                                GTK_BUTTONS_NONE, "%s", text::ToUtf8(text).c_str());
        gtk_window_set_position(GTK_WINDOW(dlg), parentShown ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
        gtk_window_set_title(GTK_WINDOW(dlg), text::ToUtf8(caption).c_str());
        struct Choice { const char* label; int id; };
        std::vector<Choice> choices;
        switch (type & 0xF) {
        case MB_OKCANCEL: choices = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE: choices = {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}}; break;
        case MB_YESNOCANCEL: choices = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}}; break;
        case MB_YESNO: choices = {{"_Yes", IDYES}, {"_No", IDNO}}; break;
        case MB_RETRYCANCEL: choices = {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}}; break;
        default: choices = {{"_OK", IDOK}}; break;
        }
        // Each button's response is the id to be returned, so the result of the dialog needs no
        // translation.
        for (const Choice& c : choices) gtk_dialog_add_button(GTK_DIALOG(dlg), c.label, c.id);
        // Runs a nested main loop until the user answers, so timers and window events are still
        // handled. The dialog outlives the run and has to be destroyed by hand.
        const int response = gtk_dialog_run(GTK_DIALOG(dlg));
        gtk_widget_destroy(dlg);
        // Closing the dialog without a button yields a negative GTK response that matches no
        // choice. It counts as Cancel where that is offered, otherwise as the first button, so a
        // plain OK box answers IDOK.
        for (const Choice& c : choices)
            if (c.id == response) return response;
        for (const Choice& c : choices)
            if (c.id == IDCANCEL) return IDCANCEL;
        return choices.front().id;
    }

    void CreateControl(WindowState& control, WindowState& parent) override {
        if (GtkWindowData* p = Data(parent)) CreateGtkControl(control, *p);
    }

    void ApplyControl(WindowState& control) override { ApplyGtkControl(control); }

    void FocusControl(WindowState* control, WindowState& top) override {
        // Null means the window itself: the drawing area takes the keyboard, as it is the widget
        // that listens for the window's keys.
        if (control) FocusGtkControl(*control);
        else if (GtkWindowData* d = Data(top)) gtk_widget_grab_focus(d->area);
    }

    void Poll() override {
        // Stops early when nothing is ready. The bound of 256 returns control to the caller even
        // if handlers keep producing new events.
        for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    // One iteration of the main context that blocks in a single poll over the context's own
    // descriptors and the caller's. Adding and removing sources for the caller's descriptors
    // would wake the context each time (GLib signals its wake-up descriptor whenever the set of
    // polled descriptors changes), and the wait would never block.
    void Wait(uint32_t timeoutMs, const std::vector<int>& fds) override {
        GMainContext* context = g_main_context_default();
        // Fails when another thread owns the context; the call then returns at once without having
        // waited.
        if (!g_main_context_acquire(context)) return;
        gint maxPriority = 0;
        g_main_context_prepare(context, &maxPriority);
        // The array holds the caller's descriptors in front, from 0 to own - 1, and the context's
        // behind them.
        const size_t own = fds.size();
        if (polls_.size() < own + 16) polls_.resize(own + 16);
        gint contextTimeout = -1;
        gint n = 0;
        for (;;) {
            const gint room = static_cast<gint>(polls_.size() - own);
            // The query returns how many entries it needs, even if they did not all fit. With own
            // = 2 and 18 entries the room is 16; an answer of 20 grows the array to 22, and the
            // second query fits.
            n = g_main_context_query(context, maxPriority, &contextTimeout, polls_.data() + own, room);
            if (n <= room) break;
            polls_.resize(own + static_cast<size_t>(n));
        }
        for (size_t i = 0; i < own; ++i) polls_[i] = GPollFD{fds[i], G_IO_IN, 0};
        // Capped before the cast, because a large unsigned value would turn negative, and g_poll
        // takes a negative timeout as waiting forever.
        gint wait = static_cast<gint>(std::min<uint32_t>(timeoutMs, INT32_MAX));
        // The context's own deadline wins if it is sooner: a wait of 100 ms with a GLib timer due
        // in 16 ms lasts 16 ms. A value of -1 means that the context has no deadline.
        if (contextTimeout >= 0) wait = std::min(wait, contextTimeout);
        g_poll(polls_.data(), static_cast<guint>(own + static_cast<size_t>(n)), wait);
        // Only the context's part of the array is handed back. The caller's descriptors merely end
        // the wait; which of them became ready is not reported.
        g_main_context_check(context, maxPriority, polls_.data() + own, n);
        g_main_context_dispatch(context);
        g_main_context_release(context);
    }

private:
    // Whether `shown` (the window's copy of its last present) holds exactly the frame's pixels.
    static bool SameAsShown(cairo_surface_t* shown, const FrameView& f) {
        // Without an earlier picture, or with one of another size, there is nothing to compare,
        // and the caller has to copy the frame.
        if (!shown || cairo_image_surface_get_width(shown) != f.width || cairo_image_surface_get_height(shown) != f.height)
            return false;
        cairo_surface_flush(shown);
        const unsigned char* data = cairo_image_surface_get_data(shown);
        const int stride = cairo_image_surface_get_stride(shown);
        const auto* src = reinterpret_cast<const unsigned char*>(f.pixels);
        // Stops at the first differing row. Padding at the end of a row is left out, but all four
        // bytes of a pixel count, so a change in the unused top byte alone also makes the frames
        // differ.
        for (int y = 0; y < f.height; ++y)
            if (std::memcmp(data + static_cast<size_t>(y) * stride, src + static_cast<size_t>(y) * f.pitch,
                            static_cast<size_t>(f.width) * 4) != 0)
                return false;
        return true;
    }

    GdkDevice* Pointer() {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        return seat ? gdk_seat_get_pointer(seat) : nullptr;
    }

    GdkMonitor* Monitor() {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return nullptr;
        GdkMonitor* m = gdk_display_get_primary_monitor(display);
        // A display need not name a primary monitor; the first one then stands in.
        return m ? m : gdk_display_get_monitor(display, 0);
    }

    GdkCursor* CursorFor(const CursorShape* shape) {
        GdkDisplay* display = gdk_display_get_default();
        // Keyed by serial and not by handle, because a serial is never given out twice: a cached
        // cursor cannot be mistaken for a later shape.
        const uint64_t key = shape ? shape->serial : 0;
        auto it = cursors_.find(key);
        if (it != cursors_.end()) return it->second;
        GdkCursor* c = nullptr;
        if (!shape) {
            c = gdk_cursor_new_from_name(display, "none");
        } else if (shape->standardId) {
            c = gdk_cursor_new_from_name(display, CursorName(shape->standardId));
        } else {
            GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, shape->width, shape->height);
            const int stride = gdk_pixbuf_get_rowstride(pb);
            guchar* px = gdk_pixbuf_get_pixels(pb);
            for (int y = 0; y < shape->height; ++y)
                for (int x = 0; x < shape->width; ++x) {
                    const uint32_t v = shape->argb[static_cast<size_t>(y) * shape->width + x];
                    guchar* p = px + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
                    // Splits 0xAARRGGBB into the pixbuf's order of red, green, blue, alpha:
                    // 0x80112233 is stored as 0x11, 0x22, 0x33, 0x80.
                    p[0] = (v >> 16) & 0xFF;
                    p[1] = (v >> 8) & 0xFF;
                    p[2] = v & 0xFF;
                    p[3] = v >> 24;
                }
            c = gdk_cursor_new_from_pixbuf(display, pb, shape->hotX, shape->hotY);
            g_object_unref(pb);
        }
        // A null result, as for a name the cursor theme lacks, is kept too, so the lookup is not
        // repeated.
        cursors_[key] = c;
        return c;
    }

    std::map<uint64_t, GdkCursor*> cursors_;  // kept for the life of the process
    std::vector<GPollFD> polls_;               // Wait's descriptors, kept between waits
};

}  // namespace

NativeBackend* GtkBackend() {
    // Opened at the first call. The outcome is kept either way: after a failure each later call
    // returns null without trying again.
    static Gtk* gtk = Gtk::Open();
    return gtk;
}

}  // namespace platform::window::detail
