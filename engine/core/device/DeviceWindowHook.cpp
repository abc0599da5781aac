/*
 * Sits in front of the window's own procedure, handles a few messages and passes the rest on. The
 * cursor position arrives by two paths: from mouse moves in windowed mode, and by asking the
 * system during WM_SETCURSOR otherwise. Both scale to device pixels, so the device size has to be
 * set before positions mean anything.
 */
#include "engine/core/device/DeviceWindowHook.h"

#include "engine/core/cursor/GameCursorLink.h"
#include "platform/gfx/Device.h"
#include "platform/window/Cursor.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace quillon {

namespace win = platform::window;

bool DeviceWindowHook::Install(win::HWND window, bool windowed) {
    windowed_ = windowed;
    // A second call only updates the windowed flag; hooking again would put this procedure on the
    // chain twice. The callback holds `this`, which is why the destructor calls Remove.
    if (previous_) return true;
    previous_ = win::SetWindowProc(window, [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        return Handle(h, m, w, l);
    });
    return static_cast<bool>(previous_);
}

void DeviceWindowHook::Remove() {
    if (!previous_) return;
    win::RestoreWindowProc(previous_);
    // Emptying the handle makes a repeated Remove harmless and sends PassOn to the default
    // procedure.
    previous_ = win::PreviousProc();
}

int32_t DeviceWindowHook::ScaleToDevice(int32_t coordinate, float deviceSize, int32_t areaSize) {
    if (areaSize <= 0) return coordinate;
    // With a device 1024 wide on an area of 800, coordinate 101 gives 1.28 * 101 = 129.28, so 129.
    return static_cast<int32_t>(deviceSize / static_cast<float>(areaSize) * static_cast<float>(coordinate));
}

win::LRESULT DeviceWindowHook::PassOn(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (previous_) return win::CallWindowProc(previous_, hwnd, msg, wParam, lParam);
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

win::LRESULT DeviceWindowHook::Handle(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_SETCURSOR:
            return OnSetCursor(hwnd, msg, wParam, lParam);
        case win::WM_SYSKEYUP:
            // Returning 0 here ends the message, so nothing further down the chain sees the
            // release of Alt.
            if (wParam == win::VK_MENU) return 0;
            if (wParam == win::VK_F10) wParam = kF10Code;
            return PassOn(hwnd, msg, wParam, lParam);
        case win::WM_MOUSEMOVE:
            if (windowed_) OnMouseMove(hwnd, lParam);
            return PassOn(hwnd, msg, wParam, lParam);
        case win::WM_MOUSELEAVE:
            if (cursor_) cursor_->PointerLeft();
            return PassOn(hwnd, msg, wParam, lParam);
        default:
            return PassOn(hwnd, msg, wParam, lParam);
    }
}

win::LRESULT DeviceWindowHook::OnSetCursor(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Without a game cursor the window keeps its own cursor handling.
    if (!cursor_) return PassOn(hwnd, msg, wParam, lParam);
    if (!windowed_) {
        win::POINT p;
        win::RECT r;
        if (win::GetCursorPos(&p) && win::GetWindowRect(hwnd, &r)) {
            const int32_t x = ScaleToDevice(p.x, deviceWidth_, r.right - r.left);
            const int32_t y = ScaleToDevice(p.y, deviceHeight_, r.bottom - r.top);
            int32_t cx = 0, cy = 0;
            cursor_->GetPosition(cx, cy);
            // MoveTo is called only for a changed position, as this message can come repeatedly
            // while the pointer rests.
            if (x != cx || y != cy) cursor_->MoveTo(x, y);
        }
    }
    if (cursor_->IsShown()) {
        if (cursor_->DrawsOwnCursor()) win::SetCursor(0);
        if (cursor_->UsesDeviceCursor() && device_) device_->ShowCursor(true);
    }
    // Answered without PassOn, so no procedure further down gets to choose another cursor.
    return 0;
}

void DeviceWindowHook::OnMouseMove(win::HWND hwnd, win::LPARAM lParam) {
    if (!cursor_) return;
    win::RECT client;
    if (!win::GetClientRect(hwnd, &client)) return;
    // Client coordinates travel as signed 16-bit halves.
    const int32_t mx = static_cast<int16_t>(lParam & 0xFFFF);
    // The cast to int16_t restores the sign: a half of 0xFFFB is -5, not 65531, as happens when
    // the pointer is dragged past the left or top edge.
    const int32_t my = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    cursor_->MoveTo(ScaleToDevice(mx, deviceWidth_, client.right - client.left),
                    ScaleToDevice(my, deviceHeight_, client.bottom - client.top));
}

}  // namespace quillon
