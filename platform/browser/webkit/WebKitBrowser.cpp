// The rendered form: a WebKitGTK web view in the window's control layer, in a library of its own
// (libplatform_webkit.so) that the browser service loads at the first rendered page, so that a
// program does not load the web engine's hundred libraries before its first frame. The engine's
// headers stay in this file.
#include "platform/browser/BrowserBase.h"

#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/GtkWindowData.h"
#include "platform/window/WindowRegistry.h"

#include <webkit2/webkit2.h>

namespace platform::browser::detail {
namespace {

std::u16string Utf16(const char* s) { return s ? text::FromUtf8(s) : std::u16string(); }

class WebKitBrowser final : public BrowserBase {
public:
    WebKitBrowser(platform::window::HWND parent, GtkWidget* layer, int x, int y, int width, int height)
        : BrowserBase(parent, x, y, width, height), layer_(layer) {
        view_ = webkit_web_view_new();
        g_object_ref_sink(view_);
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        // A small page: drawn by the view itself, no compositing on a GPU the display may not have.
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
        gtk_widget_set_size_request(view_, width, height);
        gtk_fixed_put(GTK_FIXED(layer_), view_, x, y);
        gtk_widget_set_visible(view_, FALSE);
    }
    ~WebKitBrowser() override {
        g_signal_handlers_disconnect_by_data(view_, this);
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_));
        gtk_widget_destroy(view_);
        g_object_unref(view_);
    }

    void Navigate(const std::u16string& url) override {
        url_ = url;
        failed_ = false;
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), text::ToUtf8(url).c_str());
    }
    void Move(int x, int y, int width, int height) override {
        x_ = x;
        y_ = y;
        width_ = width;
        height_ = height;
        gtk_widget_set_size_request(view_, width, height);
        gtk_fixed_move(GTK_FIXED(layer_), view_, x, y);
    }
    void SetVisible(bool visible) override {
        visible_ = visible;
        gtk_widget_set_visible(view_, visible);
    }
    void BringToFront() override {
        // The layer draws its children in the order they were put in: the last on top.
        g_object_ref(view_);
        gtk_container_remove(GTK_CONTAINER(layer_), view_);
        gtk_fixed_put(GTK_FIXED(layer_), view_, x_, y_);
        gtk_widget_set_visible(view_, visible_);
        g_object_unref(view_);
    }
    void PlainBody() override {
        static const char kScript[] =
            "(function(){var b=document.body;if(!b)return;b.style.border='0px';b.style.margin='0px';"
            "b.setAttribute('scroll','no');b.style.overflow='hidden';})();";
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), kScript, -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    }
    bool Rendered() const override { return true; }

private:
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        return TRUE;  // no context menu
    }
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer p) {
        auto* self = static_cast<WebKitBrowser*>(p);
        const std::u16string uri = Utf16(webkit_web_view_get_uri(view));
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->failed_ = false;
            self->QueueStatus(uri);
            break;
        case WEBKIT_LOAD_COMMITTED: {
            // A page the server refused is an error as much as an address nobody answers.
            WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
            WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
            const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
            if (status >= 400) {
                self->failed_ = true;
                self->QueueError(uri, static_cast<int>(status));
            }
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            self->QueueComplete(uri);
            self->QueueStatus(u"");
            break;
        default:
            break;
        }
    }
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer p) {
        auto* self = static_cast<WebKitBrowser*>(p);
        if (!self->failed_) self->QueueError(Utf16(uri), -1);
        self->failed_ = true;
        return TRUE;  // no error page of the engine's own
    }
    static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer p) {
        auto* self = static_cast<WebKitBrowser*>(p);
        self->QueueStatus(webkit_hit_test_result_context_is_link(hit) ? Utf16(webkit_hit_test_result_get_link_uri(hit))
                                                                      : std::u16string());
    }

    GtkWidget* layer_;
    GtkWidget* view_ = nullptr;
    bool failed_ = false;
};

}  // namespace

}  // namespace platform::browser::detail

// The rendered browser's maker, found by name when the library is loaded (RenderedBrowser.cpp).
extern "C" __attribute__((visibility("default"))) platform::browser::WebBrowser* qx_CreateWebKitBrowser(
    platform::window::HWND parent, int x, int y, int width, int height) {
    auto state = platform::window::detail::Find(parent);
    if (!state || state->control || !state->native) return nullptr;
    auto* data = static_cast<platform::window::detail::GtkWindowData*>(state->native);
    if (!data->fixed) return nullptr;
    return new platform::browser::detail::WebKitBrowser(parent, data->fixed, x, y, width, height);
}
