// The headless form: nothing is drawn; a file address is read from the disk (a missing file is
// a navigation error with status 404), any other address cannot be reached (-1).
#include "platform/browser/BrowserBase.h"

#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"

#include <filesystem>

namespace platform::browser {
namespace {

class HeadlessBrowser final : public detail::BrowserBase {
public:
    using BrowserBase::BrowserBase;

    void Navigate(const std::u16string& url) override {
        url_ = url;
        const std::string address = text::ToUtf8(url);
        const std::string scheme = "file://";
        if (address.rfind(scheme, 0) == 0) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(address.substr(scheme.size()), ec)) {
                QueueStatus(url);
                QueueComplete(url);
                QueueStatus(u"");
                return;
            }
            QueueError(url, 404);
        } else {
            QueueError(url, -1);
        }
        // The browser completes its own error document, as the real one does.
        QueueComplete(url);
    }
    void Move(int x, int y, int width, int height) override {
        x_ = x;
        y_ = y;
        width_ = width;
        height_ = height;
    }
    void SetVisible(bool visible) override { visible_ = visible; }
    void BringToFront() override {}
    void PlainBody() override {}
    bool Rendered() const override { return false; }
};

}  // namespace

std::unique_ptr<WebBrowser> CreateWebBrowser(platform::window::HWND parent, int x, int y, int width, int height) {
    if (!platform::window::IsWindow(parent)) return nullptr;
    if (auto rendered = detail::CreateRenderedBrowser(parent, x, y, width, height)) return rendered;
    return std::make_unique<HeadlessBrowser>(parent, x, y, width, height);
}

}  // namespace platform::browser
