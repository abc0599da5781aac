#include "client/FramePump.h"

#include <cstdint>

#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"

namespace qxclient {

namespace win = platform::window;

namespace {

struct PumpState {
    uint32_t passesBegun = 0;
    uint32_t passesEnded = 0;
    bool holding = false;     // a button message was handed on, no pass has drawn it yet
    uint32_t drawnWhen = 0;   // the count of ended passes that means it was drawn
    int held = 0;             // steps a mouse message waited since then
};

PumpState& State() {
    static PumpState state;
    return state;
}

bool IsMouse(win::UINT m) { return m >= win::WM_MOUSEMOVE && m <= win::WM_MOUSEWHEEL; }
bool IsButton(win::UINT m) { return m > win::WM_MOUSEMOVE && m < win::WM_MOUSEWHEEL; }

}  // namespace

bool PumpWindowMessage() {
    PumpState& s = State();
    win::MSG next{};
    if (!win::PeekMessage(&next, 0, 0, 0, win::PM_NOREMOVE)) return false;
    if (s.holding && IsMouse(next.message)) {
        if (static_cast<int32_t>(s.passesEnded - s.drawnWhen) < 0 && s.held < kMouseHoldSteps) {
            ++s.held;
            return false;
        }
        s.holding = false;
    }
    win::MSG msg{};
    if (!win::PeekMessage(&msg, next.hwnd, next.message, next.message, win::PM_REMOVE)) return false;
    if (IsButton(msg.message)) {
        // Drawn once a pass that begins after this message has ended.
        s.holding = true;
        s.drawnWhen = s.passesBegun + 1;
        s.held = 0;
    }
    win::TranslateMessage(msg);
    win::DispatchMessage(msg);
    return true;
}

void InterfacePassBegins() { ++State().passesBegun; }

void InterfacePassEnds() { State().passesEnded = State().passesBegun; }

void ResetFramePump() { State() = PumpState{}; }

}  // namespace qxclient
