// The system clipboard, plain text.
#pragma once

#include <string>
#include <string_view>

namespace platform::window {

// The clipboard's text; empty when it holds none.
std::u16string GetClipboardText();
// Replaces the clipboard's content by `text`.
bool SetClipboardText(std::u16string_view text);
bool EmptyClipboard();

}  // namespace platform::window
