/*
 * Creates, shows, moves and destroys windows by changing the registered WindowState first, then
 * telling the native backend, then sending messages to the window procedure. Handles are looked up
 * in the registry on each call; those of other processes go through the remote hooks or a posted
 * message where the operation supports it. Showing can be put off until the first frame, in which
 * case the flags set here are picked up by PresentFrame. Mouse capture is one variable shared by
 * the whole process.
 */
#include "platform/window/Window.h"

#include "platform/window/Controls.h"
#include "platform/window/ControlsDetail.h"
#include "platform/window/Cursor.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/MessageQueueDetail.h"
#include "platform/window/Messages.h"
#include "platform/window/NativeBackend.h"
#include "platform/window/RemoteHooks.h"
#include "platform/window/TimerDetail.h"
#include "platform/window/WindowProc.h"
#include "platform/window/WindowRegistry.h"

#include <algorithm>

namespace platform::window {
namespace {

using detail::WindowState;

HWND g_capture = 0;

// Size and state before a change; SendSizeIfChanged compares it with the state afterwards, so it
// must be taken before the first field is modified.
struct Snapshot {
    int width, height;
    bool minimized, maximized;
    explicit Snapshot(const WindowState& w)
        : width(w.ClientWidth()), height(w.ClientHeight()), minimized(w.minimized),
          maximized(w.maximized) {}
};

// Minimised is tested first because a maximised window keeps its maximised flag while minimised.
WPARAM SizeKind(const WindowState& w) {
    return w.minimized ? SIZE_MINIMIZED : w.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// WM_SIZE when the client size or the minimised/maximised state changed. A minimised
// window keeps its client size in the message.
void SendSizeIfChanged(const WindowState& w, const Snapshot& before) {
    const Snapshot now(w);
    if (now.width == before.width && now.height == before.height &&
        now.minimized == before.minimized && now.maximized == before.maximized)
        return;
    SendMessage(w.hwnd, WM_SIZE, SizeKind(w), MAKELPARAM(now.width, now.height));
}

}  // namespace

HWND CreateWindow(const CreateParams& params) {
    auto& native = detail::Native();
    auto state = std::make_shared<WindowState>();
    state->hwnd = detail::AllocateHandle();
    state->title = params.title;
    state->style = params.style;
    // An unknown owner is dropped and the window is created without one.
    state->owner = detail::Find(params.owner) ? params.owner : 0;
    const int width = std::max(params.width, 0);
    const int height = std::max(params.height, 0);
    int x = params.x;
    int y = params.y;
    // One default coordinate is enough to centre the window on both axes, ignoring the other
    // value. An 800 x 600 window in a 1920 x 1040 work area at (0, 0) lands at (560, 220).
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
        const RECT wa = native.WorkArea();
        x = wa.left + (wa.Width() - width) / 2;
        y = wa.top + (wa.Height() - height) / 2;
    }
    state->rect = {x, y, x + width, y + height};
    state->normalRect = state->rect;
    state->cursor = LoadCursor(IDC_ARROW);
    if (params.proc) state->chain.push_back({0, std::make_shared<const WndProcFn>(params.proc)});
    const HWND hwnd = state->hwnd;
    // Registered before the native window is made and before WM_CREATE, so code reached from
    // either can already look up the handle.
    detail::AddWindow(state);
    native.Create(*state);
    const auto& hooks = detail::RemoteHooks();
    if (state->style.remote && hooks.opened) hooks.opened(hwnd, state->title);
    // A handler answering -1 refuses the window, which is then taken down the normal way,
    // WM_DESTROY included.
    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    auto state = detail::Find(hwnd);
    if (!state || state->destroying) return false;
    // Owned windows and controls go first.
    for (const auto& other : detail::AllWindows())
        if (other->owner == hwnd || other->parent == hwnd) DestroyWindow(other->hwnd);
    // Sent while the window is still registered and its native side exists, so the handler can
    // still query it. Its children and owned windows have been through DestroyWindow by now.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    state->destroying = true;
    detail::KillTimersOf(hwnd);
    if (g_capture == hwnd) g_capture = 0;
    if (input::Foreground() == hwnd) input::Activate(hwnd, false, 0);
    const auto& hooks = detail::RemoteHooks();
    if (state->style.remote && hooks.closed) hooks.closed(hwnd);
    detail::Native().Destroy(*state);
    // The local shared pointer keeps the state alive past this removal. Queued messages are
    // dropped last, which also catches those posted during the steps above.
    detail::RemoveWindow(hwnd);
    detail::DropMessagesOf(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    if (detail::Find(hwnd)) return true;
    // A local handle missing from the registry is dead for certain; just a foreign one is worth
    // asking the hook about.
    if (hwnd <= 0 || IsLocalHandle(hwnd)) return false;
    const auto& hooks = detail::RemoteHooks();
    return hooks.alive && hooks.alive(hwnd);
}

// Returns whether the window was visible before the call, not whether the call worked; an unknown
// handle also gives false.
bool ShowWindow(HWND hwnd, int command) {
    auto state = detail::Find(hwnd);
    if (!state) return false;
    WindowState& w = *state;
    const bool wasVisible = w.visible;
    // Controls have no minimised, maximised or activation handling here: every command except
    // SW_HIDE simply makes them visible.
    if (w.control) {
        w.visible = command != SW_HIDE;
        detail::Native().ApplyControl(w);
        return wasVisible;
    }
    const Snapshot before(w);
    bool activate = false;
    // Must come before the switch, since the maximise case reads the limits.
    if (command != SW_HIDE && !w.limits) UpdateSizeLimits(hwnd);  // asked when first shown
    switch (command) {
    case SW_HIDE:
        w.visible = false;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w.visible = true;
        activate = true;
        // A maximised window that was minimised comes back maximised on the first restore; a
        // second restore then returns it to normalRect.
        if (w.minimized) {
            w.minimized = false;  // back to the state it had before, maximised or not
        } else if (w.maximized) {
            w.maximized = false;
            w.rect = w.normalRect;
        }
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w.visible = true;
        w.minimized = true;
        break;
    case SW_SHOWMAXIMIZED:
        w.visible = true;
        activate = true;
        w.minimized = false;
        // Maximising twice must not save the maximised rectangle as the normal one, or restoring
        // would no longer shrink the window.
        if (!w.maximized) {
            w.normalRect = w.rect;
            w.rect = detail::Native().WorkArea();
            if (w.limits) {
                const MINMAXINFO& l = *w.limits;
                // A limit of 0 or less keeps the work area's extent. With the work area starting
                // at 0 and ptMaxSize.x at 1000, the right edge becomes 1000.
                if (l.ptMaxSize.x > 0) w.rect.right = w.rect.left + l.ptMaxSize.x;
                if (l.ptMaxSize.y > 0) w.rect.bottom = w.rect.top + l.ptMaxSize.y;
            }
            w.maximized = true;
        }
        break;
    case SW_SHOW:
        activate = true;
        w.visible = true;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    default:
        w.visible = true;
        break;
    }
    // SW_SHOW on a minimised window leaves it minimised, so it is shown without activation.
    const bool activates = activate && !w.minimized;
    if (w.visible && w.style.showWithFirstFrame && !w.presented) {
        // Shown on the display with its first frame (Present.cpp), never as an empty area.
        w.showActivates = (w.showAwaitsFrame && w.showActivates) || activates;
        w.showAwaitsFrame = true;
    } else {
        // Hiding the window during the wait cancels the pending show, so a later frame does not
        // bring it up.
        w.showAwaitsFrame = false;
        detail::Native().ApplyShow(w, activates);
    }
    // Sent last so that the handler sees the finished state; it goes out even while the window
    // waits for its first frame.
    SendSizeIfChanged(w, before);
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->visible;
}

bool IsIconic(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->minimized;
}

bool IsZoomed(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->maximized;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    auto s = detail::Find(hwnd);
    if (!s || !rect) return false;
    *rect = {0, 0, s->ClientWidth(), s->ClientHeight()};
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    auto s = detail::Find(hwnd);
    if (!s || !rect) return false;
    *rect = s->rect;
    return true;
}

namespace {

// Where the client area starts on the screen; a control's lies inside its parent's.
bool Origin(HWND hwnd, POINT* origin) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    if (s->control) {
        auto parent = detail::Find(s->parent);
        if (!parent) return false;
        // A control's rectangle is relative to its parent's client area: a parent origin of (100,
        // 50) and a control at (10, 20) give (110, 70).
        const POINT o = detail::Native().ClientOrigin(*parent);
        *origin = {o.x + s->rect.left, o.y + s->rect.top};
    } else {
        *origin = detail::Native().ClientOrigin(*s);
    }
    return true;
}

}  // namespace

bool ClientToScreen(HWND hwnd, POINT* point) {
    POINT o;
    if (!point || !Origin(hwnd, &o)) return false;
    point->x += o.x;
    point->y += o.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) {
    POINT o;
    if (!point || !Origin(hwnd, &o)) return false;
    point->x -= o.x;
    point->y -= o.y;
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    const Snapshot before(*s);
    const RECT old = s->rect;
    s->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // While maximised, the saved rectangle stays as it was, so a restore goes back to the place
    // held before maximising.
    if (!s->maximized) s->normalRect = s->rect;
    if (s->control) detail::Native().ApplyControl(*s);
    else detail::Native().ApplyRect(*s);
    if (old.left != s->rect.left || old.top != s->rect.top)
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(s->rect.left, s->rect.top));
    SendSizeIfChanged(*s, before);
    return true;
}

bool UpdateSizeLimits(HWND hwnd) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    const RECT wa = detail::Native().WorkArea();
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {wa.Width(), wa.Height()};
    mmi.ptMaxPosition = {wa.left, wa.top};
    mmi.ptMinTrackSize = {1, 1};
    mmi.ptMaxTrackSize = {wa.Width(), wa.Height()};
    // The handler edits mmi in place through the pointer in lParam. The message has to be sent,
    // not posted, because mmi lives on this stack frame and is copied right after.
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    s->limits = mmi;
    detail::Native().ApplyLimits(*s);
    return true;
}

bool SetWindowText(HWND hwnd, std::u16string_view text) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    if (s->control) {
        // Setting the same text keeps the selection and raises no change notice.
        if (s->title == text) return true;
        s->title = text;
        // The old selection could point past the end of the new text.
        s->control->selStart = s->control->selEnd = 0;
        detail::Native().ApplyControl(*s);
        detail::ControlTextChanged(*s);
        return true;
    }
    s->title = text;
    detail::Native().ApplyTitle(*s);
    const auto& hooks = detail::RemoteHooks();
    if (s->style.remote && hooks.retitled) hooks.retitled(hwnd, s->title);
    return true;
}

std::u16string GetWindowText(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s ? s->title : std::u16string();
}

HWND FindWindow(std::u16string_view title) {
    // Windows of this process win over remote ones with the same title; controls and windows being
    // destroyed are passed over.
    for (const auto& s : detail::AllWindows())
        if (!s->destroying && !s->control && s->title == title) return s->hwnd;
    const auto& hooks = detail::RemoteHooks();
    return hooks.find ? hooks.find(title) : 0;
}

bool SetForegroundWindow(HWND hwnd) {
    auto s = detail::Find(hwnd);
    if (!s) {
        if (hwnd <= 0 || IsLocalHandle(hwnd)) return false;
        // A window of another process is asked by message, so true means the request was posted,
        // not that the window came forward.
        return PostMessage(hwnd, WM_QX_FOREGROUND, 0, 0);
    }
    if (s->control) return false;
    if (s->showAwaitsFrame) s->showActivates = true;  // raising would show it before its frame
    else detail::Native().Raise(*s);
    return true;
}

HWND GetForegroundWindow() {
    return input::Foreground();
}

bool FlashWindow(HWND hwnd, bool invert) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    // Read before flashing, as the result describes the state at the time of the call.
    const bool wasActive = input::Foreground() == hwnd;
    detail::Native().Flash(*s, invert);
    return wasActive;
}

bool SetWindowRgn(HWND hwnd, const Region* region, bool) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    // The state keeps its own copy, so the caller may change or free its region afterwards; null
    // removes the shape.
    if (region) s->region = *region;
    else s->region.reset();
    detail::Native().ApplyRegion(*s);
    return true;
}

bool GetWindowRgn(HWND hwnd, Region* region) {
    auto s = detail::Find(hwnd);
    // False also means that the window has no region set. A null output pointer is allowed and
    // just tests for one.
    if (!s || !s->region) return false;
    if (region) *region = *s->region;
    return true;
}

HWND SetCapture(HWND hwnd) {
    const HWND old = g_capture;
    // An unknown handle, 0 included, leaves the current capture in place; ReleaseCapture is the
    // way to clear it.
    if (detail::Find(hwnd)) g_capture = hwnd;
    return old;
}

bool ReleaseCapture() {
    const HWND old = g_capture;
    // Cleared before the message goes out, so the handler sees no capture and may set a new one
    // that lasts.
    g_capture = 0;
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() {
    // Forgets a capture whose window has left the registry.
    if (g_capture && !detail::Find(g_capture)) g_capture = 0;
    return g_capture;
}

}  // namespace platform::window
