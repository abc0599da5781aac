/*
 * Passes clipboard text through to the active backend, choosing one if none was; emptying the
 * clipboard stores an empty string.
 */
#include "platform/window/Clipboard.h"

#include "platform/window/NativeBackend.h"

namespace platform::window {

std::u16string GetClipboardText() {
    return detail::Native().ClipboardText();
}

bool SetClipboardText(std::u16string_view text) {
    detail::Native().SetClipboardText(std::u16string(text));
    return true;
}

bool EmptyClipboard() {
    detail::Native().SetClipboardText(std::u16string());
    return true;
}

}  // namespace platform::window
