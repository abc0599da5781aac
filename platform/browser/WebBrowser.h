// An embedded web page inside a window: a child of the window at a place and size of its
// client area that navigates to an address, shows, hides and comes to the front of the
// window's controls, and tells of status-text changes, completed documents and navigation
// errors. Its page gets no context menu. Under the GTK display it is a real browser engine
// (WebKitGTK); without a display a headless form reads file addresses itself and tells the
// same events, for tests. Events arrive through the window's message pump, never inside a call.
#pragma once

#include "platform/window/Types.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::browser {

struct BrowserEvents {
    std::function<void(const std::u16string& text)> StatusTextChange;
    std::function<void(const std::u16string& url)> DocumentComplete;
    // `status`: an HTTP status, or -1 when the address could not be reached at all.
    std::function<void(const std::u16string& url, int status)> NavigateError;
};

class WebBrowser {
public:
    virtual ~WebBrowser() = default;

    virtual void SetEvents(BrowserEvents events) = 0;
    virtual void Navigate(const std::u16string& url) = 0;
    virtual std::u16string LocationURL() const = 0;
    // Place and size in the parent's client area.
    virtual void Move(int x, int y, int width, int height) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    // Above the window's other controls.
    virtual void BringToFront() = 0;
    // The page's body without border, margin and scroll bars; a failure is ignored.
    virtual void PlainBody() = 0;
    // Whether the real engine shows it (false: the headless form).
    virtual bool Rendered() const = 0;
    // Documents completed so far (tests wait on it).
    virtual int CompletedCount() const = 0;
};

// A browser in window `parent` at (x, y), hidden. Null when the window does not exist.
std::unique_ptr<WebBrowser> CreateWebBrowser(platform::window::HWND parent, int x, int y, int width, int height);

}  // namespace platform::browser
