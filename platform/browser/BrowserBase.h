// Inside the browser service: what both forms share. Events are queued and the parent window
// is posted a private message; a subclass of the parent's procedure hands the queued events
// to the owner when the pump delivers it.
#pragma once

#include "platform/browser/WebBrowser.h"
#include "platform/window/WindowProc.h"

#include <deque>

namespace platform::browser::detail {

// The private message (wParam: the browser's number).
constexpr platform::window::UINT WM_QX_BROWSER = 0xBF10;

class BrowserBase : public WebBrowser {
public:
    BrowserBase(platform::window::HWND parent, int x, int y, int width, int height);
    ~BrowserBase() override;

    void SetEvents(BrowserEvents events) override { events_ = std::move(events); }
    std::u16string LocationURL() const override { return url_; }
    bool Visible() const override { return visible_; }
    int CompletedCount() const override { return completed_; }

protected:
    void QueueStatus(const std::u16string& text);
    void QueueComplete(const std::u16string& url);
    void QueueError(const std::u16string& url, int status);

    platform::window::HWND parent_;
    int x_, y_, width_, height_;
    std::u16string url_;
    bool visible_ = false;

private:
    void Queue(std::function<void()> event);
    void Deliver();

    BrowserEvents events_;
    std::deque<std::function<void()>> pending_;
    platform::window::PreviousProc previous_;
    uintptr_t number_;
    int completed_ = 0;
};

// The real engine's form; null when the display cannot take it.
std::unique_ptr<WebBrowser> CreateRenderedBrowser(platform::window::HWND parent, int x, int y, int width, int height);

}  // namespace platform::browser::detail
