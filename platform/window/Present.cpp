#include "platform/window/Present.h"

#include "platform/window/FirstFrame.h"
#include "platform/window/NativeBackend.h"

namespace platform::window {

bool PresentFrame(HWND hwnd, const FrameView& frame) {
    auto state = detail::Find(hwnd);
    if (!state || !frame.pixels || frame.width <= 0 || frame.height <= 0 ||
        frame.pitch < frame.width * 4)
        return false;
    detail::Native().Present(*state, frame);
    if (!state->control) detail::NoteFirstFrame();
    return true;
}

bool ReadBackFrame(HWND hwnd, Frame* out) {
    auto state = detail::Find(hwnd);
    if (!state || !out) return false;
    return detail::Native().ReadBack(*state, out);
}

bool ReadBackWindow(HWND hwnd, Frame* out) {
    auto state = detail::Find(hwnd);
    if (!state || !out) return false;
    return detail::Native().ReadBackWithControls(*state, out);
}

bool ReadBackScreen(HWND hwnd, Frame* out) {
    auto state = detail::Find(hwnd);
    if (!state || !out) return false;
    return detail::Native().ReadBackScreen(*state, out);
}

}  // namespace platform::window
