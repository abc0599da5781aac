// The window a client hands the engine, made on the headless backend: the default procedure, the
// given client size. 0 when it cannot be made; the caller destroys it.
#pragma once

#include <string>

#include "platform/window/Backend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace qxtest {

inline platform::window::HWND HeadlessClientWindow(int width, int height, std::u16string title = u"client") {
    namespace win = platform::window;
    win::SelectBackend(win::BackendKind::Headless);
    win::CreateParams p;
    p.title = std::move(title);
    p.width = width;
    p.height = height;
    p.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    return win::CreateWindow(p);
}

}  // namespace qxtest
