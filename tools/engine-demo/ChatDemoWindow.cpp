/*
 * Builds a chat window from toolkit controls and drives it by window messages and a pass per
 * frame. OnMessage stores the pointer and sends keys to the input box, while the mouse reaches the
 * controls only in Frame, which draws them and then polls them. Controls, pointer and last link
 * live together in Impl, which exists from construction until Stop; Start has to fill it before
 * messages and frames are of use. State reads the same controls and turns them into one
 * tab-separated line.
 */
#include "tools/engine-demo/ChatDemoWindow.h"

#include <string>

#include "platform/text/TextCodec.h"
#include "platform/window/Ime.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "toolkit/controls/UI_KeyAdapter.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/engine-demo/DemoPointer.h"
#include "tools/engine-demo/DemoSkin.h"
#include "tools/engine-demo/NoticeDemoWindow.h"
#include "tools/engine-demo/SessionChannel.h"

namespace win = platform::window;
using namespace toolkit;

namespace {

constexpr int kChatWinLeft = 548, kChatWinTop = 388, kChatWinWidth = 456, kChatWinHeight = 364;
constexpr int kChatListLeft = kChatWinLeft + 20, kChatListTop = kChatWinTop + 40;
constexpr int kChatListWidth = 416, kChatListHeight = 196;
// The input box starts 12 pixels below the list: 388 + 40 + 196 + 12 = 636. The inset and the two
// labels beneath are placed from this value, so they move with it.
constexpr int kChatInputTop = kChatListTop + kChatListHeight + 12, kChatInputHeight = 26;
constexpr uint32_t kOwnLineColour = 0xFFFFFFFFu;
const std::u16string kChatSong = u"宋体";

// Builds the list's link markup: the opening mark, the spec, a separator, the shown text and the
// closing mark. The spec may hold separators of its own, as the notice in Start does, so the shown
// text is the part after the last one.
std::u16string ChatWindowLink(std::u16string_view spec, std::u16string_view shown) {
    return std::u16string(1, UI_clsTextBox::kLinkOpen) + std::u16string(spec) +
           std::u16string(1, UI_clsTextBox::kLinkSeparator) + std::u16string(shown) +
           std::u16string(1, UI_clsTextBox::kLinkClose);
}

std::string ChatUtf8(std::u16string_view s) { return platform::text::ToUtf8(s); }

}  // namespace

// Deriving from DemoPointer lets TrackPresses write the pointer and button state straight into
// this struct.
struct ChatDemoWindow::Impl : DemoPointer {
    UI_clsInit init;
    UI_clsForm form;
    UI_clsLabel title, hint, linkShown;
    UI_clsTextBox list, input;
    UI_KeyAdapter keys;
    // Kept as the list returned it, control characters included; the label shows an altered copy.
    std::u16string lastLink;
    win::HWND hwnd = 0;
    // True only when Start brought the toolkit up itself; Stop then unloads it and clears the
    // shared device.
    bool ownsToolkit = false;

    void Send();
    void Recall(bool up);
};

ChatDemoWindow::ChatDemoWindow() : impl_(std::make_unique<Impl>()) {}

ChatDemoWindow::~ChatDemoWindow() { Stop(); }

// May be called repeatedly: releasing the state empties impl_, so the destructor's call after an
// explicit Stop returns at once. Nothing creates impl_ again, so a stopped window cannot be
// started a second time.
void ChatDemoWindow::Stop() {
    if (!impl_) return;
    ReleaseDemoState(impl_, impl_->init, impl_->ownsToolkit);
}

bool ChatDemoWindow::Start(platform::gfx::IDevice* device, win::HWND hwnd, const std::string& installDir,
                           bool shared) {
    Impl& m = *impl_;
    m.hwnd = hwnd;
    m.ownsToolkit = !shared;
    if (!shared) {
        if (!StartDemoToolkit(m.init, device, hwnd, installDir, "chat window")) {
            // StartDemoToolkit has already unloaded the toolkit when it fails, so ownership is
            // dropped to keep Stop from unloading it again.
            m.ownsToolkit = false;
            return false;
        }
        m.init.LoadResFromAct(installDir + "/data/UI/images.act");
        m.init.LoadKeyWordRes(installDir + "/data/UI/faces.xml", 1);
    }

    m.form.CreateFromSkin(kDemoSkin, u"Window", kChatWinWidth, kChatWinHeight);
    // The inset is placed relative to the form, hence the subtraction of the window's top: 636 -
    // 388 - 4 = 244. With a height of 26 + 8 = 34 it leaves four pixels above and below the input
    // box.
    m.form.RenderToForm(kDemoSkin, u"Inset", 14, kChatInputTop - kChatWinTop - 4, kChatWinWidth - 28,
                        kChatInputHeight + 8, kTrue);
    m.form.SetLeft(kChatWinLeft);
    m.form.SetTop(kChatWinTop);

    auto label = [](UI_clsLabel& l, float left, float top, float width, int16_t size, uint32_t colour,
                    std::u16string_view text) {
        l.Create();
        l.SetLeft(left);
        l.SetTop(top);
        l.Setwidth(width);
        l.SetfontSize(size);
        l.Setcolor(colour);
        l.SetIsRimFont(kTrue);
        l.Setcaption(text);
    };
    label(m.title, kChatWinLeft, kChatWinTop + 7, kChatWinWidth, 16, 0xFFFFE8A0u, u"聊天");
    m.title.SetStyle(8);
    label(m.hint, kChatListLeft, kChatInputTop + kChatInputHeight + 10, kChatListWidth, 12, 0xFFB8C8E0u,
          u"回车发送，上下键找回说过的话");
    label(m.linkShown, kChatListLeft, kChatInputTop + kChatInputHeight + 32, kChatListWidth, 12, 0xFFFFE070u,
          u"链接：");

    m.list.CreateFromSkin(kDemoSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 2, 12, 3,
                          kChatListWidth, kChatListHeight, kFalse, kChatSong);
    m.list.SetLeft(kChatListLeft);
    m.list.SetTop(kChatListTop);
    m.list.SetWidthFrame(2);
    m.list.SetFrameColor(0xFF1C2630u);
    m.list.PictureInfoCopy();
    const std::u16string s(1, UI_clsTextBox::kLinkSeparator);
    m.list.AddText(u"系统：欢迎来到聊天室 /1", 0xFFFFE070u, 100, 0, 0, 0, kTrue);
    m.list.AddText(u"公告：比赛规则见 " + ChatWindowLink(u"0" + s + u"rules" + s + u"go", u"[赛事规则]"),
                   0xFF80FF80u, 100, 0, 0, 0, kTrue);

    m.input.Create("", "", "", "", 0, 12, 1, kChatListWidth, kChatInputHeight, kFalse, "", kChatSong);
    m.input.SetLeft(kChatListLeft);
    m.input.SetTop(kChatInputTop);
    m.input.SetWidthFrame(1);
    m.input.SetFrameColor(0xFF1C2630u);
    m.input.SetTextColor(0xFFFFFFFFu);
    m.input.SetCursorColor(0xFFFFFFFFu);
    m.input.SetNumberSpeak(10);
    m.input.PictureInfoCopy();
    // Enter, Up and Down get their chat meaning only while the box has focus, so it is given at
    // the start and typing works without a click.
    m.input.setFocus(kTrue);
    return true;
}

// Takes its own copy of the text before the box is cleared. The list gets the line with a speaker
// prefix, while the bubble and the history get it bare, so a recalled line can be sent again
// without doubling the prefix. An empty box sends nothing.
void ChatDemoWindow::Impl::Send() {
    const std::u16string line = input.text();
    if (line.empty()) return;
    list.AddText(u"我：" + line, kOwnLineColour, 100, 0, 0, 0, kTrue);
    if (NoticeDemoWindow* notice = ActiveNoticeDemoWindow()) notice->Say(line);  // a bubble over the table
    input.AddSelfSpeak(line);
    input.Settext(u"");
}

void ChatDemoWindow::Impl::Recall(bool up) {
    const std::u16string line = up ? input.CrossUpText() : input.CrossDownText();
    // An empty answer from the history leaves whatever is in the box untouched.
    if (!line.empty()) input.Settext(line);
}

void ChatDemoWindow::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!impl_) return;
    Impl& m = *impl_;
    // Runs ahead of the early returns so that the key adapter sees every message and its mask is
    // current when a key is routed below.
    m.keys.Track(msg, wParam);
    if (TrackPresses(m, msg, lParam)) return;
    if (msg == win::WM_KEYDOWN && m.input.GetFocus()) {
        // These three keys end here and never reach the box's own key handling; without focus they
        // are routed like other keys.
        if (wParam == win::VK_RETURN) return m.Send();
        if (wParam == win::VK_UP || wParam == win::VK_DOWN) return m.Recall(wParam == win::VK_UP);
    }
    RouteKeyMessage(m.input, msg, wParam, m.keys.Mask());
}

void ChatDemoWindow::Frame(long) {
    if (!impl_ || !UI().Device) return;
    Impl& m = *impl_;
    m.init.BeginRender();
    m.form.Render();
    m.title.Render();
    m.list.Render();
    m.input.Render();
    const int32_t px = static_cast<int32_t>(m.x), py = static_cast<int32_t>(m.y);
    // Each control is polled with fresh copies of the button state, so whatever the input box's
    // call does to them cannot affect the list's.
    int16_t click = m.click, down = m.down;
    m.input.MouseIn(px, py, click, down);
    click = m.click;
    down = m.down;
    const std::u16string link = m.list.MouseIn(px, py, click, down);
    if (!link.empty()) {
        m.lastLink = link;
        std::u16string shown = link;
        // Characters below 32 become '|' in the label's copy only; State still reports the link
        // unaltered.
        for (char16_t& c : shown)
            if (c < 32) c = u'|';
        m.linkShown.Setcaption(u"链接：" + shown);
    }
    m.hint.Render();
    m.linkShown.Render();  // after the poll: a link shows in the frame it was clicked in
    m.init.EndRender();
    // Cleared after both controls were polled, so one click counts in one pass. The held state in
    // `down` stays until the button is released.
    m.click = kFalse;
}

std::string ChatDemoWindow::State() const {
    if (!impl_) return {};
    const Impl& m = *impl_;
    const UI_TextBoxState& s = m.input.State();
    const auto& lines = m.list.MessageLines();
    // Entry 0 is not counted as a message: the last line needs at least two entries, and the field
    // `lines` below is the size less one, so three entries report 2.
    const std::string last = lines.size() > 1 ? ChatUtf8(lines.back().Text) : std::string();
    // Where the input box's cells end on the window (a test aims the mouse between them), and
    // how many are faces.
    std::string edges;
    int faces = 0;
    const auto& cells = m.input.Cells();
    for (size_t i = 1; i < cells.size(); ++i) {
        if (i > 1) edges += ',';
        // The right edge is the cell's X plus its scaled width, cut to a whole number: X 570,
        // width 12 and scale 0.5 give 576. Cell 0 is skipped.
        edges += std::to_string(cells[i].X + static_cast<int32_t>(cells[i].Scale * static_cast<float>(cells[i].Width)));
        faces += cells[i].Kind == 1 ? 1 : 0;
    }
    // The middle of the first link shown in the list.
    std::string linkAt;
    for (size_t i = 1; i < m.list.MessageRuns().size(); ++i) {
        const UI_MessageRun& r = m.list.MessageRuns()[i];
        // Runs without a link or with a negative row are passed over; when no run qualifies,
        // `linkat` stays empty.
        if (r.Link.empty() || r.Row < 0) continue;
        linkAt = std::to_string(r.X + r.Width / 2) + "," + std::to_string(r.Y + r.Height / 2);
        break;
    }
    const win::POINT ime = win::ImmGetCompositionPos(m.hwnd);
    const std::string fields[] = {
        SessionField("text", ChatUtf8(m.input.text())),
        SessionField("caret", std::to_string(s.CaretColumn)),
        SessionField("sel", std::to_string(s.SelStart) + "," + std::to_string(s.SelEnd)),
        SessionField("focus", s.Focus ? "1" : "0"),
        SessionField("edges", edges),
        SessionField("faces", std::to_string(faces)),
        SessionField("box", std::to_string(static_cast<int>(s.TextLeft)) + "," +
                                std::to_string(static_cast<int>(s.Top + s.height / 2))),
        SessionField("ime", std::to_string(ime.x) + "," + std::to_string(ime.y)),
        SessionField("lines", std::to_string(lines.size() - 1)),
        SessionField("last", last),
        SessionField("linkat", linkAt),
        SessionField("link", ChatUtf8(m.lastLink)),
    };
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
    return out;
}
