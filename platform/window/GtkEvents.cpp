/*
 * Translates the GTK signals of a top-level window, its drawing area and its input method into the
 * program's own messages. ConnectGtkEvents binds the handlers to one GtkWindowData, which carries
 * what must last from one event to the next: the pressed button, leftover wheel travel, a running
 * composition and a pending resize. Keys go to a focused control if there is one, otherwise
 * through the input method and then, if it declines them, on as characters. Size and state events
 * update the registered window before they are reported. Drawing paints the latest frame and notes
 * which one was shown.
 */
#include "platform/window/GtkWindowData.h"

#include "platform/window/ControlsDetail.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Messages.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowRegistry.h"
#include "platform/text/TextCodec.h"

#include <cmath>

namespace platform::window::detail {
namespace {

// The pointer is the one ConnectGtkEvents hands to the signals, so the data must stay at its
// address as long as they are connected.
GtkWindowData& D(gpointer p) {
    return *static_cast<GtkWindowData*>(p);
}

unsigned MouseKeys(guint state) {
    // GDK's button 2 is the middle one and 3 the right one. For a button event the state is the
    // one before it, which OnButton corrects.
    unsigned k = 0;
    if (state & GDK_BUTTON1_MASK) k |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK) k |= MK_RBUTTON;
    if (state & GDK_BUTTON2_MASK) k |= MK_MBUTTON;
    if (state & GDK_SHIFT_MASK) k |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) k |= MK_CONTROL;
    return k;
}

input::KeyMods Mods(guint state) {
    return {(state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0,
            (state & GDK_MOD1_MASK) != 0};
}

// How far the pointer moves with the button held before a system move of the window begins.
constexpr double kMoveSlop = 3.0;

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer p) {
    GtkWindowData& d = D(p);
    if (d.moveDragPending) {
        // pressButton keeps GDK's numbering from 1, so the shift yields that button's mask: button
        // 3 shifts by two to GDK_BUTTON3_MASK. If it is no longer held, the pending move is
        // dropped and the motion counts as an ordinary one.
        if (!(e->state & (GDK_BUTTON1_MASK << (d.pressButton - 1)))) {
            d.moveDragPending = false;
        } else if (std::abs(e->x_root - d.pressRootX) > kMoveSlop || std::abs(e->y_root - d.pressRootY) > kMoveSlop) {
            // Reached once either axis is more than 3 away from the press: from x 100, 103 still
            // waits and 104 starts the move. Clearing the flag first makes it start once per
            // press.
            d.moveDragPending = false;
            // The move is given the place of the press, not the present one, so the window does
            // not lag behind the pointer by the slop.
            gtk_window_begin_move_drag(GTK_WINDOW(d.window), d.pressButton, d.pressRootX, d.pressRootY, e->time);
            return TRUE;
        }
    }
    input::MouseMove(d.hwnd, static_cast<int>(std::floor(e->x)),
                     static_cast<int>(std::floor(e->y)), MouseKeys(e->state), e->time);
    return TRUE;
}

// The pointer leaving for a place outside the area; passing over one of the window's own
// controls (they lie inside the area) or a grab taking the pointer is no leave.
gboolean OnLeave(GtkWidget* area, GdkEventCrossing* e, gpointer p) {
    if (e->mode != GDK_CROSSING_NORMAL || e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    const int w = gtk_widget_get_allocated_width(area), h = gtk_widget_get_allocated_height(area);
    // The right and lower edges are already outside: in an area 200 wide, 199.5 is in and 200 is
    // out.
    if (e->x >= 0 && e->y >= 0 && e->x < w && e->y < h) return FALSE;
    input::MouseLeave(D(p).hwnd, e->time);
    return FALSE;
}

// The pointer found over the area without moving, as when a window that covered it goes away:
// a move to where it rests, so that the window does not go on taking it for where it saw it last.
gboolean OnEnter(GtkWidget*, GdkEventCrossing* e, gpointer p) {
    if (e->mode != GDK_CROSSING_NORMAL || e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    input::MouseMove(D(p).hwnd, static_cast<int>(std::floor(e->x)), static_cast<int>(std::floor(e->y)),
                     MouseKeys(e->state), e->time);
    return FALSE;
}

gboolean OnButton(GtkWidget* area, GdkEventButton* e, gpointer p) {
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;  // own double clicks
    const int button = e->button == 1 ? 0 : e->button == 3 ? 1 : e->button == 2 ? 2 : -1;
    // Further buttons are left to GTK.
    if (button < 0) return FALSE;
    const bool down = e->type == GDK_BUTTON_PRESS;
    static constexpr unsigned kBits[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    // GDK's state lacks the button just pressed and still has the one just released, so that bit
    // is set or cleared by hand: releasing the left button alone reports no buttons.
    unsigned keys = MouseKeys(e->state);
    if (down) keys |= kBits[button];
    else keys &= ~kBits[button];
    GtkWindowData& d = D(p);
    if (down) {
        // A click on the area takes the focus away from a control that had it, and NoteFocus(0)
        // records that no control has it now.
        if (!gtk_widget_has_focus(area)) {
            gtk_widget_grab_focus(area);
            NoteFocus(0);
        }
        // Kept in GDK's numbering and in screen coordinates for OnMotion, and before the press is
        // reported, so that whatever it sets off finds them up to date.
        d.pressButton = static_cast<int>(e->button);
        d.pressRootX = static_cast<int>(e->x_root);
        d.pressRootY = static_cast<int>(e->y_root);
    } else {
        // A release before the slop is passed leaves a plain click and no move.
        d.moveDragPending = false;
    }
    input::MouseButton(d.hwnd, button, down, static_cast<int>(std::floor(e->x)),
                       static_cast<int>(std::floor(e->y)), keys, e->time);
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer p) {
    GtkWindowData& d = D(p);
    int steps = 0;
    switch (e->direction) {
    case GDK_SCROLL_UP: steps = 1; break;
    case GDK_SCROLL_DOWN: steps = -1; break;
    case GDK_SCROLL_SMOOTH: {
        // Touchpads send fractions of a step, and the rest is carried over: two events of -0.6
        // bring the sum to 0.6 and then 1.2, which gives one step up and leaves 0.2.
        d.wheel -= e->delta_y;  // GDK counts downwards, the wheel message upwards
        while (d.wheel >= 1) { ++steps; d.wheel -= 1; }
        while (d.wheel <= -1) { --steps; d.wheel += 1; }
        break;
    }
    default: return FALSE;
    }
    const int x = static_cast<int>(std::floor(e->x));
    const int y = static_cast<int>(std::floor(e->y));
    // One message per step instead of a single larger one. The two loops exclude each other, as
    // steps has one sign; a fraction short of a step sends nothing.
    for (; steps > 0; --steps) input::Wheel(d.hwnd, WHEEL_DELTA, x, y, MouseKeys(e->state), e->time);
    for (; steps < 0; ++steps) input::Wheel(d.hwnd, -WHEEL_DELTA, x, y, MouseKeys(e->state), e->time);
    return TRUE;
}

gboolean OnKey(GtkWidget* window, GdkEventKey* e, gpointer p) {
    GtkWindowData& d = D(p);
    // One handler serves presses and releases; it is connected on the window and so sees the keys
    // before GTK passes them to the focused widget.
    const bool down = e->type == GDK_KEY_PRESS;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    // The key's unshifted symbol gives the key code (with Num Lock as it stands).
    guint keysym = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window));
    if (!gdk_keymap_translate_keyboard_state(
            keymap, e->hardware_keycode, static_cast<GdkModifierType>(e->state & GDK_MOD2_MASK), 0,
            &keysym, nullptr, nullptr, nullptr))
        keysym = e->keyval;
    const unsigned vk = VirtualKeyFromKeysym(keysym);
    // X keycodes start at 8, so 38 becomes 30. Smaller ones give 0, as the unsigned subtraction
    // would otherwise wrap round.
    const unsigned scan = e->hardware_keycode >= 8 ? e->hardware_keycode - 8 : 0;
    const bool extended = IsExtendedKey(keysym);
    const input::KeyMods mods = Mods(e->state);
    if (focus && focus != d.area) {
        // A control has the keys: it does its own typing; its procedure (and the window's,
        // with key preview) sees the keys and the control characters.
        if (HWND control = GtkControlOfWidget(d.hwnd, focus)) {
            if (vk) input::Key(control, vk, down, mods, scan, extended, e->time);
            // Only a press makes a character, and a zero from ControlChar means the key has none.
            if (const char16_t ch = down ? input::ControlChar(vk, mods) : 0)
                input::Char(control, ch, input::KeyLParam(scan, extended, false, false, false), e->time);
        }
        // FALSE lets GTK deliver the key to the control, where OnEntryKey may still hold back a
        // Tab.
        return FALSE;
    }
    auto state = Find(d.hwnd);
    // Read before the input method sees the key, since that very key may begin or end the
    // composition.
    const bool composing = state && state->ime.composing;
    // A press the input method takes is VK_PROCESSKEY; a release keeps its own key, so that the
    // key state lets go of the keys (the modifiers of a hot key too) pressed before composing.
    if (vk) input::Key(d.hwnd, composing && down ? VK_PROCESSKEY : vk, down, mods, scan, extended, e->time);
    const bool imeOn = state && state->ime.enabled;
    // The filter can call OnPreeditChanged and OnCommit from within this call. A key it takes has
    // its text delivered there, so going on would enter the character twice. Releases are offered
    // to it as well.
    if (imeOn && gtk_im_context_filter_keypress(d.im, e)) return TRUE;
    if (!down) return TRUE;
    char16_t ch = input::ControlChar(vk, mods);
    const LPARAM lParam = input::KeyLParam(scan, extended, false, false, false);
    if (ch) {
        input::Char(d.hwnd, ch, lParam, e->time);
    } else if (!mods.ctrl && !mods.alt) {
        // This takes the symbol as typed, with Shift applied, whereas the key code above came from
        // the unshifted one: Shift+A has the code of the A key but gives "A".
        const gunichar u = gdk_keyval_to_unicode(e->keyval);
        // Keys without a character yield 0 and drop out here, along with control codes and delete.
        if (u >= 0x20 && u != 0x7F) {
            // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed buffer
            // supplies it.
            char utf8[8] = {};
            g_unichar_to_utf8(u, utf8);
            input::Text(d.hwnd, text::FromUtf8(utf8), e->time);
        }
    }
    return TRUE;
}

void OnCommit(GtkIMContext*, gchar* str, gpointer p) {
    GtkWindowData& d = D(p);
    const std::u16string text = text::FromUtf8(str ? str : "");
    // Text that went through a visible composition ends it as a result; text committed straight
    // away, like a plain letter the input method merely passes on, counts as typing.
    if (d.composed) input::Result(d.hwnd, text, 0);
    else input::Text(d.hwnd, text, 0);
    d.composed = false;
}

void OnPreeditChanged(GtkIMContext* im, gpointer p) {
    GtkWindowData& d = D(p);
    gchar* str = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &str, nullptr, &cursor);
    const std::string utf8 = str ? str : "";
    g_free(str);
    // The caret counts characters; the message counts UTF-16 units.
    const gchar* end = g_utf8_offset_to_pointer(utf8.c_str(), cursor);
    const int units = static_cast<int>(text::FromUtf8(std::string_view(utf8.c_str(), end - utf8.c_str())).size());
    // An empty preedit does not clear the flag: an input method may empty it just before
    // committing, and OnCommit must still know that the text was composed.
    if (!utf8.empty()) d.composed = true;
    input::Composition(d.hwnd, text::FromUtf8(utf8), units, 0);
}

void OnPreeditEnd(GtkIMContext*, gpointer p) {
    // The composed flag is left alone, so a commit that follows the end still counts as a result.
    input::EndComposition(D(p).hwnd, 0);
}

void OnRealize(GtkWidget* area, gpointer p) {
    // The area has a GDK window only once it is realized; the input method needs it to place its
    // own windows, such as a candidate list.
    gtk_im_context_set_client_window(D(p).im, gtk_widget_get_window(area));
}

gboolean OnConfigure(GtkWidget* window, GdkEventConfigure* e, gpointer p) {
    GtkWindowData& d = D(p);
    auto state = Find(d.hwnd);
    if (!state) return FALSE;
    int x = e->x, y = e->y;
    // The event's position can be relative to a frame the window manager put around the window, so
    // the origin on the screen is asked for instead.
    if (GdkWindow* gw = gtk_widget_get_window(window)) gdk_window_get_origin(gw, &x, &y);
    if (d.resizing && e->width == d.staleWidth && e->height == d.staleHeight) {
        // The move ahead of the program's resize: the place is new, the size is on its way.
        state->rect = {x, y, x + state->ClientWidth(), y + state->ClientHeight()};
        return FALSE;
    }
    // Any other size ends the wait, even if it is not the one asked for.
    d.resizing = false;
    // Must be worked out before the rectangle is overwritten, as the client size is compared with
    // the event's.
    const bool resized = e->width != state->ClientWidth() || e->height != state->ClientHeight();
    state->rect = {x, y, x + e->width, y + e->height};
    // The place to go back to, so it is left untouched while the window is maximized or minimized.
    if (!state->maximized && !state->minimized) state->normalRect = state->rect;
    if (resized) {
        const WPARAM kind = state->minimized ? SIZE_MINIMIZED
                            : state->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        input::Sized(d.hwnd, kind, e->width, e->height, 0);
    }
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer p) {
    GtkWindowData& d = D(p);
    auto state = Find(d.hwnd);
    if (!state) return FALSE;
    const bool minimized = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    const bool maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    // Other state changes, such as gaining the focus, arrive here too and would otherwise send
    // needless size messages.
    if (minimized == state->minimized && maximized == state->maximized) return FALSE;
    state->minimized = minimized;
    state->maximized = maximized;
    // Minimized wins if both bits are set. The size is the one known so far; if a different one
    // follows, OnConfigure reports it.
    const WPARAM kind = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    input::Sized(d.hwnd, kind, state->ClientWidth(), state->ClientHeight(), 0);
    return FALSE;
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* e, gpointer p) {
    GtkWindowData& d = D(p);
    d.focused = e->in != 0;
    auto state = Find(d.hwnd);
    // The input method is given the focus only if the window has it enabled, but loses it in any
    // case, so that nothing stays active after the window is left.
    if (d.focused && state && state->ime.enabled) gtk_im_context_focus_in(d.im);
    if (!d.focused) gtk_im_context_focus_out(d.im);
    input::Activate(d.hwnd, d.focused, 0);
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer p) {
    // GTK would destroy the window if the event went on; the request is queued as a message
    // instead.
    PostMessage(D(p).hwnd, WM_CLOSE, 0, 0);
    return TRUE;  // the window's procedure decides
}

gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer p) {
    GtkWindowData& d = D(p);
    const int aw = gtk_widget_get_allocated_width(area);
    const int ah = gtk_widget_get_allocated_height(area);
    // Replaces what is there, alpha included, instead of blending the frame over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (!d.frame) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    } else {
        const int fw = cairo_image_surface_get_width(d.frame);
        const int fh = cairo_image_surface_get_height(d.frame);
        // While frame and area differ in size, as during a resize, the frame is stretched to fit:
        // 800 pixels in an area of 1000 are scaled by 1.25.
        if (fw != aw || fh != ah) cairo_scale(cr, static_cast<double>(aw) / fw, static_cast<double>(ah) / fh);
        cairo_set_source_surface(cr, d.frame, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        // At equal size the pixels are copied exactly; smoothing is for a stretched frame only.
        // Padding repeats the edge pixels, as smoothing would otherwise mix in the transparent
        // outside along the border.
        cairo_pattern_set_filter(pattern, fw == aw && fh == ah ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_paint(cr);
    }
    // Notes how many presents this drawing covers, so several presents between two draws are
    // settled by one. It is noted for a black area as well.
    d.drawnPresent = d.presents;
    d.drawnOnce = true;
    return TRUE;
}

}  // namespace

// Window, area and input method must exist by now.
void ConnectGtkEvents(GtkWindowData& d) {
    gpointer p = &d;
    g_signal_connect(d.window, "key-press-event", G_CALLBACK(OnKey), p);
    g_signal_connect(d.window, "key-release-event", G_CALLBACK(OnKey), p);
    g_signal_connect(d.window, "configure-event", G_CALLBACK(OnConfigure), p);
    g_signal_connect(d.window, "window-state-event", G_CALLBACK(OnWindowState), p);
    g_signal_connect(d.window, "focus-in-event", G_CALLBACK(OnFocus), p);
    g_signal_connect(d.window, "focus-out-event", G_CALLBACK(OnFocus), p);
    g_signal_connect(d.window, "delete-event", G_CALLBACK(OnDelete), p);
    g_signal_connect(d.area, "motion-notify-event", G_CALLBACK(OnMotion), p);
    g_signal_connect(d.area, "enter-notify-event", G_CALLBACK(OnEnter), p);
    g_signal_connect(d.area, "leave-notify-event", G_CALLBACK(OnLeave), p);
    g_signal_connect(d.area, "button-press-event", G_CALLBACK(OnButton), p);
    g_signal_connect(d.area, "button-release-event", G_CALLBACK(OnButton), p);
    g_signal_connect(d.area, "scroll-event", G_CALLBACK(OnScroll), p);
    g_signal_connect(d.area, "draw", G_CALLBACK(OnDraw), p);
    // This has to be connected before the area is realized, or the input method misses its client
    // window.
    g_signal_connect(d.area, "realize", G_CALLBACK(OnRealize), p);
    g_signal_connect(d.im, "commit", G_CALLBACK(OnCommit), p);
    g_signal_connect(d.im, "preedit-changed", G_CALLBACK(OnPreeditChanged), p);
    g_signal_connect(d.im, "preedit-end", G_CALLBACK(OnPreeditEnd), p);
}

}  // namespace platform::window::detail
