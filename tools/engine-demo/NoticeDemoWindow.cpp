/*
 * Shows a notice with formatted rules, a goods slot, two buttons, one hover tip for all of them
 * and a speech bubble that says a chat line at intervals. StartOn builds the controls on the
 * toolkit it is given, and Start prepares one first when none is shared. Pass does a frame's work:
 * it hides the tip, draws the controls, lets Poll ask them about the pointer and draws the tip
 * last. Poll also keeps the tip and the last click as text, which State reports.
 * ActiveNoticeDemoWindow points to the window built last, until that one stops.
 */
#include "tools/engine-demo/NoticeDemoWindow.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsCmdFormat.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsSpeak.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"
#include "toolkit/core/UI_modFuns.h"
#include "tools/engine-demo/DemoPointer.h"
#include "tools/engine-demo/DemoSkin.h"
#include "tools/engine-demo/SessionChannel.h"

namespace {

namespace tk = toolkit;

// The client area the hall keeps its tips in.
constexpr float kNoticeAreaWidth = 1024, kNoticeAreaHeight = 728;
// The bubble stands over the right-hand seat's cards.
constexpr int kBubbleLeft = 868, kBubbleBottom = 194, kBubbleWidth = 150;
// Places inside the window.
constexpr int kRulesLeft = 14, kRulesTop = 38, kRulesWidth = 228, kRulesHeight = 98;
// The drawing, the hover test and State all use these, so the picture and the area that answers
// stay the same.
constexpr int kGoodsLeft = 282, kGoodsTop = 40, kGoodsSize = 48;
constexpr int kButtonsLeft = 256, kClaimTop = 94, kHelpTop = 128, kHitTop = 141;

// Names in this text are tied to StartOn: coin is the sprite it loads, prize1 the picture it
// selects, and 雅黑 the font it creates. Rename them in both places.
std::u16string NoticeRules() {
    return u"<title font=雅黑;size=11;color=(255,255,255,0);id=1></title>"
           u"<body font=雅黑;size=10;color=(255,255,255,255)><size=10><color=(255,0,255,0)>抽奖说明:</color></size><en>"
           u"<color=(255,255,255,0)>距本轮开奖：</color><empty;width=100;type=1>3725</empty><en>"
           u"本轮大奖：<img=coin;width=16;height=16;id=prize1>一袋金币</img> 详见<a=rules>[活动规则]</a><en>"
           u"1.登录大厅即视为签到，签到后有抽奖机会；<en>2.每天最多抽奖三次，次数次日清零；<en>"
           u"3.奖品在抽中后发到背包，请注意查收；<en>4.金币奖励直接加到账户余额；<en>5.活动期间每日更新奖池。</body>";
}

// The tip has a markup of its own: it breaks lines with <n>, where the rules use <en>.
std::u16string NoticeGoodsTip() {
    return u"<c:255,255,215,0><s:12>幸运星</s></c><n><c:255,160,200,255>类型</c>：<t:60>活动道具<n>"
           u"<c:255,160,200,255>数量</c>：<t:60><c:255,0,255,0>3</c><n>"
           u"说明：集齐十颗幸运星可以换一次额外的抽奖机会。";
}

// The second line carries an item link: character 30 opens it, character 28 parts its fields, the
// shown name comes last and character 31 closes it. Pass says the lines in turn.
std::vector<std::u16string> NoticeChatLines() {
    const std::u16string s(1, char16_t(28));
    const std::u16string link = std::u16string(1, char16_t(30)) + u"1" + s + u"1001" + s + u"2" + s + u"3" + s + u"4" +
                                s + u"[幸运星]" + std::u16string(1, char16_t(31));
    return {u"今晚手气不错/1", u"我刚抽到" + link + u"，快去抽奖！", u"这把我叫地主/12"};
}

// The masks set the channel layout to FreeImage's own for the platform. The caller has to unload
// the bitmap.
FIBITMAP* NoticeBitmap(int w, int h) {
    return FreeImage_Allocate(w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
}

// The bubble's panel: a light fill with a one-pixel edge, stretched to the text.
FIBITMAP* NoticeBubblePanel() {
    FIBITMAP* b = NoticeBitmap(12, 12);
    for (int y = 0; y < 12; ++y) {
        // The picture is the same upside down, so FreeImage's bottom-up rows need no turning here,
        // unlike in the tail.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, y));
        for (int x = 0; x < 12; ++x) row[x] = (x == 0 || y == 0 || x == 11 || y == 11) ? 0xFF806040u : 0xFFFFF8E0u;
    }
    return b;
}

// The bubble's tail: a triangle pointing down, clear around it.
FIBITMAP* NoticeBubbleTail() {
    constexpr int w = 12, h = 8;
    FIBITMAP* b = NoticeBitmap(w, h);
    for (int y = 0; y < h; ++y) {
        // Turns FreeImage's bottom-up rows round, so that y = 0 is the wide top of the triangle.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y));
        // Half the width of the triangle in this row: 6 at y = 0, shrinking evenly to 0.75 at y =
        // 7, where only the two middle pixels are left.
        const double half = w / 2.0 * (h - y) / h;
        for (int x = 0; x < w; ++x) {
            const double d = std::abs(x + 0.5 - w / 2.0);
            // The outer 1.5 pixels are edge, the rest inside is fill and everything beyond is
            // clear. At y = 0 the columns 0, 1, 10 and 11 have distances of 5.5 and 4.5, which
            // makes them edge, and the eight between them are fill.
            row[x] = d >= half ? 0u : d >= half - 1.5 ? 0xFF806040u : 0xFFFFF8E0u;
        }
    }
    return b;
}

// Panel hits hold NUL characters between their fields. Each becomes a space, so the result can be
// handled as ordinary text and keeps its length.
std::string NoticeUtf8(std::u16string_view text) {
    std::u16string shown(text);
    std::replace(shown.begin(), shown.end(), u'\0', u' ');
    return platform::text::ToUtf8(shown);
}

// Writes left, top, width and height, each rounded to the nearest whole pixel.
std::string NoticeBox(float l, float t, float w, float h) {
    auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return n(l) + "," + n(t) + "," + n(w) + "," + n(h);
}

}  // namespace

struct NoticeDemoWindow::Impl : DemoPointer {  // alone: the pointer
    // Started only when the window runs alone, though Frame calls its BeginRender and EndRender in
    // either case.
    tk::UI_clsInit ownInit;  // alone: the toolkit of this window
    bool ownsToolkit = false;
    tk::UI_clsForm form;
    tk::UI_clsLabel title, hitLabel;
    tk::UI_clsCmdFormat rules;
    tk::UI_clsButton claim, help;
    // Stays empty when the star picture cannot be loaded; the slot is then neither drawn nor
    // hovered.
    tk::TextureRef slot;
    tk::UI_clsToolTip tip;
    tk::UI_clsSpeak bubble;
    // Both bitmaps are kept as long as the bubble that was made from them, and the destructor
    // frees them.
    FIBITMAP* bubblePanel = nullptr;
    FIBITMAP* bubbleTail = nullptr;
    std::vector<std::u16string> lines = NoticeChatLines();
    size_t nextLine = 0;
    // Either "hidden" or the tip's box, the name of the hovered thing and that thing's box; Poll
    // writes it anew in each frame.
    std::string shownTip = "hidden";
    std::string lastHit;

    // The controls are deleted first and the bitmaps after them, so the bubble never outlives the
    // pictures it was given.
    ~Impl() {
        bubble.Delete();
        tip.Delete();
        rules.Delete();
        if (bubblePanel) FreeImage_Unload(bubblePanel);
        if (bubbleTail) FreeImage_Unload(bubbleTail);
    }
    void ShowTip(std::u16string_view text, float width, float left, float controlTop, float controlLeft);
    void Poll(float x, float y, int16_t click, int16_t down);
};

// Returns the pointer by reference, so StartOn and Stop can set it through the call. It is null
// while no window is active.
NoticeDemoWindow*& ActiveNoticeDemoWindow() {
    static NoticeDemoWindow* window = nullptr;
    return window;
}

NoticeDemoWindow::NoticeDemoWindow() = default;

NoticeDemoWindow::~NoticeDemoWindow() { Stop(); }

void NoticeDemoWindow::Stop() {
    // Clears the pointer only if it is this window's own, so stopping an older window does not
    // hide a newer one.
    if (ActiveNoticeDemoWindow() == this) ActiveNoticeDemoWindow() = nullptr;
    if (!impl_) return;
    ReleaseDemoState(impl_, impl_->ownInit, impl_->ownsToolkit);
}

// Begins with a fresh Impl each time. If the toolkit fails to start, the Impl is dropped again and
// the other methods do nothing.
bool NoticeDemoWindow::Start(platform::gfx::IDevice* device, platform::window::HWND hwnd,
                             const std::string& installDir, bool shared) {
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    if (!shared) {
        if (!StartDemoToolkit(m.ownInit, device, hwnd, installDir, "notice window")) {
            impl_.reset();
            return false;
        }
        // Set only after a successful start, so Stop releases the toolkit only if this window runs
        // it.
        m.ownsToolkit = true;
        // Has to come before StartOn, which looks for the prize picture in the table this fills.
        m.ownInit.LoadResFromAct(installDir + "/data/UI/images.act");
        m.ownInit.LoadKeyWordRes(installDir + "/data/UI/faces.xml", 1);
    }
    return StartOn(m.ownInit, installDir, kDemoSkin);
}

void NoticeDemoWindow::OnMessage(platform::window::UINT msg, platform::window::WPARAM,
                                 platform::window::LPARAM lParam) {
    if (!impl_) return;
    Impl& m = *impl_;
    TrackPresses(m, msg, lParam);
}

void NoticeDemoWindow::Frame(long frame) {
    if (!impl_ || !tk::UI().Device) return;
    Impl& m = *impl_;
    m.ownInit.BeginRender();
    Pass(frame, m.x, m.y, m.click, m.down);
    m.ownInit.EndRender();
    // Cleared after the pass, so a click acts in one frame only.
    m.click = tk::kFalse;
}

// Fields are parted by tabs. Buttons and the slot are always listed; link and picture appear only
// when the rules contain such a run, so a reader has to go by field names and not by position.
std::string NoticeDemoWindow::State() const {
    if (!impl_) return {};
    const Impl& m = *impl_;
    std::string out = SessionField("tip", m.shownTip) + "\t" + SessionField("hit", m.lastHit);
    auto field = [&](const char* name, const std::string& value) { out += "\t" + SessionField(name, value); };
    field("claim", NoticeBox(m.claim.Left(), m.claim.Top(), m.claim.width(), m.claim.height()));
    field("help", NoticeBox(m.help.Left(), m.help.Top(), m.help.width(), m.help.height()));
    field("slot", NoticeBox(kLeft + kGoodsLeft, kTop + kGoodsTop, kGoodsSize, kGoodsSize));
    bool link = false, picture = false;
    // Only the first run of each kind is reported, even if there are more.
    for (const tk::CmdRun& r : m.rules.Runs()) {
        // Runs store their edges, so the width is right minus left: edges 60 and 100 give 40.
        const auto box = [&] {
            return NoticeBox(static_cast<float>(r.RectLeft), static_cast<float>(r.RectTop),
                             static_cast<float>(r.RectRight - r.RectLeft), static_cast<float>(r.RectBottom - r.RectTop));
        };
        if (!link && r.Kind == tk::kCmdText && !r.LinkKey.empty() && !r.RunText.empty()) {
            field("link", box());
            link = true;
        } else if (!picture && r.Kind == tk::kCmdPicture) {
            field("picture", box());
            picture = true;
        }
    }
    field("bubble", m.bubble.Visible() ? NoticeBox(m.bubble.Left(), m.bubble.Top(), static_cast<float>(m.bubble.width()),
                                                   static_cast<float>(m.bubble.height()))
                                       : "hidden");
    return out;
}

// Can also be called without Start, with a toolkit and a skin that the caller has made ready; it
// then creates the Impl itself.
bool NoticeDemoWindow::StartOn(tk::UI_clsInit& init, const std::string& installDir, std::u16string_view skin) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    // Comes first because the rules and the tip below use this font by name.
    init.CreateFont(installDir + "/fonts/msyh.ttf", u"雅黑");

    m.form.CreateFromSkin(skin, u"Window", kWidth, kHeight);
    // Each inset reaches 6 pixels beyond its content on every side: the rules start at 14 and are
    // 228 wide, so their inset starts at 8 and is 240 wide.
    m.form.RenderToForm(skin, u"Inset", kRulesLeft - 6, kRulesTop - 6, kRulesWidth + 12, kRulesHeight + 12, tk::kTrue);
    m.form.RenderToForm(skin, u"Inset", kGoodsLeft - 6, kGoodsTop - 6, kGoodsSize + 12, kGoodsSize + 12, tk::kTrue);
    m.form.SetLeft(kLeft);
    m.form.SetTop(kTop);
    m.title.Create();
    m.title.SetLeft(kLeft);
    m.title.SetTop(kTop + 7);
    m.title.Setwidth(kWidth);
    m.title.SetfontSize(16);
    m.title.SetStyle(8);
    m.title.Setcolor(0xFFFFE8A0u);
    m.title.SetIsRimFont(tk::kTrue);
    m.title.Setcaption(u"活动公告");
    m.hitLabel.Create();
    m.hitLabel.SetLeft(kLeft + kRulesLeft);
    m.hitLabel.SetTop(kTop + kHitTop);
    m.hitLabel.Setwidth(kRulesWidth);
    m.hitLabel.SetfontSize(12);
    m.hitLabel.Setcolor(0xFFB8C8E0u);
    m.hitLabel.Setcaption(u"点击规则里的链接或图片");

    // The rules panel: its prize picture from the image pack, a frame for the selected picture.
    m.rules.CreateFromSkin(skin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    m.rules.SetLeft(kLeft + kRulesLeft);
    m.rules.SetTop(kTop + kRulesTop);
    m.rules.Setwidth(kRulesWidth);
    m.rules.Setheight(kRulesHeight);
    m.rules.SetVisible(tk::kTrue);
    auto& res = tk::UI().ResTable;
    // Without entry 1 the sprite is skipped and the rules are still formatted.
    if (res.size() > 1 && res[1].Texture) m.rules.LoadSprite(res[1].Texture, 16, 16, u"coin", 0);
    FIBITMAP* frame = NoticeBitmap(16, 16);
    for (int y = 0; y < 16; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(frame, y));
        // A gold border two pixels wide, in columns and rows 0, 1, 14 and 15. The 12 by 12 middle
        // is clear, so the selected picture shows through.
        for (int x = 0; x < 16; ++x) row[x] = (x < 2 || y < 2 || x > 13 || y > 13) ? 0xFFFFD700u : 0u;
    }
    int32_t w = 0, h = 0;
    tk::TextureRef frameTexture = init.Handle2Texture(frame, &w, &h);
    FreeImage_Unload(frame);
    m.rules.LoadSprite(frameTexture, 16, 16, u"", 1);
    m.rules.CmdFormat(NoticeRules());
    // The id comes from the text just formatted, so this cannot be moved above CmdFormat.
    m.rules.SelectPicture(u"prize1");

    // The goods slot: the first picture of the star sheet.
    if (FIBITMAP* star = FreeImage_Load(FIF_PNG, (installDir + "/UI/star.png").c_str(), 0)) {
        // The conversion makes a second bitmap, so the loaded one is freed at once and the copy
        // after the texture is made.
        FIBITMAP* star32 = FreeImage_ConvertTo32Bits(star);
        FreeImage_Unload(star);
        m.slot = init.Handle2Texture(star32, &w, &h);
        FreeImage_Unload(star32);
    }
    for (tk::UI_clsButton* b : {&m.claim, &m.help}) {
        b->CreateFromSkin(skin, u"Button");
        b->SetVisible(tk::kTrue);
        b->SetLeft(static_cast<float>(kLeft + kButtonsLeft));
    }
    m.claim.SetTop(static_cast<float>(kTop + kClaimTop));
    m.claim.Setcaption(u"领奖");
    m.help.SetTop(static_cast<float>(kTop + kHelpTop));
    m.help.Setcaption(u"规则");

    // The shared tip, as the clients make it at start-up.
    m.tip.Create(tk::TextureRef(), 0, 0, nullptr);
    m.tip.SetFillColor(0xFF000000u);
    m.tip.SetTransparency(200);
    m.tip.SetFrameColor(0xC8E5BD26u);
    m.tip.SetFontName(u"雅黑");
    m.tip.SetfontSize(10);
    // Only a starting value, since ShowTip sets the width for each text.
    m.tip.Setwidth(255);
    m.tip.SetVisible(tk::kFalse);

    m.bubblePanel = NoticeBubblePanel();
    m.bubbleTail = NoticeBubbleTail();
    m.bubble.LoadKeyWordRes(installDir + "/data/UI/faces.xml");
    m.bubble.CreateEx(m.bubblePanel, m.bubbleTail, 4);
    m.bubble.SetOriginalWidth(kBubbleWidth);
    m.bubble.Setcolor(0xFF202020u);
    // Set last, so whoever finds the window through this pointer finds it fully built.
    ActiveNoticeDemoWindow() = this;
    return true;
}

// The text goes in first because it decides the bubble's height. The lower edge then stays at 194
// and the bubble grows upwards: a height of 60 puts the top at 134.
void NoticeDemoWindow::Say(std::u16string_view line) {
    if (!impl_) return;
    Impl& m = *impl_;
    m.bubble.Talk(line);
    m.bubble.SetLeft(kBubbleLeft);
    m.bubble.SetTop(static_cast<int16_t>(kBubbleBottom - m.bubble.height()));
}

// The hall's hover handler: the text laid out again at the given wrap width, the tip put right of
// the control's left edge (`left`) and above it, then kept inside the client area.
void NoticeDemoWindow::Impl::ShowTip(std::u16string_view text, float width, float left, float controlTop,
                                     float controlLeft) {
    tip.Settext(u"");
    // The width has to be set before the text, as the wrapped text gives the height from which the
    // top is computed below.
    tip.Setwidth(width);
    tip.Settext(text);
    tip.SetLeft(left);
    tip.SetTop(controlTop - tip.height());
    // A tip taller than the space above its control starts at the top edge: control top 40 and
    // height 100 would give -60, so it becomes 0.
    if (tip.Top() < 0) tip.SetTop(0);
    if (tip.Top() + tip.height() > kNoticeAreaHeight) tip.SetTop(controlTop - tip.height());
    // A tip that would run past the right edge moves to the other side, ending where the control
    // begins: with controlLeft 900, left 910 and width 150 it would reach 1060, so left becomes
    // 750.
    if (tip.Left() + tip.width() > kNoticeAreaWidth) tip.SetLeft(controlLeft - tip.width());
    tip.SetVisible(tk::kTrue);
}

// All three controls are asked before any branch is taken, so each sees the pointer in every
// frame. At most one tip is shown: the buttons come first, then the slot, then a picture in the
// rules.
void NoticeDemoWindow::Impl::Poll(float x, float y, int16_t click, int16_t down) {
    // One poll a control a frame; the hover handlers run for what the pointer is over.
    const int16_t overClaim = claim.MouseIn(x, y, click, down, tk::kFalse);
    const int16_t overHelp = help.MouseIn(x, y, click, down, tk::kFalse);
    const std::u16string hit = rules.MouseIn(x, y, click, down);
    std::string what;
    float cl = 0, ct = 0, cw = 0, ch = 0;  // the hovered control
    if (overClaim != tk::kHitOutside || overHelp != tk::kHitOutside) {
        tk::UI_clsButton& b = overClaim != tk::kHitOutside ? claim : help;
        cl = b.Left(), ct = b.Top(), cw = b.width(), ch = b.height();
        ShowTip(&b == &claim ? u"领取本轮抽到的奖品" : u"查看完整的活动规则", 10, cl + 10, ct, cl);
        what = &b == &claim ? "claim" : "help";
    } else if (slot && tk::InsideRect(x, y, kLeft + kGoodsLeft, kTop + kGoodsTop, kGoodsSize, kGoodsSize)) {
        cl = kLeft + kGoodsLeft, ct = kTop + kGoodsTop, cw = ch = kGoodsSize;
        // Starts 10 pixels right of the slot, where a button's tip starts 10 pixels right of the
        // button's left edge.
        ShowTip(NoticeGoodsTip(), 255, cl + cw + 10, ct, cl);
        what = "slot";
    } else if (hit.size() > 2 && hit[0] == u'0') {
        // A panel picture's hover text, placed like a goods slot's.
        std::vector<std::u16string> parts(1);
        // After the kind digit and one more character come the text, left, top, right and bottom,
        // parted by NULs. A string_view of the whole hit is walked because a C string would end at
        // the first NUL.
        for (char16_t c : std::u16string_view(hit).substr(2)) {
            if (c == u'\0') parts.emplace_back();
            else parts.back().push_back(c);
        }
        // With fewer than five parts there is no box to place the tip by, so it stays hidden.
        if (parts.size() >= 5) {
            // Text that is not a number gives 0 and does not throw.
            auto number = [](const std::u16string& v) { return std::strtof(platform::text::ToUtf8(v).c_str(), nullptr); };
            // The hit gives edges, so sizes are differences: left 60 and right 76 make a width of
            // 16.
            cl = number(parts[1]), ct = number(parts[2]), cw = number(parts[3]) - cl, ch = number(parts[4]) - ct;
            ShowTip(parts[0], 255, cl + cw + 10, ct, cl);
            what = "picture";
        }
    }
    // Kind 1 is a link and kind 2 a picture; kind 0, the hover text handled above, is no click
    // target.
    if (click && !hit.empty() && (hit[0] == u'1' || hit[0] == u'2')) {
        // Takes the id from index 2 up to the next NUL: with prize1 that NUL is at index 8, so 8 -
        // 2 = 6 characters are copied. If there is no NUL, the count is huge and substr takes the
        // rest.
        if (hit[0] == u'2' && hit.size() > 2) rules.SelectPicture(hit.substr(2, hit.find(u'\0', 2) - 2));
        const std::string said = NoticeUtf8(hit);
        // The label drops the kind digit and the character after it, while lastHit keeps them for
        // State.
        hitLabel.Setcaption(platform::text::FromUtf8((hit[0] == u'1' ? "链接：" : "图片：") + said.substr(2)));
        lastHit = said;
    }
    // Written after ShowTip has moved the tip, so the box is the one that will be drawn.
    shownTip = what.empty() ? "hidden"
                            : NoticeBox(tip.Left(), tip.Top(), tip.width(), tip.height()) + "," + what + "," +
                                  NoticeBox(cl, ct, cw, ch);
}

void NoticeDemoWindow::Pass(long frame, float x, float y, int16_t click, int16_t down) {
    if (!impl_) return;
    Impl& m = *impl_;
    // The first line comes at frame 20, not at frame 0. kLineEvery must be greater than 20, or the
    // remainder never reaches 20 and nothing is said.
    if (frame % kLineEvery == 20) {
        Say(m.lines[m.nextLine]);
        // Goes back to the first line after the last: 0, 1, 2, 0.
        m.nextLine = (m.nextLine + 1) % m.lines.size();
    }
    // Every frame begins with the shared tip hidden; a hover handler shows it again.
    m.tip.Settext(u"");
    m.tip.SetVisible(tk::kFalse);

    m.form.Render();
    m.title.Render();
    m.rules.Render();
    if (m.slot) tk::DrawSprite(m.slot.get(), 0, 0, kGoodsSize, kGoodsSize, kLeft + kGoodsLeft, kTop + kGoodsTop);
    m.claim.Render();
    m.help.Render();
    m.hitLabel.Render();
    m.bubble.Render(tk::kFalse);
    // Polling comes after the controls are drawn, so a change it makes to a button or the hit
    // label shows in the next frame. The tip is drawn below and appears in this one.
    m.Poll(x, y, click, down);
    m.tip.Render();  // over everything
}
