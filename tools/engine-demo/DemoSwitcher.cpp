/*
 * Switches the demo between the whole screen and single windows, through buttons and function keys
 * that both end in Show. Show builds a window on its first choice, keeps it for later ones and
 * loads another image pack when the choice needs it. OnMessage records the pointer for the buttons
 * and passes input on to the front window; Frame draws that window, then draws and polls the
 * buttons. A null front_ stands for the whole screen and goes with the name "all", so the two are
 * set together.
 */
#include "tools/engine-demo/DemoSwitcher.h"

#include <cstddef>
#include <iterator>

#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/engine-demo/DemoPointer.h"
#include "tools/engine-demo/DemoSkin.h"
#include "tools/engine-demo/SessionChannel.h"

namespace win = platform::window;
using namespace toolkit;

namespace {

// The buttons: a window's name, its caption; the first shows the whole screen.
struct SwitchChoice {
    const char* name;
    const char16_t* caption;
};
// The order sets both the place in the row and the key: the first entry is leftmost and F1, the
// fifth is rightmost and F5.
constexpr SwitchChoice kSwitchChoices[] = {
    {"all", u"全部"}, {"chat", u"聊天"}, {"items", u"物品"}, {"lists", u"列表"}, {"notice", u"公告"},
};
constexpr int kSwitchRight = 1016, kSwitchTop = 8, kSwitchWidth = 64, kSwitchHeight = 26, kSwitchGap = 6;

// The image pack a window draws from (the toolkit keeps one at a time).
std::string SwitchImagePack(const std::string& name) {
    return name == "lists" ? "/UI/minigame.act" : "/data/UI/images.act";
}

}  // namespace

struct DemoSwitcher::Impl : DemoPointer {
    platform::gfx::IDevice* device = nullptr;
    win::HWND hwnd = 0;
    std::string installDir;
    // Borrowed, not owned: Stop neither stops nor deletes it, so it has to stay alive as long as
    // the switcher uses it.
    DemoWindow* chat = nullptr;
    UI_clsInit init;  // the frame calls only: the panel's toolkit is shared
    UI_clsButton buttons[std::size(kSwitchChoices)];
    // Holds only windows whose Start succeeded, by name; the chat window is never put here.
    std::map<std::string, std::unique_ptr<DemoWindow>> built;
    std::string frontName = "all";
    // Taken as already loaded when the switcher is built, so no pack is read until a window needs
    // a different one.
    std::string pack = SwitchImagePack("all");
};

DemoSwitcher::DemoSwitcher(platform::gfx::IDevice* device, win::HWND hwnd, std::string installDir, DemoWindow* chat)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.device = device;
    m.hwnd = hwnd;
    m.installDir = std::move(installDir);
    m.chat = chat;
    const int count = static_cast<int>(std::size(kSwitchChoices));
    for (int i = 0; i < count; ++i) {
        UI_clsButton& b = m.buttons[i];
        b.CreateFromSkin(kDemoSkin, u"Button");
        b.SetVisible(kTrue);
        b.Setwidth(kSwitchWidth);
        b.Setheight(kSwitchHeight);
        // Counts back from the right edge so that the last button ends exactly there: with five
        // buttons the first starts at 1016 - 5 * 70 + 6 = 672 and the last at 952, ending at 1016.
        b.SetLeft(static_cast<float>(kSwitchRight - (count - i) * (kSwitchWidth + kSwitchGap) + kSwitchGap));
        b.SetTop(kSwitchTop);
        b.SetfontSize(12);
        b.Setcaption(kSwitchChoices[i].caption);
    }
}

DemoSwitcher::~DemoSwitcher() { Stop(); }

void DemoSwitcher::Stop() {
    if (!impl_) return;
    // Cleared first, since it may point at one of the windows destroyed below.
    front_ = nullptr;
    for (auto& [name, window] : impl_->built) window->Stop();
    impl_.reset();
}

// On false, front_ and frontName stay as they were, so the earlier window remains in front.
bool DemoSwitcher::Show(const std::string& name) {
    if (!impl_) return false;
    Impl& m = *impl_;
    DemoWindow* next = nullptr;
    if (name == "chat") {
        next = m.chat;
    } else if (!name.empty() && name != "all") {
        auto found = m.built.find(name);
        if (found == m.built.end()) {
            std::unique_ptr<DemoWindow> window = MakeDemoWindow(name);
            if (!window) return false;
            // Its own pack first: a window may read its pictures while it is built.
            const std::string pack = SwitchImagePack(name);
            if (pack != m.pack) {
                m.init.LoadResFromAct(m.installDir + pack);
                m.pack = pack;
            }
            // Until Start succeeds the window belongs to the local pointer, so a failed one is
            // destroyed on return and the next choice tries afresh.
            if (!window->Start(m.device, m.hwnd, m.installDir, true)) return false;
            found = m.built.emplace(name, std::move(window)).first;
        }
        next = found->second.get();
    }
    if (name != "all" && !name.empty() && !next) return false;
    // Needed for windows built earlier and for the way back to the whole screen: going from
    // "lists" to "chat" loads images.act again. A window built just above finds its pack already
    // current.
    const std::string pack = SwitchImagePack(next ? name : "all");
    if (pack != m.pack) {
        m.init.LoadResFromAct(m.installDir + pack);
        m.pack = pack;
    }
    front_ = next;
    m.frontName = next ? name : "all";
    return true;
}

bool DemoSwitcher::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!impl_) return false;
    Impl& m = *impl_;
    // The result is ignored on purpose: the buttons need the pointer, and the front window still
    // has to get the same message.
    TrackClicks(m, msg, lParam);
    const auto key = static_cast<size_t>(wParam);
    // The range check also keeps the table index valid. The key counts as taken even when Show
    // fails.
    if (msg == win::WM_KEYDOWN && key >= win::VK_F1 && key < win::VK_F1 + std::size(kSwitchChoices)) {
        Show(kSwitchChoices[key - win::VK_F1].name);
        return true;
    }
    if (!front_) return false;
    front_->OnMessage(msg, wParam, lParam);
    return true;
}

void DemoSwitcher::Frame(long frame) {
    if (!impl_ || !UI().Device) return;
    Impl& m = *impl_;
    // Drawn first so that the buttons lie on top, and finished before a click below can change the
    // front window.
    if (front_) front_->Frame(frame);
    m.init.BeginRender();
    // Once a click has changed the front window, this copy no longer matches and later buttons
    // cannot switch again in the same pass. They are still drawn and polled, because MouseIn comes
    // before the comparison.
    const std::string was = m.frontName;
    for (size_t i = 0; i < std::size(kSwitchChoices); ++i) {
        m.buttons[i].Render();
        if (m.buttons[i].MouseIn(m.x, m.y, m.click, m.down, m.dclick) == kHitClick && was == m.frontName)
            Show(kSwitchChoices[i].name);
    }
    m.init.EndRender();
    // Clicks last for one pass; `down` is kept until the release message.
    m.click = m.dclick = kFalse;
}

std::string DemoSwitcher::State() const {
    if (!impl_) return {};
    const Impl& m = *impl_;
    std::string state = SessionField("front", m.frontName);
    for (size_t i = 0; i < std::size(kSwitchChoices); ++i) {
        const UI_clsButton& b = m.buttons[i];
        state += "\t" + SessionField(std::string("pick.") + kSwitchChoices[i].name,
                                              std::to_string(static_cast<int>(b.Left() + b.width() / 2)) + "," +
                                                  std::to_string(static_cast<int>(b.Top() + b.height() / 2)));
    }
    // With no window in front the chat window is still on screen beside the panel, so its fields
    // are reported instead.
    const DemoWindow* shown = front_ ? front_ : m.chat;
    const std::string fields = shown ? shown->State() : std::string();
    if (!fields.empty()) state += "\t" + fields;
    return state;
}
