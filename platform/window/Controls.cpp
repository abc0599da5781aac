/*
 * Implements child controls as WindowState records carrying a ControlState. Setters change the
 * record first and then hand it to the backend with ApplyControl. Input reaches DefControlProc as
 * messages, and what a control makes of it goes to the parent as posted WM_COMMAND notifications.
 * Under the headless backend, list clicks and edit keys are worked out here on the record itself.
 * The focused control is kept in g_focus, which SetFocus changes through NoteFocus. An unknown
 * handle gives a neutral result such as 0, false or -1.
 */
#include "platform/window/Controls.h"

#include "platform/window/ControlsDetail.h"
#include "platform/window/Cursor.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/NativeBackend.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowProc.h"

#include <algorithm>

namespace platform::window {
namespace {

using detail::ControlState;
using detail::WindowState;

HWND g_focus = 0;

// Height of a list row in the headless backend (the display lays out its own rows).
constexpr int kHeadlessRowHeight = 16;

// Null also when the control is of another kind, so a list function called on an edit box fails
// like one on an unknown handle.
std::shared_ptr<WindowState> FindControl(HWND hwnd, ControlKind kind) {
    auto s = detail::Find(hwnd);
    if (!s || !s->control || s->control->kind != static_cast<int>(kind)) return nullptr;
    return s;
}

bool Headless() {
    return detail::Native().Kind() == BackendKind::Headless;
}

// The headless backend's edit box: typing, deleting and moving the caret.
void EditKey(WindowState& w, UINT msg, WPARAM wParam) {
    ControlState& c = *w.control;
    std::u16string& text = w.title;
    const int len = static_cast<int>(text.size());
    // The selection may be stored backwards or lie beyond the text, so it is ordered and clamped
    // first: selStart 5 and selEnd 2 give a = 2, b = 5.
    int a = std::clamp(std::min(c.selStart, c.selEnd), 0, len);
    int b = std::clamp(std::max(c.selStart, c.selEnd), 0, len);
    bool changed = false;
    if (msg == WM_CHAR) {
        const auto ch = static_cast<char16_t>(wParam);
        if (ch == 8) {
            // Backspace without a selection takes in the character before the caret; at position 0
            // nothing is erased and no change is reported.
            if (a == b && a > 0) --a;
            changed = a != b;
            text.erase(a, b - a);
        } else if (ch >= 0x20) {
            // The limit applies to what remains once the selection is replaced: with maxLength 5,
            // a full text of 5 and 2 selected, 3 remain and the character is accepted. A maxLength
            // of 0 means no limit.
            if (c.maxLength > 0 && len - (b - a) >= c.maxLength) return;
            text.replace(a, b - a, 1, ch);
            changed = true;
            ++a;
        } else {
            return;
        }
    } else {
        switch (wParam) {
        // With a selection, Left and Right only collapse it to its start or end; without one they
        // move the caret by one, held inside the text.
        case VK_LEFT: a = b = (a == b ? std::max(a - 1, 0) : a); break;
        case VK_RIGHT: a = b = (a == b ? std::min(b + 1, len) : b); break;
        case VK_HOME: a = b = 0; break;
        case VK_END: a = b = len; break;
        case VK_DELETE:
            if (a == b && b < len) ++b;
            changed = a != b;
            text.erase(a, b - a);
            break;
        default: return;
        }
    }
    // The caret is set before the change is reported, because ControlTextChanged clamps the stored
    // selection to the new text. Pure caret moves send no EN_CHANGE.
    c.selStart = c.selEnd = a;
    if (changed) detail::ControlTextChanged(w);
}

}  // namespace

// Posted rather than sent, so the parent handles it later from the queue and not inside the
// control's own processing. The control id travels in the low word, the code in the high word.
void detail::NotifyParent(const WindowState& w, int code) {
    if (!w.control) return;
    PostMessage(w.parent, WM_COMMAND, MAKEWPARAM(w.control->id, code), w.hwnd);
}

// Must follow a change to an edit's title: it pulls the selection back inside the shorter or
// longer text before the parent hears EN_CHANGE. Other kinds of control are ignored.
void detail::ControlTextChanged(WindowState& w) {
    if (!w.control || w.control->kind != static_cast<int>(ControlKind::Edit)) return;
    const int len = static_cast<int>(w.title.size());
    w.control->selStart = std::clamp(w.control->selStart, 0, len);
    w.control->selEnd = std::clamp(w.control->selEnd, 0, len);
    NotifyParent(w, EN_CHANGE);
}

// Records the focus and posts the messages for a move. Passing 0 means no control has it, so only
// WM_KILLFOCUS goes out; repeating the current control posts nothing.
void detail::NoteFocus(HWND control) {
    if (control == g_focus) return;
    const HWND old = g_focus;
    g_focus = control;
    // The control that lost the keyboard learns where it went, the one that got it where from.
    if (old && detail::Find(old)) PostMessage(old, WM_KILLFOCUS, control, 0);
    if (control) PostMessage(control, WM_SETFOCUS, old, 0);
}

// The window must carry a ControlState, since it is dereferenced unchecked. The coordinates taken
// from lParam mean something only for the mouse messages.
LRESULT detail::DefControlProc(WindowState& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    ControlState& c = *w.control;
    const auto kind = static_cast<ControlKind>(c.kind);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        c.pressed = true;
        if (kind == ControlKind::ListBox && Headless()) {
            // Rows are counted from the top of the control with no scroll offset: y = 35 gives 35
            // / 16 = 2, the third row. A click below the last item does nothing.
            const int row = y / kHeadlessRowHeight;
            if (row >= 0 && row < static_cast<int>(c.items.size())) {
                if (msg == WM_LBUTTONDBLCLK) {
                    // A double-click leaves the selection as it is; a single click on the row
                    // already selected sends no notification.
                    NotifyParent(w, LBN_DBLCLK);
                } else if (row != c.selection) {
                    c.selection = row;
                    NotifyParent(w, LBN_SELCHANGE);
                }
            }
        }
        if (kind == ControlKind::Edit) SetFocus(w.hwnd);
        return 0;
    case WM_LBUTTONUP: {
        // A click counts only when the button went down on this control and comes up inside its
        // client area; the right and bottom edges are exclusive.
        const bool inside = x >= 0 && y >= 0 && x < w.ClientWidth() && y < w.ClientHeight();
        if (c.pressed && inside && (kind == ControlKind::Label || kind == ControlKind::Image))
            NotifyParent(w, STN_CLICKED);
        c.pressed = false;
        return 0;
    }
    case WM_CHAR:
    case WM_KEYDOWN:
        // With the GTK backend these keys are not applied here, so the text is not edited twice.
        if (kind == ControlKind::Edit && Headless()) EditKey(w, msg, wParam);
        return 0;
    case WM_SETCURSOR:
        // The parent may choose the cursor over its controls; else the control's own.
        if (LRESULT r = SendMessage(w.parent, WM_SETCURSOR, wParam, lParam)) return r;
        SetCursor(LoadCursor(kind == ControlKind::Edit ? IDC_IBEAM : IDC_ARROW));
        return 1;
    default:
        return 0;
    }
}

HWND CreateControl(const ControlParams& p) {
    auto parent = detail::Find(p.parent);
    // Controls do not nest: the parent must be an existing window that is neither a control nor
    // being destroyed.
    if (!parent || parent->control || parent->destroying) return 0;
    auto s = std::make_shared<WindowState>();
    s->hwnd = detail::AllocateHandle();
    s->title = p.text;
    s->parent = p.parent;
    s->style.remote = false;
    s->visible = p.visible;
    s->enabled = p.enabled;
    // Negative sizes become 0, so x = 10 with width -5 gives left and right both 10.
    s->rect = {p.x, p.y, p.x + std::max(p.width, 0), p.y + std::max(p.height, 0)};
    s->normalRect = s->rect;
    auto c = std::make_shared<ControlState>();
    c->kind = static_cast<int>(p.kind);
    c->id = p.id;
    c->textColor = p.textColor;
    c->backColor = p.backColor;
    c->fontName = p.fontName;
    c->fontPoints = p.fontPoints;
    c->border = p.border;
    c->passwordChar = p.passwordChar;
    c->maxLength = std::max(p.maxLength, 0);
    c->centred = p.centred;
    s->control = c;
    const HWND hwnd = s->hwnd;
    // Registered before the backend call and WM_CREATE, so the handle can already be looked up
    // while they run. The result of WM_CREATE is not examined.
    detail::AddWindow(s);
    detail::Native().CreateControl(*s, *parent);
    detail::Native().ApplyControl(*s);
    SendMessage(hwnd, WM_CREATE, 0, 0);
    return hwnd;
}

bool SetControlTextColor(HWND control, int32_t rgb) {
    auto s = detail::Find(control);
    if (!s || !s->control) return false;
    s->control->textColor = rgb;
    detail::Native().ApplyControl(*s);
    return true;
}

int32_t GetControlTextColor(HWND control) {
    auto s = detail::Find(control);
    return s && s->control ? s->control->textColor : -1;
}

bool IsControl(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->control;
}

int GetControlId(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->control ? s->control->id : 0;
}

HWND GetParent(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s ? s->parent : 0;
}

bool EnableWindow(HWND hwnd, bool enable) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    const bool was = s->enabled;
    s->enabled = enable;
    // The focus is cleared directly and not through NoteFocus, so no WM_KILLFOCUS is posted.
    if (!enable && g_focus == hwnd) g_focus = 0;
    if (s->control) detail::Native().ApplyControl(*s);
    return !was;  // like the original: whether it was disabled before
}

bool IsWindowEnabled(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->enabled;
}

// Returns the previously focused control even when the request is refused, as for a disabled
// control; the result alone does not show success.
HWND SetFocus(HWND hwnd) {
    const HWND old = GetFocus();
    auto s = detail::Find(hwnd);
    if (!s) return old;
    if (s->control) {
        if (!s->enabled) return old;
        auto top = detail::Find(s->parent);
        if (!top) return old;
        // Noted before the backend is told, so if the backend reports the same control back,
        // NoteFocus finds nothing new and posts no second pair of messages.
        detail::NoteFocus(hwnd);
        detail::Native().FocusControl(s.get(), *top);
    } else {
        // Focusing a window that is not a control takes the keyboard away from whichever control
        // had it.
        detail::NoteFocus(0);
        detail::Native().FocusControl(nullptr, *s);
    }
    return old;
}

HWND GetFocus() {
    // A handle whose window has gone is dropped here on demand, so callers do not receive a dead
    // one.
    if (g_focus && !detail::Find(g_focus)) g_focus = 0;
    return g_focus;
}

// A negative end means the end of the text: (2, -1) on 5 characters selects 2 to 5. Start may
// exceed end; GetEditSelection returns them in order.
bool SetEditSelection(HWND edit, int start, int end) {
    auto s = FindControl(edit, ControlKind::Edit);
    if (!s) return false;
    const int len = static_cast<int>(s->title.size());
    s->control->selStart = std::clamp(start, 0, len);
    s->control->selEnd = std::clamp(end < 0 ? len : end, 0, len);
    detail::Native().ApplyControl(*s);
    return true;
}

bool GetEditSelection(HWND edit, int* start, int* end) {
    auto s = FindControl(edit, ControlKind::Edit);
    if (!s) return false;
    if (start) *start = std::min(s->control->selStart, s->control->selEnd);
    if (end) *end = std::max(s->control->selStart, s->control->selEnd);
    return true;
}

// Returns the new item's index, which is the last one; the selection is untouched.
int ListAddItem(HWND list, std::u16string_view text, intptr_t data) {
    auto s = FindControl(list, ControlKind::ListBox);
    if (!s) return -1;
    s->control->items.emplace_back(std::u16string(text), data);
    detail::Native().ApplyControl(*s);
    return static_cast<int>(s->control->items.size()) - 1;
}

bool ListClear(HWND list) {
    auto s = FindControl(list, ControlKind::ListBox);
    if (!s) return false;
    s->control->items.clear();
    // Reset together with the items, or the index would point into an empty list.
    s->control->selection = -1;
    detail::Native().ApplyControl(*s);
    return true;
}

int ListCount(HWND list) {
    auto s = FindControl(list, ControlKind::ListBox);
    return s ? static_cast<int>(s->control->items.size()) : 0;
}

int ListGetSelection(HWND list) {
    auto s = FindControl(list, ControlKind::ListBox);
    return s ? s->control->selection : -1;
}

// An index of -1 clears the selection. No LBN_SELCHANGE is posted here, unlike for a click.
bool ListSetSelection(HWND list, int index) {
    auto s = FindControl(list, ControlKind::ListBox);
    if (!s || index < -1 || index >= static_cast<int>(s->control->items.size())) return false;
    s->control->selection = index;
    detail::Native().ApplyControl(*s);
    return true;
}

std::u16string ListItemText(HWND list, int index) {
    auto s = FindControl(list, ControlKind::ListBox);
    if (!s || index < 0 || index >= static_cast<int>(s->control->items.size())) return {};
    return s->control->items[index].first;
}

// A result of 0 can also be the data stored with the item, so it does not prove the index was bad.
intptr_t ListItemData(HWND list, int index) {
    auto s = FindControl(list, ControlKind::ListBox);
    if (!s || index < 0 || index >= static_cast<int>(s->control->items.size())) return 0;
    return s->control->items[index].second;
}

bool SetImageFile(HWND image, std::string_view utf8Path) {
    auto s = FindControl(image, ControlKind::Image);
    if (!s) return false;
    s->control->imagePath = utf8Path;
    // Old pixels are dropped so that the path alone describes the image. The file is not opened
    // here, so true does not mean that it exists.
    s->control->imagePixels.clear();
    s->control->imageWidth = s->control->imageHeight = 0;
    detail::Native().ApplyControl(*s);
    return true;
}

// The name is kept in imagePath, so GetImageFile returns it afterwards. The caller's buffer must
// hold width * height values and is copied.
bool SetImagePixels(HWND image, std::string_view name, int width, int height, const uint32_t* argb) {
    auto s = FindControl(image, ControlKind::Image);
    if (!s || width <= 0 || height <= 0 || !argb || name.empty()) return false;
    ControlState& c = *s->control;
    c.imagePath = name;
    // Widened before multiplying: 50000 * 50000 is 2500000000, too large for a 32-bit int.
    c.imagePixels.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
    c.imageWidth = width;
    c.imageHeight = height;
    detail::Native().ApplyControl(*s);
    return true;
}

// Gives 0 by 0 when the image was set from a file. Both pointers are required, whereas
// GetEditSelection accepts null for either.
bool GetImagePixelsSize(HWND image, int* width, int* height) {
    auto s = FindControl(image, ControlKind::Image);
    if (!s || !width || !height) return false;
    *width = s->control->imageWidth;
    *height = s->control->imageHeight;
    return true;
}

std::string GetImageFile(HWND image) {
    auto s = FindControl(image, ControlKind::Image);
    return s ? s->control->imagePath : std::string();
}

}  // namespace platform::window
