/*
 * Hands rendered frames to the native backend and reads back what a window shows. PresentFrame
 * also completes a show that ShowWindow left waiting for the first picture, and stamps the clock
 * whenever the backend reports a changed picture.
 */
#include "platform/window/Present.h"

#include <atomic>
#include <utility>

#include "platform/system/Clock.h"
#include "platform/window/FirstFrame.h"
#include "platform/window/NativeBackend.h"

namespace platform::window {

namespace {

std::atomic<uint32_t>& PictureChange() {
    static std::atomic<uint32_t> when{platform::sys::timeGetTime()};
    return when;
}

}  // namespace

uint32_t LastPictureChangeTime() { return PictureChange().load(); }

bool PresentFrame(HWND hwnd, const FrameView& frame) {
    auto state = detail::Find(hwnd);
    if (!state || !frame.pixels || frame.width <= 0 || frame.height <= 0 ||
        frame.pitch < frame.width * 4)
        return false;
    // Present returns false when the picture stayed the same, which leaves the change time alone
    // but still counts as a successful call.
    if (detail::Native().Present(*state, frame)) PictureChange().store(platform::sys::timeGetTime());
    if (state->control) return true;
    state->presented = true;
    // The flag is cleared as it is read, so a delayed show is applied once.
    if (std::exchange(state->showAwaitsFrame, false)) detail::Native().ApplyShow(*state, state->showActivates);
    detail::NoteFirstFrame();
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
