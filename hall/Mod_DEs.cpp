/*
 * Sits on top of a window's existing procedure and turns launcher messages into calls on
 * Mod_Function. InstallSubWndProc must run first, because it saves the procedure that unhandled
 * messages go on to. Each handler runs under the error trap and answers 0.
 */
#include "hall/Mod_DEs.h"

#include <cstdint>
#include <functional>

#include "hall/Mod_FunctionLoadDown.h"
#include "launcher/LauncherMessages.h"
#include "platform/system/ErrorTrap.h"

namespace Mod_DEs {

platform::window::PreviousProc OldWndProc;

namespace win = platform::window;

// Install once: a second call would save SubWndProc as its own predecessor, and unhandled messages
// would then recurse without end.
void InstallSubWndProc(win::HWND hwnd) { OldWndProc = win::SetWindowProc(hwnd, SubWndProc); }

win::LRESULT SubWndProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    namespace lm = LauncherMessages;
    namespace fn = Mod_Function;
    const int32_t game = static_cast<int32_t>(wParam);
    // Keeps only the low 32 bits, so the two messages that carry a window handle cast lParam
    // itself instead.
    const int32_t value = static_cast<int32_t>(lParam);
    auto handle = [](const std::function<void()>& f) {
        platform::sys::Trap("SubWndProc", "Mod_DEs", f);
        return win::LRESULT{0};
    };
    switch (msg) {
        case lm::LM_LAUNCHER_HWND: return handle([&] { fn::OnLauncherHwnd(game, static_cast<win::HWND>(lParam)); });
        case lm::LM_PACKAGE_SIZE: return handle([&] { fn::OnPackageSize(game, value); });
        case lm::LM_DOWNLOAD_PROGRESS: return handle([&] { fn::OnDownloadProgress(game, value); });
        case lm::LM_UNPACK_PROGRESS: return handle([&] { fn::OnUnpackProgress(game, value); });
        case lm::LM_UPDATE_DONE: return handle([&] { fn::OnUpdateDone(game); });
        case lm::LM_UPDATE_OFFER: return handle([&] { fn::OnUpdateOffer(game, value); });
        case lm::LM_UPDATE_ANSWER: return 0;  // our own answer: not for this window
        case lm::LM_HEARTBEAT: return handle([&] { fn::OnHeartbeat(game, static_cast<win::HWND>(lParam)); });
        case lm::LM_UPDATE_FAILED: return handle([&] { fn::OnUpdateFailed(game, value); });
        default: break;
    }
    // With no saved procedure, the message still gets the system's default handling.
    if (OldWndProc) return win::CallWindowProc(OldWndProc, hwnd, msg, wParam, lParam);
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace Mod_DEs
