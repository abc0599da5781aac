// The rendered form's maker: under the GTK display, the WebKitGTK library of the browser service
// (libplatform_webkit.so, beside the program) is loaded at the first page asked for, not with
// the program; without it (or without a display) the headless form serves.
#include "platform/browser/BrowserBase.h"

#include "platform/system/Library.h"
#include "platform/window/Backend.h"

namespace platform::browser::detail {
namespace {

using MakeRendered = WebBrowser* (*)(platform::window::HWND, int, int, int, int);

MakeRendered RenderedMaker() {
    static const MakeRendered maker = [] {
        void* library = platform::sys::OpenLibrary("libplatform_webkit.so");
        return library ? reinterpret_cast<MakeRendered>(platform::sys::LibraryFunction(library, "qx_CreateWebKitBrowser"))
                       : nullptr;
    }();
    return maker;
}

}  // namespace

std::unique_ptr<WebBrowser> CreateRenderedBrowser(platform::window::HWND parent, int x, int y, int width, int height) {
    if (platform::window::ActiveBackend() != platform::window::BackendKind::Gtk) return nullptr;
    const MakeRendered make = RenderedMaker();
    return std::unique_ptr<WebBrowser>(make ? make(parent, x, y, width, height) : nullptr);
}

}  // namespace platform::browser::detail
