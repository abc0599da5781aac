/*
 * Shows the toolkit's controls on one draggable form, with a chat list, an items window and a
 * notice window beside it. Start brings the toolkit up, builds the controls and registers the
 * panel as the active one; Frame does nothing until then. Messages leave the pointer state in
 * Impl, and each Frame draws and polls the controls with it, then clears the clicks. A scripted
 * run sends itself mouse messages and steps a test clock. The controls are not children of the
 * form: they stand at window coordinates of their own and are moved by hand when the form is
 * dragged.
 */
#include "tools/engine-demo/ToolkitDemoPanel.h"
#include "tools/engine-demo/NoticeDemoWindow.h"

#include <FreeImage.h>

#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsLouver.h"
#include "toolkit/controls/UI_clsProgressBar.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/engine-demo/DemoPointer.h"
#include "tools/engine-demo/DemoSkin.h"
#include "tools/engine-demo/ItemsDemoWindow.h"

namespace win = platform::window;
using namespace toolkit;

namespace {

// Build and the script both reckon from these, so moving the panel here carries its controls and
// the scripted pointer along.
constexpr int kLeft = 40, kTop = 172, kPanelWidth = 460, kPanelHeight = 400;
const std::u16string kSkin(kDemoSkin);
// The chat window beside the panel: a message list that takes a sample notice every 60 frames.
constexpr int kChatLeft = 560, kChatTop = 172, kChatWidth = 300, kChatHeight = 200;
constexpr long kNoticeEvery = 60;

// Character 30 opens the link, 28 parts the spec from the shown text and 31 closes it. The spec's
// own fields are parted by 28 as well, so the shown text is simply the last field: 30, 0, 28,
// rules, 28, go, 28, [赛事规则], 31.
std::u16string ChatLink(std::u16string spec, std::u16string_view shown) {
    return std::u16string(1, char16_t(30)) + spec + std::u16string(1, char16_t(28)) + std::u16string(shown) +
           std::u16string(1, char16_t(31));
}

struct SampleNotice {
    std::u16string text;
    uint32_t colour;
};

std::vector<SampleNotice> SampleNotices() {
    const std::u16string s(1, char16_t(28));
    return {
        {u"系统：欢迎来到 Quillon 牌桌！/星", 0xFFFFE070u},
        {u"小明：今晚一起打牌吗 /1 /12", 0xFFFFFFFFu},
        {u"获得 " + ChatLink(u"1" + s + u"1001" + s + u"2" + s + u"3" + s + u"16" + s + u"6" + s + u"7" + s + u"8",
                              u"[紫色宝石]") + u" 一颗",
         0xFFFFFFFFu},
        {u"公告：锦标赛八点开始，详见 " + ChatLink(u"0" + s + u"rules" + s + u"go", u"[赛事规则]"), 0xFF80FF80u},
        {u"小红：好呀/星", 0xFFFFFFFFu},
    };
}

// The scripted pointer: (frame, x, y, button change: +1 down, -1 up, 0 none).
struct ScriptStep {
    // Steps after frame 6 add 20 and 12 because the drag has moved everything by then. Frame 10
    // aims at 498, 556: the scroll bar, built at 470, 268 and 286 high, then starts at 490, 280
    // and ends at 566, so the point is 10 above its lower end. A change to the drag or to the
    // layout in Build needs the same change in the script.
    long frame;
    int x, y, button;
};
// The window is dragged by its title 20 right and 12 down first; then the scroll bar's down
// button is held for 24 frames, the OK button clicked, and the pointer rests on it.
constexpr ScriptStep kScript[] = {
    {0, 700, 640, 0},
    {2, kLeft + 110, kTop + 12, 0},
    {3, kLeft + 110, kTop + 12, 1},
    {4, kLeft + 120, kTop + 18, 0},
    {5, kLeft + 130, kTop + 24, 0},
    {6, kLeft + 130, kTop + 24, -1},
    {10, kLeft + 20 + kPanelWidth - 22, kTop + 12 + 96 + 284 - 8, 0},
    {12, kLeft + 20 + kPanelWidth - 22, kTop + 12 + 96 + 284 - 8, 1},
    {36, kLeft + 20 + kPanelWidth - 22, kTop + 12 + 96 + 284 - 8, -1},
    {40, kLeft + 20 + 240, kTop + 12 + 271, 0},
    {44, kLeft + 20 + 240, kTop + 12 + 271, 1},
    {46, kLeft + 20 + 240, kTop + 12 + 271, -1},
    {50, kLeft + 20 + 246, kTop + 12 + 274, 0},
};

}  // namespace

// The pointer state (x, y, click, down, dclick) comes from the base. Members are destroyed in
// reverse order, so init, declared ahead of the controls, outlives them.
struct ToolkitDemoPanel::Impl : DemoPointer {
    UI_clsInit init;
    std::unique_ptr<platform::sys::TestClock> clock;
    bool scripted = false;
    win::HWND hwnd = 0;
    int clicks = 0;
    // The button state of the previous pass, which shows when a press begins, and whether the
    // current press began on a control.
    bool wasDown = false, pressOnControl = false;

    UI_clsForm form;
    UI_clsLabel title, caption, count;
    UI_clsLouver marquee, toast;
    UI_clsAnimation star;
    UI_clsProgressBar progress;
    UI_clsScrollBar scroll;
    UI_clsButton start, settings;
    UI_clsTextBox chat;
    std::vector<SampleNotice> notices = SampleNotices();
    size_t nextNotice = 0;
    ItemsDemoWindow items;
    NoticeDemoWindow notice;

    void BuildChat(const std::string& installDir);
    void Build(const std::string& installDir);
    void Pass();
    bool OverControl() const;
    void MoveControls(float dx, float dy);
};

// Handed out by reference, so that Start and Stop can set it; Frame reads it to tell whether this
// panel has been started.
ToolkitDemoPanel*& ActiveToolkitDemoPanel() {
    static ToolkitDemoPanel* panel = nullptr;
    return panel;
}

ToolkitDemoPanel::ToolkitDemoPanel() : impl_(std::make_unique<Impl>()) {}

ToolkitDemoPanel::~ToolkitDemoPanel() { Stop(); }

// The destructor calls this too, so it has to bear a second call. The active pointer is cleared
// only when it names this panel, which leaves another panel's registration alone.
void ToolkitDemoPanel::Stop() {
    if (ActiveToolkitDemoPanel() == this) ActiveToolkitDemoPanel() = nullptr;
    if (!impl_) return;
    ReleaseDemoState(impl_, impl_->init, true);
}

bool ToolkitDemoPanel::Start(platform::gfx::IDevice* device, win::HWND hwnd, const std::string& installDir,
                             bool scripted) {
    Impl& m = *impl_;
    m.scripted = scripted;
    m.hwnd = hwnd;
    if (scripted) m.clock = std::make_unique<platform::sys::TestClock>(100000);
    // On failure nothing has been built and the panel is not registered, so Frame stays idle.
    if (!StartDemoToolkit(m.init, device, hwnd, installDir, "toolkit window")) return false;
    m.Build(installDir);
    m.BuildChat(installDir);
    m.items.Build(kChatLeft, kChatTop + kChatHeight + 16);
    // Comes after BuildChat, which loads the image pack that StartOn expects to find loaded.
    m.notice.StartOn(m.init, installDir, kSkin);
    // Registered last, so Frame never draws a half-built panel.
    ActiveToolkitDemoPanel() = this;
    return true;
}

// The insets are placed relative to the form, the controls relative to the window: the marquee at
// kLeft + 24, kTop + 51 lies 6 right and 7 down inside the inset at 18, 44. Whatever is built on
// the form here must also be listed in MoveControls.
void ToolkitDemoPanel::Impl::Build(const std::string& installDir) {
    form.CreateFromSkin(kSkin, u"Window", kPanelWidth, kPanelHeight);
    form.RenderToForm(kSkin, u"Inset", 18, 44, kPanelWidth - 36, 40, kTrue);
    form.RenderToForm(kSkin, u"Inset", 18, 96, 130, 130, kTrue);
    form.RenderToForm(kSkin, u"Inset", 18, 240, kPanelWidth - 60, 142, kTrue);
    form.SetLeft(kLeft);
    form.SetTop(kTop);
    form.Setcanmove(kTrue);

    auto label = [](UI_clsLabel& l, float left, float top, float width, int16_t size, int16_t style, uint32_t colour,
                    std::u16string_view text) {
        l.Create();
        l.SetLeft(left);
        l.SetTop(top);
        l.Setwidth(width);
        l.SetfontSize(size);
        l.SetStyle(style);
        l.Setcolor(colour);
        l.SetIsRimFont(kTrue);
        l.Setcaption(text);
    };
    label(title, kLeft, kTop + 7, kPanelWidth, 16, 8, 0xFFFFE8A0u, u"Quillon 控件一览");
    label(caption, kLeft + 170, kTop + 100, 230, 12, 0, 0xFFD8E0F0u,
          u"拖动右侧滚动条调整进度<n><c:255,255,220,120>确定</c> 按钮会弹出提示");
    label(count, kLeft + 34, kTop + 352, 200, 12, 0, 0xFFB8C8E0u, u"点击次数：0");

    marquee.Create(kLeft + 24, kTop + 51, kPanelWidth - 48, 26, kFalse);
    marquee.SetfontSize(14);
    marquee.Setfontcolor(0xFFFFE070u);
    marquee.SetIsRimFont(kTrue);
    marquee.Srcoll(2);
    marquee.SetIsLoop(kTrue);
    marquee.OpenLouver(u"欢迎来到 Quillon 牌桌！今晚八点锦标赛开始，报名从速。 Welcome to the Quillon card hall!");

    // Gets no text here; Pass opens it at each click of the OK button.
    toast.Create(kLeft + 40, kTop + 302, 340, 30, kTrue);
    toast.SetfontSize(16);
    toast.Setfontcolor(0xFFFFF0B0u);
    toast.SetIsRimFont(kTrue);
    toast.Fade(200, 600, 2000);

    // The sheet of 768 by 48 holds sixteen cells of 48. Scaled by 1.5 a cell is 72 wide, so from
    // 47, 125 its middle is 83, 161, the middle of the inset of 130 at 18, 96.
    star.CreateSprite(installDir + "/UI/star.png", kLeft + 47, kTop + 125, 48, 48, 768, 48, 16, 70, 0, 0, 0);
    star.SetScX(1.5f);
    star.SetScY(1.5f);
    star.SetIsLoop(kTrue);
    star.StartAnimation(0);

    progress.Create();
    progress.CreateFromSkin(kSkin, u"ProgressFill");
    // A skin without this element just leaves the bar without a background picture.
    if (const SkinElement* back = FindSkinElement(kSkin, SkinSection::ProgressBars, u"ProgressBack"))
        progress.LoadBackGroundPictureEx(back->textures[0], back->widths[0], back->heights[0], 0, 0, 0);
    progress.SetBorder(kTrue);
    progress.SetLeft(kLeft + 172);
    progress.SetTop(kTop + 160);
    progress.SetTextType(1);
    progress.SetTextSize(12);
    // Range and value match those of the scroll bar below, because Pass copies the scroll value
    // over unscaled. With another maximum the two would show different fractions.
    progress.SetMax(20);
    progress.SetValue(4);

    scroll.CreateFromSkin(kSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 0);
    scroll.SetLeft(kLeft + kPanelWidth - 30);
    scroll.SetTop(kTop + 96);
    // From 96 down, 286 reaches 382, level with the bottom of the lowest inset (240 + 142).
    scroll.Setheight(286);
    scroll.SetMax(20);
    scroll.SetValue(4);
    scroll.SetMouseWheel(kTrue);

    start.CreateFromSkin(kSkin, u"Button");
    start.SetVisible(kTrue);
    start.SetLeft(kLeft + 190);
    start.SetTop(kTop + 256);
    start.Setcaption(u"确定 OK");
    settings.CreateFromSkin(kSkin, u"Button");
    settings.SetVisible(kTrue);
    settings.SetLeft(kLeft + 300);
    settings.SetTop(kTop + 256);
    settings.Setcaption(u"设置");
    // Although disabled, it still counts in OverControl, so a press on it does not drag the
    // window.
    settings.SetEnabled(kFalse);
}

void ToolkitDemoPanel::Impl::BuildChat(const std::string& installDir) {
    // Faces from the face keyword file (pictures from the image pack) and an animated star.
    init.LoadResFromAct(installDir + "/data/UI/images.act");
    init.LoadKeyWordRes(installDir + "/data/UI/faces.xml", 1);
    chat.CreateFromSkin(kSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 2, 12, 3, kChatWidth,
                        kChatHeight, kFalse, u"宋体");
    chat.SetLeft(kChatLeft);
    chat.SetTop(kChatTop);
    chat.SetWidthFrame(2);
    chat.SetFrameColor(0xFF1C2630u);
    chat.PictureInfoCopy();
    // Two of the sample notices carry this keyword; it is loaded before the first text is added.
    chat.LoadSprite(u"/星", installDir + "/UI/star.png", 48, 48, 768, 48, 16, 70, 0);
    // Leaves nextNotice at 3, so frame 60 adds the fourth notice, frame 120 the fifth, and frame
    // 180 starts over with the first.
    for (int i = 0; i < 3; ++i) {
        chat.AddText(notices[nextNotice].text, notices[nextNotice].colour, 100, 0, 0, 0, kTrue);
        nextNotice = (nextNotice + 1) % notices.size();
    }
}

void ToolkitDemoPanel::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!impl_) return;
    Impl& m = *impl_;
    // What TrackClicks takes goes no further; of the rest only key presses count, and they go to
    // the items window.
    if (TrackClicks(m, msg, lParam)) return;
    if (msg == win::WM_KEYDOWN) m.items.OnKey(static_cast<int16_t>(wParam));
}

void ToolkitDemoPanel::Frame(long frame) {
    // Not started (a named window runs alone): the toolkit is that window's, and so is its frame
    // (an end of frame here would drop the wheel turns it has yet to see).
    if (!impl_ || !UI().Device || ActiveToolkitDemoPanel() != this) return;
    Impl& m = *impl_;
    if (m.scripted) {
        for (const ScriptStep& s : kScript) {
            // Steps fire on an exact match, so frames must come one by one: a jump from 5 to 7
            // would miss the release at 6 and leave the button held.
            if (s.frame != frame) continue;
            const win::LPARAM at = win::MAKELPARAM(s.x, s.y);
            // The move goes ahead of the button change, so the pointer is already in place when
            // the press or release arrives.
            win::SendMessage(m.hwnd, win::WM_MOUSEMOVE, 0, at);
            if (s.button > 0) win::SendMessage(m.hwnd, win::WM_LBUTTONDOWN, 0, at);
            if (s.button < 0) win::SendMessage(m.hwnd, win::WM_LBUTTONUP, 0, at);
        }
    }
    // Frame 0 would pass the remainder test as well and add a fourth notice right on top of the
    // three from BuildChat.
    if (frame > 0 && frame % kNoticeEvery == 0) {
        m.chat.AddText(m.notices[m.nextNotice].text, m.notices[m.nextNotice].colour, 100, 0, 0, 0, kTrue);
        m.nextNotice = (m.nextNotice + 1) % m.notices.size();
    }
    m.init.BeginRender();
    m.Pass();
    // Runs after the panel's own pass, so the notice window and its tip are drawn over the panel.
    m.notice.Pass(frame, m.x, m.y, m.click, m.down);
    m.init.EndRender();
    // A click counts for one frame, and is cleared only now that both passes have seen it; down
    // stays as it is, since a held button spans frames.
    m.click = m.dclick = kFalse;
    // Time in a scripted run depends on the frame count alone: 40 frames advance it by 1000,
    // however long they take to draw.
    if (m.clock) m.clock->Advance(25);
}

void ToolkitDemoPanel::Impl::Pass() {
    // Drawn back to front, polled front to back.
    form.Render();
    title.Render();
    marquee.Render();
    star.Render();
    caption.Render();
    progress.Render();
    scroll.Render();
    start.Render();
    settings.Render();
    toast.Render();
    count.Render();
    chat.Render();
    items.Pass(x, y, click, down, dclick);

    // Polled before the value is copied, so the progress bar takes this frame's scroll position;
    // as it has already been drawn, the change shows in the next frame.
    scroll.MouseIn(static_cast<int32_t>(x), static_cast<int32_t>(y), click, down);
    progress.SetValue(scroll.Value());
    if (start.MouseIn(x, y, click, down, dclick) == kHitClick) {
        ++clicks;
        const std::u16string n = platform::text::FromUtf8(std::to_string(clicks));
        toast.OpenLouver(u"已确定 " + n + u" 次！");
        count.Setcaption(u"点击次数：" + n);
    }
    settings.MouseIn(x, y, click, down, dclick);
    if (star.MouseIn(static_cast<int32_t>(x), static_cast<int32_t>(y), click, down, dclick) == kHitClick)
        star.SetIsLoop(star.IsLoop() ? kFalse : kTrue);
    // The window drags when the press began outside every control; the controls go with it.
    if (down && !wasDown) pressOnControl = OverControl();
    // The choice is made once, as the button goes down, and holds until release. A drag that
    // starts on the scroll bar and slides off it therefore does not begin to move the window.
    if (!down) pressOnControl = false;
    wasDown = down != 0;
    // Kept from before the form is polled, so the difference is this frame's movement only: a form
    // gone from 40, 172 to 50, 178 moves the controls by 10 and 6.
    const int32_t oldLeft = form.Left(), oldTop = form.Top();
    if (!pressOnControl) form.MouseIn(x, y, click, down, dclick);
    if (form.Left() != oldLeft || form.Top() != oldTop)
        MoveControls(static_cast<float>(form.Left() - oldLeft), static_cast<float>(form.Top() - oldTop));
}

// The labels, the louvers and the progress bar are left out, so a press on them may still drag the
// window; the script takes hold at 150, 184, on the title.
bool ToolkitDemoPanel::Impl::OverControl() const {
    auto in = [&](float l, float t, float w, float h) { return InsideRect(x, y, l, t, w, h); };
    return in(start.Left(), start.Top(), start.width(), start.height()) ||
           in(settings.Left(), settings.Top(), settings.width(), settings.height()) ||
           in(static_cast<float>(scroll.Left()), static_cast<float>(scroll.Top()), static_cast<float>(scroll.width()),
              static_cast<float>(scroll.height())) ||
           in(star.Left(), star.Top(), static_cast<float>(star.width()), static_cast<float>(star.height()));
}

// The chat list, the items window and the notice window are not moved, as they stand beside the
// form.
void ToolkitDemoPanel::Impl::MoveControls(float dx, float dy) {
    for (UI_clsLabel* l : {&title, &caption, &count}) {
        l->SetLeft(l->Left() + dx);
        l->SetTop(l->Top() + dy);
    }
    for (UI_clsLouver* l : {&marquee, &toast}) {
        // Louvers and the scroll bar take whole pixels. The casts lose nothing, because the
        // offsets are differences of whole form positions.
        l->SetLeft(l->Left() + static_cast<int32_t>(dx));
        l->SetTop(l->Top() + static_cast<int32_t>(dy));
    }
    star.SetLeft(star.Left() + dx);
    star.SetTop(star.Top() + dy);
    progress.SetLeft(progress.Left() + dx);
    progress.SetTop(progress.Top() + dy);
    scroll.SetLeft(scroll.Left() + static_cast<int32_t>(dx));
    scroll.SetTop(scroll.Top() + static_cast<int32_t>(dy));
    for (UI_clsButton* b : {&start, &settings}) {
        b->SetLeft(b->Left() + dx);
        b->SetTop(b->Top() + dy);
    }
}
