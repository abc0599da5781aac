/*
 * Turns raw input events into Win32-style messages and posts them to the target window with the
 * event's time. Facts that depend on earlier events, such as double clicks, key repeats and focus
 * changes, come from one process-wide State, so events must be fed in the order they happened. A
 * mutex guards that state and is released before messages are posted. Mouse and key events are
 * dropped for windows that do not take input; composition, activation and size events skip that
 * test.
 */
#include "platform/window/InputTranslator.h"

#include "platform/window/MessageQueueDetail.h"
#include "platform/window/Messages.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegistry.h"

#include <bitset>
#include <cstdlib>
#include <mutex>

namespace platform::window::input {
namespace {

struct LastPress {
    HWND hwnd = 0;
    // -1 matches no real button, so the first press is never taken for a double click.
    int button = -1;
    uint32_t time = 0;
    int x = 0;
    int y = 0;
    // Set when this press completed a double click, so that a third quick press starts afresh as a
    // single one.
    bool wasDouble = false;
};

struct State {
    std::mutex mutex;
    HWND foreground = 0;
    // The last window to accept a mouse move or button event; MouseLeave does not clear it.
    HWND mouseWindow = 0;
    // Indexed by the low byte of the virtual-key code.
    std::bitset<256> keysDown;
    std::bitset<256> locksOn;  // CapsLock, NumLock, ScrollLock: flipped by each fresh press
    LastPress last;
};

State& S() {
    static auto* s = new State();
    return *s;
}

void Post(HWND hwnd, UINT msg, WPARAM w, LPARAM l, uint32_t time) {
    detail::PostTimed(hwnd, msg, w, l, time);
}

// Whether a window takes input: disabled and hidden controls and disabled windows do not.
bool Accepts(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->enabled && (!s->control || s->visible);
}

// The window that sees a control's keys first (key preview), or 0.
HWND PreviewOf(HWND hwnd) {
    auto s = detail::Find(hwnd);
    if (!s || !s->control) return 0;
    auto parent = detail::Find(s->parent);
    return parent && parent->style.keyPreview ? parent->hwnd : 0;
}

// With key preview the parent gets a copy first. The control's own copy is queued whatever the
// parent will do with its one.
void PostKeyed(HWND hwnd, UINT msg, WPARAM w, LPARAM l, uint32_t time) {
    if (HWND preview = PreviewOf(hwnd)) Post(preview, msg, w, l, time);
    Post(hwnd, msg, w, l, time);
}

// The three tables are indexed by button: 0 left, 1 right, 2 middle. headless::Button has the same
// order and is passed as this index, so they must change together.
constexpr UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};

}  // namespace

void MouseMove(HWND hwnd, int x, int y, unsigned keyState, uint32_t time) {
    if (!Accepts(hwnd)) return;
    {
        std::lock_guard lock(S().mutex);
        S().mouseWindow = hwnd;
    }
    // Queued ahead of the move, so the window can choose its cursor before it handles the new
    // position.
    Post(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), time);
    Post(hwnd, WM_MOUSEMOVE, keyState, MAKELPARAM(x, y), time);
}

void MouseLeave(HWND hwnd, uint32_t time) {
    if (!Accepts(hwnd)) return;
    Post(hwnd, WM_MOUSELEAVE, 0, 0, time);
}

void MouseButton(HWND hwnd, int button, bool down, int x, int y, unsigned keyState,
                 uint32_t time) {
    if (button < 0 || button > 2 || !Accepts(hwnd)) return;
    UINT msg = kUp[button];
    {
        std::lock_guard lock(S().mutex);
        State& s = S();
        s.mouseWindow = hwnd;
        if (down) {
            const LastPress& l = s.last;
            // The unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32
            // ms. The metrics give the full width and height of the allowed box, so half of each
            // is the reach to either side.
            const bool isDouble = l.hwnd == hwnd && l.button == button && !l.wasDouble &&
                                  time - l.time <= GetDoubleClickTime() &&
                                  std::abs(x - l.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                                  std::abs(y - l.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            msg = isDouble ? kDouble[button] : kDown[button];
            s.last = {hwnd, button, time, x, y, isDouble};
        }
    }
    if (down) Post(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(HTCLIENT, msg), time);
    Post(hwnd, msg, keyState, MAKELPARAM(x, y), time);
}

void Wheel(HWND hwnd, int delta, int x, int y, unsigned keyState, uint32_t time) {
    if (!Accepts(hwnd)) return;
    POINT p{x, y};
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages here.
    ClientToScreen(hwnd, &p);
    Post(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keyState), delta), MAKELPARAM(p.x, p.y),
         time);
}

// Packs the key details as Win32 lays them out. A release counts as previously down whatever
// `wasDown` says: scan code 0x1E going up gives 0xC01E0001.
LPARAM KeyLParam(unsigned scan, bool extended, bool altDown, bool wasDown, bool up) {
    uint32_t l = 1;  // repeat count
    l |= (scan & 0xFF) << 16;
    if (extended) l |= 1u << 24;
    if (altDown) l |= 1u << 29;
    if (wasDown || up) l |= 1u << 30;
    if (up) l |= 1u << 31;
    return static_cast<LPARAM>(l);
}

char16_t ControlChar(unsigned vk, KeyMods mods) {
    if (mods.alt) return 0;
    // Letters map to 1 to 26, so Ctrl+C is 67 - 65 + 1 = 3. Ctrl with Enter, Tab or Backspace
    // returns 0 here and never reaches the switch.
    if (mods.ctrl) return (vk >= 'A' && vk <= 'Z') ? static_cast<char16_t>(vk - 'A' + 1) : 0;
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

void Key(HWND hwnd, unsigned vk, bool down, KeyMods mods, unsigned scan, bool extended,
         uint32_t time) {
    bool wasDown;
    {
        // Recorded before the Accepts test, so a key let go while its window is disabled does not
        // stay down.
        std::lock_guard lock(S().mutex);
        wasDown = S().keysDown.test(vk & 0xFF);
        S().keysDown.set(vk & 0xFF, down);
        // Auto-repeat arrives as further presses with the key already down, and must not flip the
        // lock again.
        if (down && !wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) S().locksOn.flip(vk & 0xFF);
    }
    // Ctrl+Alt together counts as an ordinary key, not a system one.
    const bool sys = vk == VK_F10 || vk == VK_MENU || (mods.alt && !mods.ctrl);
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // F10 alone is a system key without the Alt bit, and Alt's own release has it only if `mods`
    // still reports Alt.
    const bool altBit = sys && (mods.alt || (vk == VK_MENU && down));
    if (!Accepts(hwnd)) return;
    PostKeyed(hwnd, msg, vk, KeyLParam(scan, extended, altBit, wasDown, !down), time);
}

void Char(HWND hwnd, char16_t unit, LPARAM lParam, uint32_t time) {
    if (Accepts(hwnd)) PostKeyed(hwnd, WM_CHAR, unit, lParam, time);
}

void Text(HWND hwnd, std::u16string_view text, uint32_t time) {
    if (!Accepts(hwnd)) return;
    // A character outside the basic plane arrives as two messages, one for each surrogate. The
    // lParam of 1 is a repeat count of one.
    for (char16_t unit : text) PostKeyed(hwnd, WM_CHAR, unit, 1, time);
}

void Composition(HWND hwnd, std::u16string_view preedit, int cursor, uint32_t time) {
    auto state = detail::Find(hwnd);
    if (!state) return;
    if (preedit.empty()) {
        EndComposition(hwnd, time);
        return;
    }
    // Only the first change of a composition announces its start.
    if (!state->ime.composing) {
        state->ime.composing = true;
        Post(hwnd, WM_IME_STARTCOMPOSITION, 0, 0, time);
    }
    state->ime.cursor = cursor;
    detail::PostWithText(hwnd, WM_IME_COMPOSITION, preedit.empty() ? 0 : preedit[0],
                         GCS_COMPSTR | GCS_CURSORPOS, std::u16string(preedit), time);
}

void Result(HWND hwnd, std::u16string_view text, uint32_t time) {
    auto state = detail::Find(hwnd);
    if (!state) return;
    // Text committed with no composition open still gets a start message, so the window sees the
    // full sequence of start, result and end.
    if (!state->ime.composing) Post(hwnd, WM_IME_STARTCOMPOSITION, 0, 0, time);
    state->ime.composing = false;
    state->ime.cursor = 0;
    // The composition is empty once the result is taken.
    detail::PostWithText(hwnd, WM_IME_COMPOSITION, text.empty() ? 0 : text[0], GCS_RESULTSTR,
                         std::u16string(text), time);
    detail::PostWithText(hwnd, WM_IME_ENDCOMPOSITION, 0, 0, std::u16string(), time);
}

void EndComposition(HWND hwnd, uint32_t time) {
    auto state = detail::Find(hwnd);
    // Nothing is posted when no composition is open, so ending twice gives one end message.
    if (!state || !state->ime.composing) return;
    state->ime.composing = false;
    state->ime.cursor = 0;
    detail::PostWithText(hwnd, WM_IME_ENDCOMPOSITION, 0, 0, std::u16string(), time);
}

void Activate(HWND hwnd, bool active, uint32_t time) {
    HWND old;
    {
        std::lock_guard lock(S().mutex);
        old = S().foreground;
        // Activating the foreground window again, or deactivating one that is not in front, posts
        // nothing.
        if (active ? old == hwnd : old != hwnd) return;
        S().foreground = active ? hwnd : 0;
    }
    // Passing from one window to another tells the old one first, then the new. WM_ACTIVATEAPP is
    // sent only when no window was in front before or none is afterwards.
    if (active) {
        if (old) {
            Post(old, WM_ACTIVATE, WA_INACTIVE, hwnd, time);
            Post(old, WM_KILLFOCUS, hwnd, 0, time);
        } else {
            Post(hwnd, WM_ACTIVATEAPP, 1, 0, time);
        }
        Post(hwnd, WM_ACTIVATE, WA_ACTIVE, old, time);
        Post(hwnd, WM_SETFOCUS, old, 0, time);
    } else {
        Post(hwnd, WM_ACTIVATE, WA_INACTIVE, 0, time);
        Post(hwnd, WM_KILLFOCUS, 0, 0, time);
        Post(hwnd, WM_ACTIVATEAPP, 0, 0, time);
    }
}

// Only reports the size; the caller must have updated the window's rectangle already, as
// InjectSize does.
void Sized(HWND hwnd, WPARAM kind, int width, int height, uint32_t time) {
    Post(hwnd, WM_SIZE, kind, MAKELPARAM(width, height), time);
}

HWND Foreground() {
    std::lock_guard lock(S().mutex);
    // Forgets a foreground window that no longer exists. The lookup runs under the mutex, which is
    // not recursive, so it must not call back into functions here that lock it.
    if (S().foreground && !detail::Find(S().foreground)) S().foreground = 0;
    return S().foreground;
}

// Reflects the events fed in so far, even if their messages are still queued.
bool IsKeyDown(unsigned vk) {
    std::lock_guard lock(S().mutex);
    return S().keysDown.test(vk & 0xFF);
}

bool IsLockOn(unsigned vk) {
    std::lock_guard lock(S().mutex);
    return S().locksOn.test(vk & 0xFF);
}

HWND MouseWindow() {
    std::lock_guard lock(S().mutex);
    return S().mouseWindow;
}

// The foreground window is kept.
void ResetState() {
    std::lock_guard lock(S().mutex);
    S().keysDown.reset();
    S().locksOn.reset();
    S().last = {};
    S().mouseWindow = 0;
}

}  // namespace platform::window::input
