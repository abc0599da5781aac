/*
 * Shows a friends list, a tree, a scrolling picture view and an arrow-key game in one window, with
 * a label that reports the last choices. Impl is made by the constructor and already holds the
 * pointer state, so Start only brings up the toolkit, if it is not shared, and fills the controls
 * through Impl::Build. OnMessage records the mouse and hands the arrow keys to the game at once.
 * Frame polls and draws the controls, refreshes the label and then clears the clicks. State reads
 * positions out of the controls' own layout, so a script can find where to click.
 */
#include "tools/engine-demo/ListsDemoWindow.h"

#include <FreeImage.h>

#include <tuple>
#include <string>

#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/controls/UI_clsListView.h"
#include "toolkit/controls/UI_clsMiniGame.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTreeView.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/engine-demo/DemoPointer.h"
#include "tools/engine-demo/DemoSkin.h"

namespace win = platform::window;
using namespace toolkit;

namespace {

const std::u16string kListsSkin(kDemoSkin);
constexpr int kListsLeft = 30, kListsTop = 40, kListsWidth = 760, kListsHeight = 470;
// The friends list and the tree sit 10 pixels inside the insets that Build draws on the form at
// 14,40 and 280,40: 24 - 14 = 10 and 50 - 40 = 10. Move an inset and its control together.
constexpr int kFriendsLeft = kListsLeft + 24, kFriendsTop = kListsTop + 50;
constexpr int kTreeLeft = kListsLeft + 290, kTreeTop = kListsTop + 50;
constexpr int kViewLeft = kListsLeft + 540, kViewTop = kListsTop + 50;
constexpr int kGameLeft = kListsLeft + 180, kGameTop = kListsTop + 370;

// Makes a striped picture that shows how far the view has scrolled; the caller has to unload it.
// Red runs from 24 to 81 and starts again every 20 rows, since 20 * 3 = 60. Green grows by 1 every
// 4 columns, so a width over 864 would overflow it into red.
FIBITMAP* ListsBackground(int w, int h) {
    FIBITMAP* b = FreeImage_Allocate(w, h, 32);
    for (int y = 0; y < h; ++y) {
        // FreeImage keeps the bottom row first, so h - 1 - y makes y count from the top.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | static_cast<uint32_t>(24 + (y * 3) % 60) << 16 |
                     static_cast<uint32_t>(40 + x / 4) << 8 | 96u;
    }
    return b;
}

std::string ListsUtf8(std::u16string_view s) { return platform::text::ToUtf8(s); }

}  // namespace

// The base holds the pointer position and the button flags that OnMessage fills and Frame uses.
struct ListsDemoWindow::Impl : DemoPointer {
    UI_clsInit init;
    bool ownsToolkit = false;
    UI_clsForm form;
    UI_clsLabel title, status;
    UI_clsListBoxEx friends;
    UI_clsTreeView tree;
    UI_clsListView view;
    UI_clsMiniGame game;
    // Both keep the last answer that was not empty, so a frame without news does not wipe them.
    std::u16string friendsAnswer, gameResult;
    int16_t lastKey = 0;
    // Turns true in the first Frame and stays so, which keeps the game from being started again.
    bool playing = false;

    void Build(const std::string& installDir);
    void ShowStatus();
};

ListsDemoWindow::ListsDemoWindow() : impl_(std::make_unique<Impl>()) {}

ListsDemoWindow::~ListsDemoWindow() { Stop(); }

void ListsDemoWindow::Stop() {
    if (!impl_) return;
    ReleaseDemoState(impl_, impl_->init, impl_->ownsToolkit);
}

// Shared or not, the controls are built the same way; only the toolkit and the image table are
// left alone when shared.
bool ListsDemoWindow::Start(platform::gfx::IDevice* device, win::HWND hwnd, const std::string& installDir,
                            bool shared) {
    Impl& m = *impl_;
    // Set before the toolkit is started and taken back if that fails, so that Stop does not
    // release a toolkit that never came up.
    m.ownsToolkit = !shared;
    if (!shared) {
        if (!StartDemoToolkit(m.init, device, hwnd, installDir, "lists window")) {
            m.ownsToolkit = false;
            return false;
        }
        // Has to come before Build, which takes the friends icon and the view's pictures from this
        // table.
        m.init.LoadResFromAct(installDir + "/UI/minigame.act");
    }
    m.Build(installDir);
    return true;
}

void ListsDemoWindow::Impl::Build(const std::string& installDir) {
    form.CreateFromSkin(kListsSkin, u"Window", kListsWidth, kListsHeight);
    form.RenderToForm(kListsSkin, u"Inset", 14, 40, 240, 220, kTrue);
    form.RenderToForm(kListsSkin, u"Inset", 280, 40, 230, 220, kTrue);
    form.SetLeft(kListsLeft);
    form.SetTop(kListsTop);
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
    label(title, kListsLeft, kListsTop + 7, kListsWidth, 16, 0xFFFFE8A0u, u"好友、牌友树和小游戏");
    title.SetStyle(8);
    // Starts empty; ShowStatus at the end of Build writes the first text, once the controls it
    // reads from exist.
    label(status, kListsLeft + 24, kListsTop + 290, kListsWidth - 48, 12, 0xFFB8C8E0u, u"");

    friends.CreateFromSkin(kListsSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    friends.SetLeft(kFriendsLeft);
    friends.SetTop(kFriendsTop);
    friends.Setwidth(220);
    friends.Setheight(200);
    friends.SetfontSize(12);
    friends.SetStyle(3);
    // A shared toolkit may have a shorter table: entry 61 needs at least 62 entries, and otherwise
    // entry 0 stands in. The table must therefore hold at least one entry.
    const TextureInfo& icon = UI().ResTable.size() > 61 ? UI().ResTable[61] : UI().ResTable[0];
    friends.LoadIcon(1, icon.Texture, icon.width, icon.height);
    // The arguments are text, parent key and own key. Groups have no parent, and each is added
    // before the rows that name it. State looks for the key g2, so it cannot be renamed here
    // alone.
    friends.AddItem(u"我的好友", u"", u"g1");
    friends.AddItem(u"<c:255,255,220,120>张三</c> <l:42;chat>聊天</l>", u"g1", u"c1");
    friends.AddItem(u"李四 在线", u"g1", u"c2", 0, 1);
    friends.AddItem(u"陌生人", u"", u"g2");
    for (int i = 1; i <= 3; ++i)
        friends.AddItem(u"路人" + platform::text::FromUtf8(std::to_string(i)), u"g2",
                        u"s" + platform::text::FromUtf8(std::to_string(i)));

    tree.CreateFromSkin(kListsSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    tree.SetLeft(kTreeLeft);
    tree.SetTop(kTreeTop);
    tree.Setwidth(200);
    tree.Setheight(200);
    tree.SetiRow_Height(20);
    tree.SetiDistance_Shrink(10);
    // std::tuple deduces plain pointers from the literals, so all the rows have one type although
    // the texts differ in length; the braced list needs that. Parents stand before their children:
    // b1 comes after b, and b after r1. State looks for the keys r1 and b.
    for (auto [parent, key, text] : {std::tuple{u"", u"r1", u"牌友"}, std::tuple{u"r1", u"a", u"张三"},
                                     std::tuple{u"r1", u"b", u"一位名字非常非常非常长的牌友"},
                                     std::tuple{u"b", u"b1", u"他的徒弟"}, std::tuple{u"", u"r2", u"系统"},
                                     std::tuple{u"r2", u"m", u"公告"}}) {
        std::u16string t = text;
        tree.Add_Node(parent, key, t, -1, 0);
    }

    view.CreateFromSkin(kListsSkin, u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", kViewLeft, kViewTop,
                        160, 200, nullptr);
    // 420 tall in a view of 200, so there are 220 pixels to scroll.
    FIBITMAP* background = ListsBackground(160, 420);
    int32_t w = 0, h = 0;
    // The view gets the texture with its size spelled out; w and h are only there to receive the
    // call's results. The bitmap is no longer needed once the texture is made, so it is unloaded
    // right after.
    view.LoadPictureEx(init.Handle2Texture(background, &w, &h), 160, 420);
    FreeImage_Unload(background);
    for (int i = 0; i < 5; ++i) {
        const int k = 51 + i;
        const TextureInfo& pic = UI().ResTable.size() > static_cast<size_t>(k) ? UI().ResTable[k] : UI().ResTable[0];
        const std::u16string key = u"item" + platform::text::FromUtf8(std::to_string(i + 1));
        // Items zigzag down the background: i = 0 is at 20,20, i = 1 at 80,100, i = 2 at 20,180
        // and i = 4 at 20,340. The last ones lie below the visible 200 pixels until the view is
        // scrolled.
        view.AddItemEx(pic.Texture, key, u"第 " + platform::text::FromUtf8(std::to_string(i + 1)) + u" 件", 20 + 60 * (i % 2),
                       20 + 80 * i, pic.width, pic.height, 0xFFFFFFFFu);
        // The text is attached by key, so the item has to be added first.
        view.SetItemText(key, u"x" + platform::text::FromUtf8(std::to_string(i + 1)), 0, 0, 12, 0xFFFFFF60u);
    }

    // Only loads the game; Frame starts the play.
    game.Create(installDir + "/UI/minigame.ini", kGameLeft, kGameTop);
    ShowStatus();
}

// Runs every frame, so the caption is set only when it differs. A dash stands for the friends list
// until it has answered.
void ListsDemoWindow::Impl::ShowStatus() {
    std::u16string text = u"好友：" + (friendsAnswer.empty() ? std::u16string(u"-") : friendsAnswer) + u"  牌友：" +
                          tree.Get_NodeSelfKey(tree.Get_SelectNodeIndex()) + u"  图片：" + view.RetValue() +
                          u"  连击：" + platform::text::FromUtf8(std::to_string(game.iComboNum()));
    if (text != status.caption()) status.Setcaption(text);
}

void ListsDemoWindow::OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!impl_) return;
    Impl& m = *impl_;
    // True means the message was a mouse message and has been dealt with; what is left here is the
    // keyboard.
    if (TrackClicks(m, msg, lParam)) return;
    // 37 to 40 are the virtual key codes of Left, Up, Right and Down; other keys are dropped.
    if (msg == win::WM_KEYDOWN && wParam >= 37 && wParam <= 40) {
        m.lastKey = static_cast<int16_t>(wParam);
        const std::u16string batch = m.game.CheckKey(m.lastKey);
        if (!batch.empty()) m.gameResult = batch;
    }
}

// Does nothing once the device is gone.
void ListsDemoWindow::Frame(long) {
    if (!impl_ || !UI().Device) return;
    Impl& m = *impl_;
    // The game starts with the first frame, on the clock the frames run on (a demo may install a
    // fixed clock after its windows are built).
    if (!m.playing) {
        m.game.PlayEx(2, {0, 1, 2, 3, 4, 4, 3, 2, 1});
        m.playing = true;
    }
    const int32_t ix = static_cast<int32_t>(m.x), iy = static_cast<int32_t>(m.y);
    m.init.BeginRender();
    m.form.Render();
    m.title.Render();
    // This control is polled and drawn by one call, and it takes click before down, while the tree
    // and the view below take down before click.
    const std::u16string answer = m.friends.Render(ix, iy, m.click, m.down, m.dclick);
    // An answer that comes without a click is not kept, so the label shows what was chosen and not
    // what the pointer merely passed over.
    if (!answer.empty() && (m.click || m.dclick)) m.friendsAnswer = answer;
    int16_t moved = 0;
    m.tree.MouseIn(m.x, m.y, m.down, m.click, moved);
    m.tree.Render();
    m.view.MouseIn(ix, iy, m.down, m.click);
    m.view.Render();
    const std::u16string slide = m.game.Render(false);
    if (!slide.empty()) m.gameResult = slide;
    // Comes after all the controls have been polled and before the label is drawn, so a choice
    // shows in the same frame.
    m.ShowStatus();
    m.status.Render();
    m.init.EndRender();
    // Cleared once every control has seen them, so that one click acts in one frame only. down
    // stays until the mouse messages change it.
    m.click = m.dclick = kFalse;
}

// Works out click points from the current layout. A target that is not visible or not laid out
// gives an empty value, but its field is still written.
std::string ListsDemoWindow::State() const {
    if (!impl_) return {};
    Impl& m = *impl_;  // the scroll bar's Value reads with a clamp
    // The toggle's link text carries the state of its group: a final 1 after g2 means open, and
    // without such a block the group counts as closed.
    std::string group = "closed";
    for (const auto& r : m.friends.TextBlock())
        if (r.Link == u"1;Expande;g2;1") group = "open";
    // Where a session clicks: the middle of g2's toggle mark, of r1's box mark and of b's name.
    std::string toggle, mark, name;
    // The bar counts in steps, so the value times the step size gives pixels. Block positions do
    // not include scrolling, so it is subtracted: with the list at top 90, a block at Y 120 with
    // height 16 and a scroll of 40 has its middle at 90 + 120 - 40 + 8 = 178.
    const int32_t scroll = m.friends.ScrollBar().Value() * m.friends.ScrollBar().ChangePerClick();
    for (const auto& r : m.friends.TextBlock())
        if (r.ItemKey == u"g2" && r.Link.find(u"Expande") != std::u16string::npos && r.State == BlockShown)
            toggle = std::to_string(m.friends.Left() + r.X + r.Width / 2) + "," +
                     std::to_string(m.friends.Top() + r.Y - scroll + r.Height / 2);
    // Tree nodes are numbered from 1, so the loop includes CountNode itself.
    for (int16_t i = 1; i <= m.tree.CountNode(); ++i) {
        const UI_TreeNode& n = m.tree.Node(i);
        // A rectangle whose right edge is still 0 counts as not laid out, and mark stays empty.
        // The test on b's text rectangle below works the same way.
        if (n.KeySelf == u"r1" && n.MarkRect.right > 0)
            mark = std::to_string(n.MarkRect.left + 5) + "," + std::to_string(n.MarkRect.top + 6);
        if (n.KeySelf == u"b" && n.TextRect.top > 0)
            name = std::to_string(n.TextRect.left + 10) + "," + std::to_string((n.TextRect.top + n.TextRect.bottom) / 2);
    }
    // The list view's down button.
    UI_clsScrollBar& viewBar = m.view.ScrollBar();
    // Aims at the middle of the bar's width, 6 pixels above its lower end, where the down button
    // is.
    const std::string viewDown = std::to_string(viewBar.Left() + viewBar.width() / 2) + "," +
                                 std::to_string(viewBar.Top() + viewBar.height() - 6);
    std::string rows;
    // Keys of the shown nodes in node order; those inside a closed branch are left out, so a
    // script can tell that a click folded the tree.
    for (int16_t i = 1; i <= m.tree.CountNode(); ++i)
        if (m.tree.Node(i).Shown) rows += (rows.empty() ? "" : ",") + ListsUtf8(m.tree.Node(i).KeySelf);
    const UI_clsMiniGame& game = m.game;
    // The key that hits the arrow at the goal, as xdotool names it.
    std::string arrowKey;
    const int16_t goal = game.GoalArrow();
    // The goal counts from 1 and 0 means none, so it is checked against the list's length before
    // goal - 1 is used as an index: goal 1 reads entry 0.
    if (goal > 0 && goal <= static_cast<int16_t>(game.ArrowList().size())) {
        // The two empty names at the front let the direction serve as the index: 2 is Up, 3 is
        // Left, 4 is Down and 5 is Right. Any other direction leaves the key empty.
        static const char* const names[6] = {"", "", "Up", "Left", "Down", "Right"};
        const int16_t d = game.ArrowList()[static_cast<size_t>(goal - 1)].Direction;
        if (d >= 2 && d <= 5) arrowKey = names[d];
    }
    return "friends=" + ListsUtf8(m.friendsAnswer) + "\tgroup=" + group + "\ttoggle=" + toggle + "\tmark=" + mark +
           "\tname=" + name + "\ttree=" +
           ListsUtf8(m.tree.Get_NodeSelfKey(m.tree.Get_SelectNodeIndex())) + "\trows=" + rows +
           "\tview=" + ListsUtf8(m.view.RetValue()) + "\toffset=" + std::to_string(m.view.ScrollOffset()) + "\tviewdown=" + viewDown +
           "\tcombo=" + std::to_string(game.iComboNum()) + "\tstate=" + std::to_string(game.RainbowState()) +
           "\tgoal=" + std::to_string(game.GoalArrow()) + "\tkey=" + arrowKey;
}
