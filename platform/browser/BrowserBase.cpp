/*
 * Defers browser events so that the owner's callbacks run from the parent's window procedure, not
 * inside the call that raised them. Each event is queued as a closure and announced by a posted
 * message; the first message to arrive drains the whole queue, and later ones may find it empty.
 */
#include "platform/browser/BrowserBase.h"

#include "platform/window/MessageQueue.h"

namespace platform::browser::detail {

namespace win = platform::window;

BrowserBase::BrowserBase(win::HWND parent, int x, int y, int width, int height)
    : parent_(parent), x_(x), y_(y), width_(width), height_(height) {
    static uintptr_t next = 1;
    number_ = next++;
    previous_ = win::SetWindowProc(parent, [this](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
        // Several browsers can subclass one parent, so a message bearing another number is passed
        // down the chain.
        if (msg == WM_QX_BROWSER && static_cast<uintptr_t>(w) == number_) {
            Deliver();
            return win::LRESULT{0};
        }
        return previous_(h, msg, w, l);
    });
}

BrowserBase::~BrowserBase() {
    if (previous_) win::RestoreWindowProc(previous_);
}

void BrowserBase::Queue(std::function<void()> event) {
    pending_.push_back(std::move(event));
    win::PostMessage(parent_, WM_QX_BROWSER, static_cast<win::WPARAM>(number_), 0);
}

void BrowserBase::Deliver() {
    while (!pending_.empty()) {
        // Removed before it runs, so a handler that pumps messages and re-enters Deliver cannot
        // run it twice.
        auto event = std::move(pending_.front());
        pending_.pop_front();
        event();
    }
}

void BrowserBase::QueueStatus(const std::u16string& text) {
    Queue([this, text] {
        if (events_.StatusTextChange) events_.StatusTextChange(text);
    });
}

void BrowserBase::QueueComplete(const std::u16string& url) {
    Queue([this, url] {
        // Counted first, so the handler already sees this document included.
        ++completed_;
        if (events_.DocumentComplete) events_.DocumentComplete(url);
    });
}

void BrowserBase::QueueError(const std::u16string& url, int status) {
    Queue([this, url, status] {
        if (events_.NavigateError) events_.NavigateError(url, status);
    });
}

}  // namespace platform::browser::detail
