/*
 * Runs each message through a window's chain of procedures, newest first, and ends in the default
 * handling. SendMessage enters with the highest possible bound, while a PreviousProc carries the
 * id of its own subclass, so one lookup serves both the entry and every step down. The registry
 * lock is held only to pick or edit chain entries, so the procedures themselves run unlocked and
 * may send messages or change the chain.
 */
#include "platform/window/WindowProc.h"

#include "platform/window/ControlsDetail.h"
#include "platform/window/Cursor.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/NativeBackend.h"
#include "platform/window/RemoteWindows.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegistry.h"

namespace platform::window {
namespace {

// The procedure with the highest id below `below` (UINT64_MAX: the top), or null.
std::shared_ptr<const WndProcFn> ProcBelow(HWND hwnd, uint64_t below) {
    // Find takes the registry mutex itself and that mutex is not recursive, so the lookup has to
    // finish before the lock below.
    auto state = detail::Find(hwnd);
    if (!state) return nullptr;
    std::lock_guard lock(detail::RegistryMutex());
    // Ids rise towards the back, so the first smaller one met from the top is the nearest below.
    // With ids 1, 2, 3 and a bound of 3 this picks 2, or 1 once 2 has been removed.
    for (auto it = state->chain.rbegin(); it != state->chain.rend(); ++it)
        if (it->id < below) return it->fn;
    return nullptr;
}

LRESULT CallFrom(HWND hwnd, uint64_t below, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Holding the shared pointer keeps the function alive during the call, even if it takes its
    // own entry out of the chain.
    auto fn = ProcBelow(hwnd, below);
    if (!fn) return DefWindowProc(hwnd, msg, wParam, lParam);
    return (*fn)(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT PreviousProc::operator()(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return CallFrom(hwnd, id_, msg, wParam, lParam);
}

PreviousProc SetWindowProc(HWND hwnd, WndProcFn proc) {
    auto state = detail::Find(hwnd);
    if (!state || !proc) return {};
    std::lock_guard lock(detail::RegistryMutex());
    const uint64_t id = state->nextProcId++;
    state->chain.push_back({id, std::make_shared<const WndProcFn>(std::move(proc))});
    return PreviousProc(hwnd, id);
}

bool RestoreWindowProc(const PreviousProc& previous) {
    auto state = detail::Find(previous.hwnd_);
    if (!state) return false;
    std::lock_guard lock(detail::RegistryMutex());
    for (auto it = state->chain.begin(); it != state->chain.end(); ++it) {
        if (it->id == previous.id_) {
            // The other entries keep their ids, so a PreviousProc held by a procedure above simply
            // finds the next lower one.
            state->chain.erase(it);
            return true;
        }
    }
    return false;
}

LRESULT CallWindowProc(const PreviousProc& previous, HWND hwnd, UINT msg, WPARAM wParam,
                       LPARAM lParam) {
    return previous(hwnd, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!detail::Find(hwnd)) {
        // Only foreign handles are posted; a local handle without a window is dropped.
        if (!IsLocalHandle(hwnd)) PostMessage(hwnd, msg, wParam, lParam);
        return 0;
    }
    return CallFrom(hwnd, UINT64_MAX, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto state = detail::Find(hwnd);
    if (!state) return 0;
    if (state->control) return detail::DefControlProc(*state, msg, wParam, lParam);
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are ignored: 0xF063 is matched as 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        // Sent through the whole chain instead of destroying here, so a subclass can still handle
        // or refuse the close.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held.
        if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) detail::Native().BeginMoveDrag(*state);
        return 0;
    case WM_SETCURSOR:
        if (wParam != hwnd) return 0;  // asked on behalf of a control: the control decides
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursor(IDC_ARROW));
            return 1;
        }
        return 0;
    case WM_IME_COMPOSITION:
        if (lParam & GCS_RESULTSTR) {
            // A character outside the BMP arrives as two messages, one for each surrogate.
            for (char16_t unit : state->ime.result) PostMessage(hwnd, WM_CHAR, unit, 1);
        }
        return 0;
    case WM_QX_FOREGROUND:
        if (state->minimized) ShowWindow(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
        return 0;
    case WM_GETMINMAXINFO:
    default:
        return 0;
    }
}

}  // namespace platform::window
