/*
 * Builds the game client's windows from named descriptions, records each one's table index in
 * FormNames and brings it into its starting state. Create_GameForms makes the main set, one
 * routine shared by the gold, score and arena rooms makes the information windows, and the rest
 * have functions of their own. Nearly all go through Build, which stores 0 on failure, so the
 * index is tested before the window is touched. Mod_Game::UIRoot must be set beforehand, or no
 * described window is built. ChatSort must exist before the windows placed beside it.
 */
#include "cardgame/Mod_CreateForm.h"

#include <initializer_list>

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"

namespace Mod_CreateForm {

// Holds the table index of each window, 0 while it is not built. Other modules, such as the entry
// box rules, find their windows through it, so an index must be stored here as soon as it changes.
FormNamesRecord FormNames;

// Markup shown by Create_Sortition. The round counts 10 and 11 are literal text, so a change of
// the draw rule has to be made here as well.
const char16_t kLotteryRule[] =
    u"<title font=\u96c5\u9ed1;size=11;color=(255,255,255,0);id=1></title>"
    u"<body font=\u96c5\u9ed1;size=10;color=(255,255,255,255)><size=10><color=(255,0,255,0)>\u62bd\u5956\u8bf4\u660e:"
    u"</color></size><en><en>1.\u5b8c\u6210<color=(255,0,255,0)> 10 </color>\u5c40\u6e38\u620f\u5373\u53ef\u62bd\u5956"
    u"<color=(255,0,255,0)> 1 </color>\u6b21\uff0c\u62bd\u5956\u540e\u518d\u5b8c\u6210<color=(255,0,255,0)> 11 </color>"
    u"\u5c40\u6e38\u620f\u5373\u53ef\u518d\u62bd\u5956<color=(255,0,255,0)> 1 </color>\u6b21\uff0c\u4f9d\u6b21\u7c7b\u63a8"
    u"<en><en>2.\u8fbe\u5230\u62bd\u5956\u8981\u6c42\u540e\uff0c\u8bf7\u70b9\u51fb<color=(255,0,255,0)>\u5c40\u6570\u62bd\u5956"
    u"</color>\u793c\u5305\u8fdb\u884c\u62bd\u5956<en><en><color=(255,0,255,0)>\u6ce8\uff1a\u8fbe\u5230\u62bd\u5956\u8981\u6c42"
    u"\u540e\u8bf7\u7acb\u5373\u62bd\u5956\uff0c\u62bd\u5956\u6b21\u6570\u4e0d\u7d2f\u8ba1!</color></body>";

// Takes a new table entry and returns its index, or 0 without an interface root. Nothing is stored
// in FormNames; that is left to the caller.
int16_t BuildGameForm(std::u16string_view name) {
    if (!Mod_Game::UIRoot) return 0;
    return Mod_Form::CreateFormFromXml(name, Mod_Game::UIRoot, 0);
}

namespace {

namespace tk = toolkit;
constexpr char16_t kYaHei[] = u"\u96c5\u9ed1";  // 雅黑

// Builds window `name` into entry `reuse` (0: a new entry) and stores the index in `member`, also
// when it is 0.
bool Build(int16_t& member, std::u16string_view name, int16_t reuse = 0) {
    // The member is overwritten whatever the outcome: a failed rebuild leaves 0 and the former
    // index is lost. Callers that still need the old window hidden must do that first.
    member = Mod_Game::UIRoot ? Mod_Form::CreateFormFromXml(name, Mod_Game::UIRoot, reuse) : int16_t{0};
    return member != 0;
}

// Does no range check. Index 0 is the screen layer, so using an unbuilt window's 0 here would
// change that layer instead of failing.
Mod_Form::FormRecord& Entry(int16_t form) { return Mod_Form::Forms(form); }
tk::UI_clsForm& Window(int16_t form) { return Entry(form).DxForm(); }

void Hide(int16_t form) { Window(form).SetVisible(tk::kFalse); }
void Fix(int16_t form) { Window(form).Setcanmove(tk::kFalse); }
void Transparent(int16_t form) { Window(form).SetTransparency(0, tk::kFalse); }
// For indexes that may still be 0, as on the first run of a creation function.
void HideWhenBuilt(int16_t form) {
    if (form > 0) Hide(form);
}

template <class Array>
void HideControl(Array& array, int32_t index) {
    array(index).SetVisible(tk::kFalse);
}

// The notice panel of a window that announces short texts: faded in, held and faded out.
void AddFadeLouver(int16_t form, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t color,
                   int16_t size) {
    // A window that already has a panel keeps it, so repeated creation does not stack a second one
    // and index 1 stays the notice.
    if (Entry(form).Louvers.UBound() > 0) return;
    Mod_Form::AddLouver(form, left, top, width, height, tk::kFalse, color, kYaHei, size, tk::kFalse, tk::kFalse, 0);
    Entry(form).Louvers(1).Fade(200, 1000, 1500);
}

// A window placed left of the chat and ranking area, its middle at the area's top.
void LeftOfChatSort(int16_t form) {
    // ChatSort must be built already. With the area at left 700, top 400 and a window of 300 x
    // 200, the window goes to 400, 300. Dividing by 2.0 keeps the half pixel of an odd height.
    auto& chat = Window(FormNames.ChatSort);
    auto& w = Window(form);
    InterFace().ControlMove(form, static_cast<double>(chat.Left()) - w.width(),
                            static_cast<double>(chat.Top()) - w.height() / 2.0);
}

// The room-type info windows: the steps every room type runs, the gold room's own ones with `gold`.
bool CreateRoomInfo(bool gold) {
    auto& n = FormNames;
    struct Panel {
        int16_t* member;
        const char16_t* name;
    };
    // The current index is passed as the entry to reuse, so a rebuilt panel keeps its number; on
    // the first run it is 0, which asks for a new entry.
    for (const Panel& p : {Panel{&n.SelfInfo, u"\u81ea\u5df1\u4fe1\u606f"},            // 自己信息
                           Panel{&n.RightPlayerInfo, u"\u53f3\u73a9\u5bb6\u4fe1\u606f"},  // 右玩家信息
                           Panel{&n.LeftPlayerInfo, u"\u5de6\u73a9\u5bb6\u4fe1\u606f"},   // 左玩家信息
                           Panel{&n.GameInfo, u"\u6e38\u620f\u4fe1\u606f"}}) {            // 游戏信息
        HideWhenBuilt(*p.member);
        Build(*p.member, p.name, *p.member);
    }
    // Unlike the four panels above, this window gets a new entry on each run. Its number changes,
    // the former window is only hidden, and code must read FormNames.ChatSort afresh.
    HideWhenBuilt(n.ChatSort);
    Build(n.ChatSort, u"\u804a\u5929\u6392\u884c\u533a");  // 聊天排行区
    if (gold) {
        for (const Panel& p : {Panel{&n.EnterFillMoney, u"\u5165\u573a\u643a\u6b3e"},  // 入场携款
                               Panel{&n.SortReward, u"\u6392\u884c\u5956\u52b1"},      // 排行奖励
                               Panel{&n.SessionList, u"\u573a\u6b21"}}) {             // 场次
            // The gold room's windows are built once and kept. Later runs hide them, and the
            // session list also drops the rows left from before.
            if (*p.member < 1) {
                Build(*p.member, p.name);
                continue;
            }
            Hide(*p.member);
            if (p.member == &n.SessionList) Entry(n.SessionList).ListBoxes(1).Clear();
        }
    }
    // Tested before any Entry call, because a 0 would reach the screen layer. On failure the
    // windows built so far stay in the table and their indexes remain stored.
    for (int16_t form : {n.GameInfo, n.ChatSort, n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo})
        if (form == 0) return false;
    if (gold && (n.EnterFillMoney == 0 || n.SessionList == 0 || n.SortReward == 0)) return false;

    auto& self = Entry(n.SelfInfo);
    HideControl(self.Pictures, 9);
    for (int32_t i = 1; i <= 6; ++i) HideControl(self.Animations, i);
    for (int32_t label : {7, 8})
        for (int16_t form : {n.LeftPlayerInfo, n.RightPlayerInfo, n.SelfInfo}) Entry(form).Labels(label).Setcaption(u"");
    HideControl(Entry(n.LeftPlayerInfo).Animations, 4);
    HideControl(Entry(n.RightPlayerInfo).Animations, 4);
    Mod_Function::ClearPlayerinfo();
    Window(n.SelfInfo).SetVisible(tk::kTrue);
    for (int32_t label = 1; label <= 3; ++label) self.Labels(label).Setcaption(u"");
    Window(n.RightPlayerInfo).SetVisible(tk::kTrue);
    Window(n.LeftPlayerInfo).SetVisible(tk::kTrue);
    AddFadeLouver(n.GameInfo, 480, 310, 120, 30, 0xFFEE7A08u, 20);
    HideControl(Entry(n.GameInfo).Animations, 14);
    // Score and arena rooms end here; their calls never touch the three gold windows, which may be
    // unbuilt.
    if (!gold) return true;

    Hide(n.EnterFillMoney);
    auto& reward = Entry(n.SortReward);
    for (int32_t label : {2, 3, 4}) HideControl(reward.Labels, label);
    reward.ListBoxes(1).SetItemHeight(23);
    reward.ListBoxes(2).SetItemHeight(19);
    reward.ListBoxes(1).SetAlignment(8);
    reward.ListBoxes(2).SetAlignment(8);
    Hide(n.SortReward);
    Fix(n.SortReward);
    LeftOfChatSort(n.SortReward);
    Entry(n.ChatSort).ListBoxes(1).SetAlignment(1);
    Entry(n.ChatSort).ListBoxes(2).SetAlignment(1);

    auto& session = Entry(n.SessionList);
    for (int32_t box : {1, 2}) {
        session.ListBoxes(box).SetFontName(kYaHei);
        session.ListBoxes(box).SetItemHeight(20);
        session.ListBoxes(box).SetAlignment(1);
    }
    // The second list box serves as a fixed heading of one row. Clearing it first keeps a repeated
    // call from adding another.
    auto& heading = session.ListBoxes(2);
    heading.Clear();
    heading.add(u"", 0, u"", 0xFFFFFFFFu);
    // Read straight after the add, so the count is the number of the row just appended; the
    // columns, by contrast, count from 0.
    const int16_t row = heading.Count();
    const char16_t* titles[] = {u"\u65f6\u95f4", u"\u51a0\u519b\u5956\u52b1", u"\u4e9a\u519b\u5956\u52b1"};  // 时间 冠军奖励 亚军奖励
    for (int16_t column = 0; column < 3; ++column) heading.AddColumnText(row, column, titles[column], 0);
    for (int16_t column = 0; column < 3; ++column) heading.SetColumnColor(row, column, 0xFFFFFFFFu);
    Hide(n.SessionList);
    // Relies on the ChatSort built earlier in this call, since that window may have moved to a new
    // entry.
    LeftOfChatSort(n.SessionList);
    Mod_GetInfo::initSortPrizeDeail();
    return true;
}

// A window built by its first user into a new entry; false when the description lacks it.
bool BuildLazy(int16_t& member, std::u16string_view name) { return Build(member, name); }

}  // namespace

// Returns false when a required window is missing, leaving those already built in place. It may
// run again: old windows are hidden and new ones built.
bool Create_GameForms() {
    auto& n = FormNames;
    struct Game {
        int16_t* member;
        const char16_t* name;
    };
    const Game games[] = {
        {&n.Main, u"\u6e38\u620f\u529f\u80fd"},                 // 游戏功能
        {&n.Call, u"\u53eb\u5206"},                             // 叫分
        {&n.Operate, u"\u6e38\u620f\u64cd\u4f5c"},              // 游戏操作
        {&n.PlayTip, u"\u51fa\u724c\u63d0\u793a"},              // 出牌提示
        {&n.Trusteeship, u"\u6e38\u620f\u64cd\u4f5c1"},         // 游戏操作1
        {&n.MidBreak, u"\u4e2d\u573a\u4f11\u606f"},             // 中场休息
        {&n.Prop, u"\u9053\u5177\u5305"},                       // 道具包
        {&n.SortPrizeCtrl, u"\u5956\u72b6\u64cd\u4f5c"},        // 奖状操作
        {&n.SortPrize, u"\u5956\u72b6"},                        // 奖状
        {&n.GameMsg, u"\u5ba2\u6237\u7aef\u63d0\u793a"},        // 客户端提示
        {&n.PlayerMenu, u"\u73a9\u5bb6\u64cd\u4f5c"},           // 玩家操作
        {&n.BottomCards, u"\u5e95\u724c"},                      // 底牌
        {&n.jadeButton, u"\u5151\u6362\u94fe\u63a5"},           // 兑换链接
        {&n.ShowMessageCtrl, u"\u6e38\u620f\u64cd\u4f5c2"},     // 游戏操作2
        {&n.TableMatch, u"\u914d\u684c"},                       // 配桌
    };
    for (const Game& g : games) {
        // Hiding comes before Build because Build replaces the index, after which the old window
        // could no longer be reached through FormNames.
        HideWhenBuilt(*g.member);
        Build(*g.member, g.name);
    }
    // BottomCards is left out of the test: it is optional, which is why its setup further down is
    // guarded by its own check.
    for (int16_t form : {n.Main, n.Call, n.TableMatch, n.MidBreak, n.Operate, n.Trusteeship, n.SortPrize, n.PlayTip,
                         n.Prop, n.PlayerMenu, n.SortPrizeCtrl, n.GameMsg, n.ShowMessageCtrl, n.jadeButton})
        if (form == 0) return false;

    // The screen layer's system notice: scrolled across the top of the table.
    if (Entry(0).Louvers.UBound() == 0) {
        // Entry 0 outlives repeated calls of this function, so without the count test each call
        // would add another scrolling notice.
        Mod_Form::AddLouver(0, 250, 162, 500, 30, tk::kFalse, 0xFFEE7A08u, u"", 18, tk::kFalse, tk::kTrue,
                            0xFF3D387Bu);
        Entry(0).Louvers(1).Srcoll(2);
        Entry(0).Louvers(1).SetFontName(kYaHei);
    }
    HideControl(Entry(n.MidBreak).Labels, 1);
    // Main and SortPrizeCtrl are not in this list and keep the visibility they were built with.
    for (int16_t form : {n.TableMatch, n.Call, n.Operate, n.Trusteeship, n.PlayTip, n.GameMsg, n.MidBreak, n.Prop,
                         n.SortPrize, n.PlayerMenu})
        Hide(form);
    // The one window of the set that may be 0 at this point; unguarded, Hide and Fix would act on
    // the screen layer.
    if (n.BottomCards > 0) {
        Hide(n.BottomCards);
        Fix(n.BottomCards);
    }
    for (int16_t form : {n.ShowMessageCtrl, n.jadeButton}) {
        Hide(form);
        Transparent(form);
    }
    HideControl(Entry(n.Main).Animations, 11);
    HideControl(Entry(n.Main).Animations, 12);
    for (int16_t form : {n.Operate, n.Trusteeship, n.PlayTip, n.SortPrizeCtrl}) Transparent(form);
    HideControl(Entry(n.Trusteeship).Buttons, 4);
    if (Entry(n.PlayTip).Louvers.UBound() == 0) {
        Mod_Form::AddLouver(n.PlayTip, 10, 1, 280, 18, tk::kFalse, 0xFFFF7000u, kYaHei, 18, tk::kFalse, tk::kFalse, 0);
        Entry(n.PlayTip).Louvers(1).Fade(200, 1000, 1500);
    }
    return true;
}

// Only the gold room passes true, which adds the carried-coins, reward and session windows and
// makes all three a condition for success. Score and arena rooms run identical steps.
bool Create_GoldRoomInfo() { return CreateRoomInfo(true); }
bool Create_ScoreRoomInfo() { return CreateRoomInfo(false); }
bool Create_ArenaRoomInfo() { return CreateRoomInfo(false); }

namespace {

// Shared by the four border windows, which start hidden and cannot be dragged. On failure the
// member is 0 and nothing else is touched.
bool CreateBorder(int16_t& member, std::u16string_view name) {
    if (!BuildLazy(member, name)) return false;
    Hide(member);
    Fix(member);
    return true;
}

}  // namespace

bool Create_BorderLeft() { return CreateBorder(FormNames.BianKuangLeft, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u5de6"); }
bool Create_BorderTop() { return CreateBorder(FormNames.BianKuangTop, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u4e0a"); }
bool Create_BorderRight() { return CreateBorder(FormNames.BianKuangRight, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u53f3"); }
bool Create_BorderBottom() { return CreateBorder(FormNames.BianKuangBottom, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u4e0b"); }

// Like the other functions here that return nothing, it reports failure only through the 0 left in
// FormNames, so callers must test the index or go through FormAccess.
void Create_FillMoney() {
    if (BuildLazy(FormNames.GameFillMoney, u"\u8865\u4ed3\u63d0\u73b0")) Hide(FormNames.GameFillMoney);  // 补仓提现
}

void Create_FaceShow() {
    auto& n = FormNames;
    BuildLazy(n.FaceSelf, u"\u52a8\u6001\u8868\u60c5-\u81ea\u5df1");         // 动态表情-自己
    BuildLazy(n.FaceLeft, u"\u52a8\u6001\u8868\u60c5-\u5de6\u73a9\u5bb6");   // 动态表情-左玩家
    BuildLazy(n.FaceRight, u"\u52a8\u6001\u8868\u60c5-\u53f3\u73a9\u5bb6");  // 动态表情-右玩家
    // The three windows are independent: one that could not be built is skipped and the others are
    // still hidden.
    for (int16_t form : {n.FaceSelf, n.FaceLeft, n.FaceRight}) HideWhenBuilt(form);
}

void Create_Sortition() {
    if (!BuildLazy(FormNames.Sortition, u"\u5c40\u6570\u62bd\u5956")) return;  // 局数抽奖
    Hide(FormNames.Sortition);
    Entry(FormNames.Sortition).CmdFormats(1).ShowMess(kLotteryRule, u"1");
}

void Create_ExitAffirm() {
    if (BuildLazy(FormNames.ExitQuery, u"\u5ba2\u6237\u7aef\u786e\u8ba4\u63d0\u793a")) Hide(FormNames.ExitQuery);  // 客户端确认提示
}

// Uses the same description as Create_ExitAffirm but a separate entry, so each question keeps its
// own state and either can be shown without disturbing the other.
void Create_ImpeachAffirm() {
    if (BuildLazy(FormNames.ImpeachQuery, u"\u5ba2\u6237\u7aef\u786e\u8ba4\u63d0\u793a")) Hide(FormNames.ImpeachQuery);
}

void Create_LastRound() {
    if (BuildLazy(FormNames.LastRound, u"\u4e0a\u4e00\u8f6e")) Hide(FormNames.LastRound);  // 上一轮
}

void Create_Exchange() {
    if (!BuildLazy(FormNames.ExchangDisplay, u"\u5151\u6362")) return;  // 兑换
    Window(FormNames.ExchangDisplay).SetTag(u"");
    Hide(FormNames.ExchangDisplay);
}

// Stops before the list is filled when the window is missing; otherwise the content starts at page
// 1.
void Create_LittleChat() {
    if (!BuildLazy(FormNames.LittleChat, u"\u77ed\u8bed\u8868\u60c5")) return;  // 短语表情
    Hide(FormNames.LittleChat);
    Entry(FormNames.LittleChat).ListBoxes(1).Setfontcolor(0xFFFF7000u);
    uint8_t page = 1;
    Mod_Function::InitLittleChat(page);
}

void Create_History() {
    if (!BuildLazy(FormNames.History, u"\u5386\u53f2")) return;  // 历史
    Hide(FormNames.History);
    Entry(FormNames.History).ListBoxes(1).SetItemHeight(25);
    Entry(FormNames.History).ListBoxes(1).SetAlignment(1);
}

void Create_Sort() {
    if (!BuildLazy(FormNames.Sort, u"\u6392\u884c")) return;  // 排行
    Hide(FormNames.Sort);
    Entry(FormNames.Sort).ListBoxes(1).SetItemHeight(23);
    Entry(FormNames.Sort).ListBoxes(1).SetAlignment(1);
}

void Create_Setting() {
    if (BuildLazy(FormNames.Setting, u"\u5ba2\u6237\u7aef\u8bbe\u7f6e")) Hide(FormNames.Setting);  // 客户端设置
}

void Create_BetAffirm() {
    if (BuildLazy(FormNames.AffirmChip, u"\u4e0b\u6ce8\u786e\u8ba4\u63d0\u793a")) Hide(FormNames.AffirmChip);  // 下注确认提示
}

void Create_JadeTask() {
    if (!BuildLazy(FormNames.JadeTask, u"\u7fe1\u7fe0\u4efb\u52a1")) return;  // 翡翠任务
    Hide(FormNames.JadeTask);
    Fix(FormNames.JadeTask);
    Entry(FormNames.JadeTask).Labels(1).Setcaption(u"");
}

void Create_FlapLouvers() {
    Mod_Form::CreateForm(Mod_Form::FrameFiles{}, 0);
    // The window has no description and was just appended, so the table's count is its index.
    // Creating anything else between these two lines would record the wrong window.
    const int16_t form = Mod_Form::FormCount();
    FormNames.FlapLouvers = form;
    auto& w = Window(form);
    // One pixel in size and hidden: the window merely carries the louvers added below.
    w.Setwidth(1);
    w.Setheight(1);
    w.SetLeft(500);
    w.SetTop(400);
    Hide(form);
    Fix(form);
    // The new window starts without louvers, so the i-th added has index i and can be set up at
    // once. The valid slots are 1 to kLouverSlots, all with the same look and timing.
    for (int32_t i = 1; i <= kLouverSlots; ++i) {
        Mod_Form::AddLouver(form, 10, 10, 15, 100, tk::kFalse, 0xFFFF7000u, kYaHei, 16, tk::kTrue, tk::kTrue, 0);
        Entry(form).Louvers(i).Fade(100, 1500, 10000);
    }
}

void Create_JadeEffect() {
    auto& n = FormNames;
    if (!BuildLazy(n.jadePrize, u"\u83b7\u5f97\u7fe1\u7fe0\u6548\u679c")) return;  // 获得翡翠效果
    Hide(n.jadePrize);
    Fix(n.jadePrize);
    Window(n.jadePrize).SetTag(u"");
    Entry(n.jadePrize).Labels(1).Setcaption(u"");
    Transparent(n.jadePrize);
    HideControl(Entry(n.jadePrize).Pictures, 2);
    // The slots the jade reward's particle effects play in.
    struct Slot {
        float left, top, width, height;
    };
    // These start with an empty texture and are appended behind the description's own pictures, so
    // their order decides which index each slot gets.
    for (const Slot& s : {Slot{145, 55, 200, 200}, Slot{150, 303, 200, 200}, Slot{110, 25, 240, 240}})
        Mod_Form::AddPictureFromTexture(n.jadePrize, tk::TextureRef{}, s.left, s.top, s.width, s.height, tk::kFalse,
                                        tk::kFalse, u"", u"", 0);
}

// ApplySmokeShopRule writes to text box 1 and label 2 of this window, so its description must keep
// both at those indexes.
void Create_SmokeShop() {
    if (!BuildLazy(FormNames.SmokeShop, u"\u8d2d\u70df")) return;  // 购烟
    Hide(FormNames.SmokeShop);
    HideControl(Entry(FormNames.SmokeShop).Labels, 5);
}

// Leaves the window hidden and fixed in place; showing it is up to the code that uses it.
void Create_TrusteeshipShow() {
    if (!BuildLazy(FormNames.TrusteeshipShow, u"\u6258\u7ba1\u663e\u793a")) return;  // 托管显示
    Fix(FormNames.TrusteeshipShow);
    Hide(FormNames.TrusteeshipShow);
}

}  // namespace Mod_CreateForm
