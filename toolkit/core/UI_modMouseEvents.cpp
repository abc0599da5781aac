/*
 * Sits in front of the window's earlier procedure, stores key and wheel input in the state from
 * UI(), and passes on what it does not answer itself. InstallWindowProc and RemoveWindowProc keep
 * the earlier procedure in PrevWindowProc, which is also where unanswered messages go.
 */
#include "toolkit/core/UI_modMouseEvents.h"

#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit {

namespace win = platform::window;

win::LRESULT UIWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    auto& ui = UI();
    switch (msg) {
        case win::WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<win::MINMAXINFO*>(lParam);
            // A MinTrackWidth of 0 means no limits are set; the message is answered here either
            // way.
            if (info && ui.MinTrackWidth != 0) {
                info->ptMinTrackSize = {ui.MinTrackWidth, ui.MinTrackHeight};
                info->ptMaxTrackSize = {ui.MaxTrackWidth, ui.MaxTrackHeight};
            }
            return 0;
        }
        case win::WM_KEYDOWN:
            if (wParam == 13) ui.EnterDown = kTrue;
            if (wParam == 27) ui.EscDown = kTrue;
            break;
        case win::WM_KEYUP:
            if ((wParam == 13 && !ui.EnterDown) || (wParam == 27 && !ui.EscDown)) return 0;
            // Every key-up let through (Enter and Esc ones too) clears both flags: a stray
            // second key-up of the same key is then swallowed.
            ui.EnterDown = kFalse;
            ui.EscDown = kFalse;
            break;
        case win::WM_MOUSEWHEEL: {
            // The high word is signed: 0xFF88 is -120, a turn towards the user.
            const auto delta = static_cast<int16_t>((static_cast<uint64_t>(wParam) >> 16) & 0xFFFF);
            const auto keys = static_cast<int16_t>(wParam & 0xFFFF);
            // Sign extension keeps screen positions left of or above the primary monitor negative:
            // 0xFFF6 becomes -10.
            win::POINT point{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
            win::ScreenToClient(hwnd, &point);
            ui.WheelTowardsUser = delta < 0 ? kTrue : kFalse;
            ui.WheelX = static_cast<float>(point.x);
            ui.WheelY = static_cast<float>(point.y);
            ui.WheelKeys = keys;
            // Only the latest turn is kept; another message overwrites these fields.
            ui.WheelPending = kTrue;
            return 0;
        }
        default:
            break;
    }
    if (ui.PrevWindowProc) return win::CallWindowProc(ui.PrevWindowProc, hwnd, msg, wParam, lParam);
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

void InstallWindowProc(win::HWND hwnd) {
    auto& ui = UI();
    // PrevWindowProc holds one predecessor, so an earlier hook must come out before it is
    // overwritten.
    RemoveWindowProc();
    ui.PrevWindowProc = win::SetWindowProc(hwnd, UIWindowProc);
}

void RemoveWindowProc() {
    auto& ui = UI();
    if (ui.PrevWindowProc) win::RestoreWindowProc(ui.PrevWindowProc);
    // Cleared so that a second call does nothing.
    ui.PrevWindowProc = {};
}

}  // namespace toolkit
