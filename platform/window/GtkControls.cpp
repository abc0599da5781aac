/*
 * Gives the child controls of a window their GTK widgets and keeps the two sides in step. Creation
 * hangs a GtkControlData on the window's native pointer and hands the same pointer to the signal
 * handlers; applying then pushes the whole stored state (place, style, text, items, selection)
 * into the widgets. The other way, handlers look the window up by its handle, store what the user
 * changed and report it through the input translator or as a notification to the parent. While
 * state is being pushed, a flag silences the handlers for text and selection changes. Destruction
 * cuts the signals before the shared data is freed.
 */
#include "platform/window/Controls.h"
#include "platform/window/ControlsDetail.h"
#include "platform/window/GtkWindowData.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/Messages.h"
#include "platform/text/TextCodec.h"

#include <cmath>
#include <cstdio>

namespace platform::window::detail {
namespace {

// Owned by the window through its native pointer. It holds one reference each on outer and css;
// fixed belongs to the parent, and inner lives and dies with outer. For an edit box outer and
// inner are the same widget, which is why other code compares them before doing something to both.
struct GtkControlData {
    HWND hwnd = 0;
    GtkWidget* fixed = nullptr;   // the parent's control layer
    GtkWidget* outer = nullptr;   // what sits in the layer
    GtkWidget* inner = nullptr;   // label, entry, list box or image
    GtkCssProvider* css = nullptr;
    // The sheet last loaded into css, kept so that ApplyStyle can tell whether anything changed.
    std::string cssText;
    bool updating = false;        // changes made by code: no notification
    size_t rows = 0;              // list rows shown
    std::string shownImage;       // the picture file last loaded (the file may be gone since)
};

// Null for a window that is no control, since its native pointer is not a GtkControlData, and null
// again once DestroyGtkControl has cleared the pointer.
GtkControlData* ControlData(const WindowState& w) {
    return w.control ? static_cast<GtkControlData*>(w.native) : nullptr;
}

std::string Hex(int32_t rgb) {
    // Just room for '#', six digits and the terminator. The mask keeps the number to six digits:
    // 0x1FF gives "#0001ff".
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb) & 0xFFFFFFu);
    return buf;
}

// Mouse on labels and images: the control's own messages (a click notifies the parent).
gboolean OnControlButton(GtkWidget*, GdkEventButton* e, gpointer p) {
    // GDK reports a double click as an extra event after the second ordinary press. That press has
    // already been passed on, so the extra one is swallowed.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    // GDK counts left, middle, right as 1, 2, 3; the translator takes left, right, middle as 0, 1,
    // 2. Other buttons are left to GTK.
    const int button = e->button == 1 ? 0 : e->button == 3 ? 1 : e->button == 2 ? 2 : -1;
    if (button < 0) return FALSE;
    const bool down = e->type == GDK_BUTTON_PRESS;
    unsigned keys = 0;
    if (down) keys |= button == 0 ? MK_LBUTTON : button == 1 ? MK_RBUTTON : MK_MBUTTON;
    input::MouseButton(static_cast<GtkControlData*>(p)->hwnd, button, down,
                       static_cast<int>(std::floor(e->x)), static_cast<int>(std::floor(e->y)),
                       keys, e->time);
    // TRUE ends the event here, so that the widgets underneath do not see the same click again.
    return TRUE;
}

gboolean OnControlMotion(GtkWidget*, GdkEventMotion* e, gpointer p) {
    // Floor, not a plain cast, which would round towards zero: -0.5 becomes -1 and stays outside
    // the control instead of turning into column 0.
    input::MouseMove(static_cast<GtkControlData*>(p)->hwnd, static_cast<int>(std::floor(e->x)),
                     static_cast<int>(std::floor(e->y)), 0, e->time);
    return TRUE;
}

// Left presses on an edit box reach its procedure too (a second one soon after is a double
// click); the box still takes them.
gboolean OnEntryButton(GtkWidget*, GdkEventButton* e, gpointer p) {
    if (e->type == GDK_BUTTON_PRESS && e->button == 1)
        input::MouseButton(static_cast<GtkControlData*>(p)->hwnd, 0, true, static_cast<int>(std::floor(e->x)),
                           static_cast<int>(std::floor(e->y)), MK_LBUTTON, e->time);
    // FALSE lets the entry go on to place its caret and take the focus.
    return FALSE;
}

// Tab in a box of a window that sees its controls' keys first stays with that window (which
// moves the focus itself) instead of moving GTK's focus.
gboolean OnEntryKey(GtkWidget*, GdkEventKey* e, gpointer p) {
    // Shift+Tab arrives as ISO_Left_Tab. The window's OnKey has seen the key by now, so stopping
    // it here only keeps GTK from acting on it.
    if (e->keyval != GDK_KEY_Tab && e->keyval != GDK_KEY_ISO_Left_Tab && e->keyval != GDK_KEY_KP_Tab) return FALSE;
    auto s = Find(static_cast<GtkControlData*>(p)->hwnd);
    auto parent = s ? Find(s->parent) : nullptr;
    return parent && parent->style.keyPreview ? TRUE : FALSE;
}

void OnEntryChanged(GtkEditable* editable, gpointer p) {
    auto* d = static_cast<GtkControlData*>(p);
    // ApplyGtkControl is setting the text itself; without this the program's own change would come
    // back as typing.
    if (d->updating) return;
    auto s = Find(d->hwnd);
    if (!s) return;
    // The window's text is stored before the notice goes out, so that whoever reads it in answer
    // gets the new text.
    s->title = text::FromUtf8(gtk_entry_get_text(GTK_ENTRY(editable)));
    const int caret = gtk_editable_get_position(editable);
    // Both ends are set to the caret, so the selection is recorded as empty after an edit.
    s->control->selStart = s->control->selEnd = caret;
    ControlTextChanged(*s);
}

void OnRowSelected(GtkListBox*, GtkListBoxRow* row, gpointer p) {
    auto* d = static_cast<GtkControlData*>(p);
    if (d->updating) return;
    auto s = Find(d->hwnd);
    if (!s) return;
    // GTK passes no row when the selection is cleared, which is kept as -1.
    const int index = row ? gtk_list_box_row_get_index(row) : -1;
    // Only a real change notifies. The new index is stored first, so that the parent finds it when
    // it handles the message.
    if (index == s->control->selection) return;
    s->control->selection = index;
    NotifyParent(*s, LBN_SELCHANGE);
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer p) {
    NoteFocus(static_cast<GtkControlData*>(p)->hwnd);
    return FALSE;
}

// Single clicks do not activate rows (see CreateGtkControl), so this comes from a double click or
// from activating the row by keyboard.
void OnRowActivated(GtkListBox*, GtkListBoxRow*, gpointer p) {
    if (auto s = Find(static_cast<GtkControlData*>(p)->hwnd)) NotifyParent(*s, LBN_DBLCLK);
}

// Colours and font as a style sheet on the control's widgets.
void ApplyStyle(GtkControlData& d, const ControlState& c) {
    std::string rules;
    // A negative colour leaves the theme's own in place; 0 is a real colour, black, and gives
    // "color: #000000;".
    if (c.textColor >= 0) rules += "color: " + Hex(c.textColor) + ";";
    // The theme may paint a background image over the colour, so it is switched off too.
    if (c.backColor >= 0) rules += "background-color: " + Hex(c.backColor) + "; background-image: none;";
    if (!c.fontName.empty()) rules += "font-family: \"" + text::ToUtf8(c.fontName) + "\";";
    if (c.fontPoints > 0) rules += "font-size: " + std::to_string(c.fontPoints) + "pt;";
    if (!c.border) rules += "border-style: none; box-shadow: none;";
    // A box is as small as its place: no theme padding or least height.
    if (c.kind == static_cast<int>(ControlKind::Edit)) rules += "padding: 0 2px; min-height: 0; min-width: 0;";
    const std::string sheet = "* {" + rules + "}";
    // Reloading makes GTK restyle the widgets, so an unchanged sheet is skipped.
    if (sheet == d.cssText) return;
    d.cssText = sheet;
    gtk_css_provider_load_from_data(d.css, sheet.c_str(), -1, nullptr);
}

void AddStyle(GtkControlData& d, GtkWidget* w) {
    // A provider added to a style context works for that one widget and not for its children, so
    // each widget of a control has to be passed here. They share one provider, and a single reload
    // restyles them all.
    gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(d.css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A picture given as 0xAARRGGBB pixels, copied into a pixbuf of the image widget.
void SetImageFromPixels(GtkImage* image, const ControlState& c) {
    // The pixel array must hold at least width times height values.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, c.imageWidth, c.imageHeight);
    if (!pixbuf) {
        // Without a pixbuf the old picture is cleared instead of staying up as if it were the new
        // one.
        gtk_image_clear(image);
        return;
    }
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    // Rows may be padded at the end, so the stride steps between them, not four times the width.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < c.imageHeight; ++y) {
        guchar* out = rows + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < c.imageWidth; ++x) {
            const uint32_t p = c.imagePixels[static_cast<size_t>(y) * c.imageWidth + x];
            // The pixbuf wants bytes in the order red, green, blue, alpha: 0x80FF4020 is written
            // as 255, 64, 32, 128.
            out[4 * x] = static_cast<guchar>(p >> 16);
            out[4 * x + 1] = static_cast<guchar>(p >> 8);
            out[4 * x + 2] = static_cast<guchar>(p);
            out[4 * x + 3] = static_cast<guchar>(p >> 24);
        }
    }
    gtk_image_set_from_pixbuf(image, pixbuf);
    // The image widget holds its own reference, so ours can go.
    g_object_unref(pixbuf);
}

}  // namespace

// Needs w.control to be set. Only the widgets and their signals are made here; text, size, colours
// and items arrive with ApplyGtkControl.
void CreateGtkControl(WindowState& w, GtkWindowData& parent) {
    auto* d = new GtkControlData();
    w.native = d;
    d->hwnd = w.hwnd;
    d->fixed = parent.fixed;
    d->css = gtk_css_provider_new();
    const auto kind = static_cast<ControlKind>(w.control->kind);
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image: {
        // Labels and images have no GDK window of their own and get no mouse events, so an event
        // box around them receives these.
        d->outer = gtk_event_box_new();
        d->inner = kind == ControlKind::Label ? gtk_label_new(nullptr) : gtk_image_new();
        gtk_widget_set_halign(d->inner, GTK_ALIGN_START);
        gtk_widget_set_valign(d->inner, GTK_ALIGN_START);
        if (kind == ControlKind::Label && w.control->centred) {
            gtk_widget_set_halign(d->inner, GTK_ALIGN_FILL);
            gtk_widget_set_valign(d->inner, GTK_ALIGN_FILL);
            gtk_label_set_xalign(GTK_LABEL(d->inner), 0.5);
            gtk_label_set_yalign(GTK_LABEL(d->inner), 0.5);
            gtk_label_set_justify(GTK_LABEL(d->inner), GTK_JUSTIFY_CENTER);
            gtk_label_set_line_wrap(GTK_LABEL(d->inner), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(d->inner), PANGO_WRAP_WORD_CHAR);
            // With wrapping on, this keeps the natural width tiny, so the text breaks at the width
            // of its place instead of asking for a wider one.
            gtk_label_set_max_width_chars(GTK_LABEL(d->inner), 1);
        } else if (kind == ControlKind::Label) {
            gtk_label_set_xalign(GTK_LABEL(d->inner), 0);
            gtk_label_set_yalign(GTK_LABEL(d->inner), 0);
        }
        gtk_container_add(GTK_CONTAINER(d->outer), d->inner);
        gtk_widget_add_events(d->outer, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                            GDK_BUTTON_RELEASE_MASK);
        g_signal_connect(d->outer, "button-press-event", G_CALLBACK(OnControlButton), d);
        g_signal_connect(d->outer, "button-release-event", G_CALLBACK(OnControlButton), d);
        g_signal_connect(d->outer, "motion-notify-event", G_CALLBACK(OnControlMotion), d);
        break;
    }
    case ControlKind::Edit: {
        d->outer = d->inner = gtk_entry_new();
        // An entry asks for many characters' width by default, which would make a narrow box wider
        // than its place.
        gtk_entry_set_width_chars(GTK_ENTRY(d->inner), 1);
        g_signal_connect(d->inner, "changed", G_CALLBACK(OnEntryChanged), d);
        g_signal_connect(d->inner, "button-press-event", G_CALLBACK(OnEntryButton), d);
        g_signal_connect(d->inner, "key-press-event", G_CALLBACK(OnEntryKey), d);
        break;
    }
    case ControlKind::ListBox: {
        d->outer = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(d->outer), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        d->inner = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(d->inner), GTK_SELECTION_SINGLE);
        gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(d->inner), FALSE);
        gtk_container_add(GTK_CONTAINER(d->outer), d->inner);
        g_signal_connect(d->inner, "row-selected", G_CALLBACK(OnRowSelected), d);
        g_signal_connect(d->inner, "row-activated", G_CALLBACK(OnRowActivated), d);
        break;
    }
    }
    g_signal_connect(d->inner, "focus-in-event", G_CALLBACK(OnFocusIn), d);
    // Our own reference keeps outer valid even if its container lets go of it first;
    // DestroyGtkControl gives it back.
    g_object_ref_sink(d->outer);
    AddStyle(*d, d->outer);
    if (d->inner != d->outer) AddStyle(*d, d->inner);
    gtk_fixed_put(GTK_FIXED(d->fixed), d->outer, w.rect.left, w.rect.top);
    gtk_widget_show_all(d->outer);
}

void ApplyGtkControl(WindowState& w) {
    GtkControlData* d = ControlData(w);
    if (!d) return;
    ControlState& c = *w.control;
    // GTK emits "changed" and "row-selected" from inside the calls below, so the flag must cover
    // all of them. A return added before it is reset would leave the control deaf to the user.
    d->updating = true;
    gtk_fixed_move(GTK_FIXED(d->fixed), d->outer, w.rect.left, w.rect.top);
    // GTK reads -1 as "natural size", so an empty or inverted rectangle is raised to 1.
    gtk_widget_set_size_request(d->outer, std::max(w.ClientWidth(), 1), std::max(w.ClientHeight(), 1));
    gtk_widget_set_visible(d->outer, w.visible);
    gtk_widget_set_sensitive(d->outer, w.enabled);
    ApplyStyle(*d, c);
    const std::string text = text::ToUtf8(w.title);
    switch (static_cast<ControlKind>(c.kind)) {
    case ControlKind::Label:
        // With no back colour the box stays invisible and what lies behind shows through, while it
        // still takes the mouse.
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(d->outer), c.backColor >= 0);
        if (text != gtk_label_get_text(GTK_LABEL(d->inner))) gtk_label_set_text(GTK_LABEL(d->inner), text.c_str());
        break;
    case ControlKind::Image:
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(d->outer), c.backColor >= 0);
        // A picture is read once, when it is set: its file may be deleted right after.
        if (c.imagePath != d->shownImage) {
            // The path serves as the key: an empty one clears the picture, and pixels, where
            // given, win over the file. New pixels under an unchanged path are not picked up.
            if (c.imagePath.empty()) gtk_image_clear(GTK_IMAGE(d->inner));
            else if (!c.imagePixels.empty()) SetImageFromPixels(GTK_IMAGE(d->inner), c);
            else gtk_image_set_from_file(GTK_IMAGE(d->inner), c.imagePath.c_str());
            d->shownImage = c.imagePath;
        }
        break;
    case ControlKind::Edit: {
        GtkEntry* e = GTK_ENTRY(d->inner);
        // For GTK a length of 0 means no limit.
        gtk_entry_set_max_length(e, c.maxLength);
        gtk_entry_set_has_frame(e, c.border);
        gtk_entry_set_visibility(e, c.passwordChar == 0);
        if (c.passwordChar) gtk_entry_set_invisible_char(e, c.passwordChar);
        // Text goes in before the selection, since setting it moves the caret and the selection
        // must refer to the new characters.
        if (text != gtk_entry_get_text(e)) gtk_entry_set_text(e, text.c_str());
        gtk_editable_select_region(GTK_EDITABLE(e), c.selStart, c.selEnd);
        break;
    }
    case ControlKind::ListBox: {
        GtkListBox* list = GTK_LIST_BOX(d->inner);
        // The rows are rebuilt on every call. The returned list is a copy, so destroying rows
        // while walking it is fine; only its links need freeing.
        GList* children = gtk_container_get_children(GTK_CONTAINER(list));
        for (GList* it = children; it; it = it->next) gtk_widget_destroy(GTK_WIDGET(it->data));
        g_list_free(children);
        for (const auto& item : c.items) {
            GtkWidget* label = gtk_label_new(text::ToUtf8(item.first).c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            AddStyle(*d, label);
            // GTK wraps the label in a row, and -1 appends it, so a row's index equals the item's
            // index in c.items. OnRowSelected relies on that.
            gtk_list_box_insert(list, label, -1);
        }
        gtk_widget_show_all(d->inner);
        // The selection went with the old rows and is set again. An index past the end yields no
        // row and ends up as nothing selected.
        GtkListBoxRow* row = c.selection >= 0 ? gtk_list_box_get_row_at_index(list, c.selection) : nullptr;
        if (row) gtk_list_box_select_row(list, row);
        else gtk_list_box_unselect_all(list);
        break;
    }
    }
    d->updating = false;
}

void DestroyGtkControl(WindowState& w) {
    GtkControlData* d = ControlData(w);
    if (!d) return;
    // Handlers go first: tearing the widgets down can emit signals, and these would still carry
    // the pointer deleted below.
    g_signal_handlers_disconnect_by_data(d->outer, d);
    if (d->inner != d->outer) g_signal_handlers_disconnect_by_data(d->inner, d);
    gtk_widget_destroy(d->outer);
    g_object_unref(d->outer);
    g_object_unref(d->css);
    delete d;
    // Makes a second call, or a late apply or focus, find no data and do nothing.
    w.native = nullptr;
}

HWND GtkControlOfWidget(HWND parent, GtkWidget* widget) {
    for (const auto& s : AllWindows()) {
        GtkControlData* d = s->parent == parent ? ControlData(*s) : nullptr;
        // The focus may sit deep inside a control, such as on a row of a list box, so descendants
        // of outer count as well.
        if (d && (d->inner == widget || d->outer == widget || gtk_widget_is_ancestor(widget, d->outer)))
            return s->hwnd;
    }
    return 0;
}

void FocusGtkControl(WindowState& w) {
    // The focus goes to inner, the widget whose focus-in handler reports it through NoteFocus.
    if (GtkControlData* d = ControlData(w)) gtk_widget_grab_focus(d->inner);
}

}  // namespace platform::window::detail
