/*
 * Passes the box to the display backend with the owner's window state and returns the backend's
 * answer.
 */
#include "platform/window/MessageBox.h"

#include "platform/window/FirstFrame.h"
#include "platform/window/NativeBackend.h"

namespace platform::window {

int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
               unsigned type) {
    auto state = detail::Find(owner);
    // Must precede the box, since the next call returns only once it is answered.
    detail::NoteFirstFrame();
    return detail::Native().MessageBox(state.get(), std::u16string(text), std::u16string(caption),
                                       type);
}

}  // namespace platform::window
