/*
 * Runs a window with a ranking list, a room combo box and five picture slots, either on a toolkit
 * that already runs or on one it starts itself. Build creates the controls in Impl, and Pass polls
 * them and then draws them, so a frame shows the answers to its own input. When the window runs by
 * name, OnMessage gathers the pointer in Alone between frames and Frame hands it to Pass. Stop
 * drops the controls before it unloads the toolkit they depend on. Status and State turn the
 * controls' values into text.
 */
#include "tools/engine-demo/ItemsDemoWindow.h"

#include <cstdio>
#include <string>

#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "toolkit/controls/UI_clsComboBox.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsPicture.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/engine-demo/DemoSkin.h"
#include "tools/engine-demo/SessionChannel.h"

namespace win = platform::window;

using namespace toolkit;

namespace {

const std::u16string kItemsSkin = u"game";
constexpr int kItemsWidth = 440, kItemsHeight = 360;
constexpr int kSlotCount = 5;
constexpr int kItemsAloneLeft = 560, kItemsAloneTop = 388;  // where the panel shows it too

// The ranking: first the players found by type-ahead (a Chinese name's pinyin initial), then
// the ones after the first name without such an initial, where the search ends; these are
// indented to leave room for their coin icons.
const char16_t* const kPlayers[] = {u"阿强", u"北辰", u"曹操", u"大海", u"二虎", u"飞燕", u"高山", u"海燕",
                                    u"金龙", u"凯文", u"雷霆", u"明月", u"南风", u"鹏程", u"秋水", u"荣华",
                                    u"山鹰", u"天宇", u"王者", u"小雪", u"云飞", u"紫电", u"Alice", u"Bob",
                                    u"Carol", u"Dave", u"Eve", u"Frank", u"Grace", u"Henry"};
// Index from 0 of Alice, the first name that has no pinyin initial; 22 names stand before her, so
// she is row 23 of the list. A name added or removed above her must change this number too.
constexpr int kFirstIndented = 22;
const char16_t* const kRooms[] = {u"新手场", u"初级场", u"中级场", u"高级场", u"大师场"};

std::u16string ItemsNumber(int n) { return platform::text::FromUtf8(std::to_string(n)); }

}  // namespace

// Exists from Build until Release or Stop. The methods that use the controls test impl_ first and
// do nothing, or return a fixed text, without it.
struct ItemsDemoWindow::Impl {
    int left = 0, top = 0;
    UI_clsForm form;
    UI_clsLabel title, status;
    UI_clsListBox rank;
    UI_clsComboBox rooms;
    UI_clsPicture slots[kSlotCount];
    std::u16string shown;

    // Pass calls this every frame, so the caption is set only when the text differs from the one
    // last set. The text has a fixed beginning and is never empty, so the first call after Build
    // always sets it.
    void UpdateStatus() {
        const std::u16string text = u"排行 " + ItemsNumber(rank.selectitem()) + u"  房间 " + rooms.text();
        if (text != shown) status.Setcaption(text);
        shown = text;
    }
};

// Start makes this in both modes, because OnMessage and Frame do nothing without it.
struct ItemsDemoWindow::Alone {
    UI_clsInit init;
    // True once InitDX has run here. Stop reads it to decide whether the toolkit may be unloaded
    // or belongs to someone else.
    bool ownsToolkit = false;
    float x = 0, y = 0;
    // down lasts as long as the button is held; click is set by the release and stays until the
    // next Frame has used it.
    int16_t click = kFalse, down = kFalse;
};

ItemsDemoWindow::ItemsDemoWindow() = default;

ItemsDemoWindow::~ItemsDemoWindow() { Stop(); }

// Drops the controls alone and leaves alone_ and the toolkit as they are; Pass and OnKey do
// nothing afterwards.
void ItemsDemoWindow::Release() { impl_.reset(); }

// Places every control in the coordinates of the whole demo window, by adding left and top to its
// offset, so nothing follows the form if the form alone is moved. Calling it again replaces all
// the controls with new ones.
void ItemsDemoWindow::Build(int left, int top) {
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    m.left = left;
    m.top = top;
    m.form.CreateFromSkin(kItemsSkin, u"Window", kItemsWidth, kItemsHeight);
    m.form.SetLeft(left);
    m.form.SetTop(top);

    m.title.Create();
    m.title.SetLeft(static_cast<float>(left));
    m.title.SetTop(static_cast<float>(top + 7));
    m.title.Setwidth(kItemsWidth);
    m.title.SetfontSize(16);
    m.title.SetStyle(8);
    m.title.Setcolor(0xFFFFE8A0u);
    m.title.SetIsRimFont(kTrue);
    m.title.Setcaption(u"排行与物品");

    m.rank.SetfontSize(12);
    m.rank.CreateFromSkin(kItemsSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 260, 208, u"ListBack",
                          u"CheckBox", u"CheckBoxOn", 1);
    m.rank.SetLeft(left + 16);
    m.rank.SetTop(top + 40);
    m.rank.Setfontcolor(0xFFF0E0B0u);
    m.rank.SetItemHeight(20);
    m.rank.SetColumn(1, 60, 0);
    m.rank.SetColumn(2, 50, 0);
    m.rank.SetColumn(3, 24, 0);  // room for the check boxes that shift the texts right
    // The bound of 30 has to match the length of kPlayers. i counts from 0 but the rows from 1, so
    // i = 0 fills row 1 with rank 1 and score 9900, and i = 29 fills row 30 with score 9900 - 37 *
    // 29 = 8827.
    for (int i = 0; i < 30; ++i) {
        const bool indented = i >= kFirstIndented;
        // Only indented names at an even index get a coin: i = 22, 24, 26 and 28, which are rows
        // 23, 25, 27 and 29.
        m.rank.add((indented ? u"   " : u"") + std::u16string(kPlayers[i]), indented && i % 2 == 0 ? 1 : 0,
                   ItemsNumber(i + 1), 0xFFF0E0B0u);
        m.rank.AddColumnText(static_cast<int16_t>(i + 1), 1, u"第" + ItemsNumber(i + 1) + u"名", 0);
        m.rank.AddColumnText(static_cast<int16_t>(i + 1), 2, ItemsNumber(9900 - 37 * i), 0xFF80FF80u);
    }
    m.rank.SetCheckBoxValue(1, 1);

    m.rooms.CreateFromSkin(kItemsSkin, u"Combo", u"ComboDown", u"ScrollUp", u"ScrollDown", u"ScrollThumb",
                           u"ScrollSlot", u"ListBack", 136);
    m.rooms.SetLeft(static_cast<float>(left + 290));
    m.rooms.SetTop(static_cast<float>(top + 40));
    for (const char16_t* room : kRooms) m.rooms.AddItem(room, room);
    m.rooms.Setlistindex(1);

    const auto& table = UI().ResTable;
    // Entry 1 is read only if the table reaches that far and holds a texture. Otherwise the slots
    // get no picture, size or place here, though the captions below are still set.
    if (table.size() > 1 && table[1].Texture) {
        for (int i = 0; i < kSlotCount; ++i) {
            UI_clsPicture& p = m.slots[i];
            p.LoadFromTexture(table[1].Texture, table[1].width, table[1].height, 0, 0);
            p.Setwidth(40);
            p.Setheight(40);
            // Slots start 56 apart and are 40 wide, which leaves gaps of 16: their offsets are 30,
            // 86, 142, 198 and 254.
            p.SetLeft(static_cast<float>(left + 30 + 56 * i));
            p.SetTop(static_cast<float>(top + 280));
            // Only the first slot can be dragged, which is why Status and State read its position
            // back instead of computing it.
            p.Setcanmove(i == 0 ? kTrue : kFalse);
        }
    }
    m.slots[0].Settext(u"x3");
    m.slots[2].SetIsFlash(kTrue);
    m.slots[4].Settext(u"金");

    m.status.Create();
    m.status.SetLeft(static_cast<float>(left + 290));
    m.status.SetTop(static_cast<float>(top + 200));
    m.status.Setwidth(140);
    m.status.SetfontSize(12);
    m.status.Setcolor(0xFFD8E0F0u);
    // Comes after the ranking and the rooms are filled, since the caption is made from both.
    m.UpdateStatus();
}

// Does nothing before Build. The whole order matters: poll, refresh the status line, then draw.
void ItemsDemoWindow::Pass(float x, float y, int16_t click, int16_t down, int16_t dclick) {
    if (!impl_) return;
    Impl& m = *impl_;
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    // Polled first so that this frame's draw shows its answer; the open combo list lies over
    // the ranking, so it answers first and the ranking then sees no press.
    const bool comboWasOpen = m.rooms.IsOpen();
    // The combo takes down before click, while the ranking and the slots take click before down.
    // Both are int16_t, so swapped arguments would still compile.
    const int32_t comboCode = m.rooms.MouseIn(ix, iy, down, click);
    // Uses the open state from before the poll. If this very press closes the list, asking
    // afterwards would say closed and let the same press select a ranking row beneath it.
    const bool overCombo = comboWasOpen && comboCode != 0;
    m.rank.MouseIn(ix, iy, overCombo ? kFalse : click, overCombo ? kFalse : down, dclick);
    // Goes from the last slot to the first, the reverse of the drawing order, so the slot drawn on
    // top is asked first. The loop does not end at a hit, so each slot gets its poll in every
    // frame.
    for (int i = kSlotCount - 1; i >= 0; --i) {
        const int32_t code = m.slots[i].MouseIn(ix, iy, click, down, dclick, 0);
        if (code != kHitClick) continue;
        // A click on slot 1 starts its cooldown and one on slot 3 shows the floating text; clicks
        // on the other slots have no further effect here.
        if (i == 1) m.slots[1].UseSkill(0, 3000, kTrue, 0);
        if (i == 3) m.slots[3].ShowTextEx(u"+15", 1500);
    }
    m.UpdateStatus();

    m.form.Render();
    m.title.Render();
    m.rank.Render();
    for (UI_clsPicture& p : m.slots) p.Render(kFalse);
    m.status.Render();
    // Drawn last so that the open list covers the ranking and the status line.
    m.rooms.Render();
}

void ItemsDemoWindow::OnKey(int16_t keyCode) {
    if (impl_) impl_->rank.CheckKey(keyCode);
}

// Gives "none" without a window, where State gives an empty string. Positions are cut to whole
// pixels.
std::string ItemsDemoWindow::Status() const {
    if (!impl_) return "none";
    Impl& m = *impl_;
    return "rank=" + std::to_string(m.rank.selectitem()) + " first=" + std::to_string(m.rank.FirstCurCount()) +
           " room=" + platform::text::ToUtf8(m.rooms.text()) + " slot=" + std::to_string(static_cast<int>(m.slots[0].Left())) +
           "," + std::to_string(static_cast<int>(m.slots[0].Top())) + " skill=" + std::to_string(m.slots[1].SkillState());
}

// When shared, neither the skin nor the image pack is loaded here, so both must be ready before
// the call. The window is then built at the fixed place for standing alone.
bool ItemsDemoWindow::Start(platform::gfx::IDevice* device, win::HWND hwnd, const std::string& installDir,
                            bool shared) {
    alone_ = std::make_unique<Alone>();
    Alone& a = *alone_;
    if (!shared) {
        a.init.InitDX(device, hwnd, installDir + "/fonts/msyh.ttf", u"", "");
        // Set before the skin is tried, so that the Stop on the failure path below also unloads
        // the toolkit that InitDX has just started.
        a.ownsToolkit = true;
        if (!LoadDemoGameSkin(a.init, installDir)) {
            std::fprintf(stderr, "no game skin in %s/UI: no items window\n", installDir.c_str());
            Stop();
            return false;
        }
        // Has to come before Build, which takes the slot picture from the table this fills.
        a.init.LoadResFromAct(installDir + "/data/UI/images.act");
    }
    Build(kItemsAloneLeft, kItemsAloneTop);
    return true;
}

// May be called repeatedly, and the destructor calls it too: with both pointers empty it does
// nothing.
void ItemsDemoWindow::Stop() {
    impl_.reset();  // the controls' textures go before the toolkit
    if (!alone_) return;
    // Copied because alone_ is gone by the time the flag is needed for the last line.
    const bool owns = alone_->ownsToolkit;
    if (owns && UI().Device) alone_->init.Unload();
    alone_.reset();
    // Cleared after alone_ is destroyed, so init's destructor still finds the device set. A shared
    // toolkit keeps its device, as other windows go on using it.
    if (owns) UI().Device = nullptr;
}

// Only records input; the controls see it at the next Frame, except for keys, which go to the
// ranking at once.
void ItemsDemoWindow::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!alone_) return;
    Alone& a = *alone_;
    switch (msg) {
        case win::WM_MOUSEMOVE:
            // These macros keep the sign, so a pointer left of or above the client area gives
            // negative coordinates rather than values near 65535.
            a.x = static_cast<float>(win::GET_X_LPARAM(lParam));
            a.y = static_cast<float>(win::GET_Y_LPARAM(lParam));
            return;
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:  // a second press soon after the first is a press here too
            a.x = static_cast<float>(win::GET_X_LPARAM(lParam));
            a.y = static_cast<float>(win::GET_Y_LPARAM(lParam));
            a.down = kTrue;
            return;
        case win::WM_LBUTTONUP:
            // A release counts as a click only if the press was seen here too. If both arrive
            // between two frames, down is already false again but click is still true, so a quick
            // click is not lost.
            if (a.down) a.click = kTrue;
            a.down = kFalse;
            return;
        case win::WM_KEYDOWN:
            OnKey(static_cast<int16_t>(wParam));
            return;
        default:
            return;
    }
}

void ItemsDemoWindow::Frame(long) {
    if (!alone_ || !UI().Device) return;
    Alone& a = *alone_;
    a.init.BeginRender();
    // The double-click flag is always false here, because OnMessage treats a double click as
    // another press.
    Pass(a.x, a.y, a.click, a.down, kFalse);
    a.init.EndRender();
    // Cleared after the pass so that one release acts in one frame only; down is kept, as the
    // button may still be held.
    a.click = kFalse;
}

// Returns the fields joined by tabs, or an empty string before Build.
std::string ItemsDemoWindow::State() const {
    if (!impl_) return {};
    Impl& m = *impl_;
    // Cuts towards zero: 12.9 becomes 12.
    auto pair = [](double a, double b) {
        return std::to_string(static_cast<int>(a)) + "," + std::to_string(static_cast<int>(b));
    };
    UI_clsScrollBar& bar = m.rank.ScrollBar();
    const TextureInfo& thumb = bar.Piece(UI_clsScrollBar::kThumb);
    UI_clsListBox& drop = m.rooms.InnerList();
    const UI_clsPicture& skill = m.slots[1];
    // The rows field leaves out the scroll bar's width, so a point computed from it falls on a row
    // and not on the bar. skillat is a centre: standing alone, with the pictures loaded, slot 1
    // has left 560 + 86 = 646 and top 388 + 280 = 668, and half of its size of 40 added gives
    // 666,688.
    const std::string fields[] = {
        SessionField("rank", std::to_string(m.rank.selectitem())),
        SessionField("first", std::to_string(m.rank.FirstCurCount())),
        SessionField("room", platform::text::ToUtf8(m.rooms.text())),
        SessionField("open", m.rooms.IsOpen() ? "1" : "0"),
        SessionField("rows", pair(m.rank.Left(), m.rank.Top()) + "," +
                                 pair(m.rank.width() - bar.width(), m.rank.ItemHeight())),
        SessionField("thumb", pair(bar.Left() + bar.width() / 2.0, bar.ThumbPos() + thumb.height / 2.0)),
        SessionField("combo", pair(m.rooms.Left(), m.rooms.Top()) + "," +
                                  pair(m.rooms.width(), m.rooms.ClosedHeight())),
        SessionField("drop", pair(drop.Top(), drop.ItemHeight())),
        SessionField("slot", pair(m.slots[0].Left(), m.slots[0].Top())),
        SessionField("skillat", pair(skill.Left() + skill.width() / 2, skill.Top() + skill.height() / 2)),
        SessionField("skill", std::to_string(skill.SkillState())),
    };
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
    return out;
}
