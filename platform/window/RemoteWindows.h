// The link between the window service and the service that reaches windows of other
// processes (platform/ipc). That service installs these hooks when it is loaded; without
// it, windows of other processes simply cannot be reached.
#pragma once

#include "platform/window/Types.h"

#include <string_view>
#include <vector>

namespace platform::window {

struct RemoteWindowHooks {
    // A window of this process was made / is being destroyed / has a new caption.
    void (*opened)(HWND hwnd, std::u16string_view title) = nullptr;
    void (*closed)(HWND hwnd) = nullptr;
    void (*retitled)(HWND hwnd, std::u16string_view title) = nullptr;
    // Posts to a window of another process; false when it cannot be reached.
    bool (*post)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = nullptr;
    // Whether a window of another process lives.
    bool (*alive)(HWND hwnd) = nullptr;
    // A window of another process with this caption, 0 when none.
    HWND (*find)(std::u16string_view title) = nullptr;
    // Takes in what other processes posted (through PostMessage to the local window).
    void (*receive)() = nullptr;
    // Descriptors to wait on for posts from other processes.
    std::vector<int> (*descriptors)() = nullptr;
};

void SetRemoteWindowHooks(const RemoteWindowHooks& hooks);

// Whether the handle was made by this process.
bool IsLocalHandle(HWND hwnd);

}  // namespace platform::window
