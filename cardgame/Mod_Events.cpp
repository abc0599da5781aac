/*
 * Routes the interface's mouse and animation events to the code that answers them. A handler
 * receives the number of the window hit, compares it with the numbers in FormNames, and then acts
 * itself or passes the control index on to Mod_Function. Which button and shift keys were used is
 * not in the arguments but read from Mod_EngineOper, so that state has to be current before a
 * handler runs. Results go out the same way, through window visibility, PressedControlName and the
 * border-size flags. Picture presses and clicks also share the drag state kept here: the press may
 * start a drag, the click ends it.
 */
#include "cardgame/Mod_Events.h"

#include <functional>
#include <string_view>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionFrame.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_FunctionMessageArea.h"
#include "cardgame/Mod_FunctionRanking.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_FunctionSound.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/SiteRoot.h"
#include "client/TipPlace.h"
#include "client/clsInterFace.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace Mod_Events {

// Set by a plain left press on a movable picture; cleared by a right press, by a press on an
// immovable picture, or by a picture click. The form and index below are written only when a drag
// starts and keep their old values after it ends.
bool PicDragging = false;
int16_t PicDragForm = 0, PicDragIndex = 0;
int16_t SmokePrizeStep = 0;

namespace {

namespace eo = Mod_EngineOper;
namespace text = platform::text;
namespace win = platform::window;
using Mod_CreateForm::FormNames;
constexpr char kModule[] = "Mod_Events";
// The area, in the coordinates of the designed layout, that PlaceTip hands on for placing
// tooltips.
constexpr float kDesignWidth = 1024, kDesignHeight = 728;
constexpr int32_t kDefaultColor = 0;

toolkit::UI_clsForm& Window(int16_t form) { return Mod_Form::Forms(form).DxForm(); }

// Names the window as the pressed control, as if it had just been clicked: form 7 gives "Form7".
void Front(int16_t form) { eo::PressedControlName = u"Form" + text::CStr(form); }

void Open(int16_t form) {
    Window(form).SetVisible(toolkit::kTrue);
    Front(form);
}

void Hide(int16_t form) { Window(form).SetVisible(toolkit::kFalse); }

// The certificate slides out (its button 1's press): one place for every way of closing it.
void SlideOutAward() { Mod_Function::SortPrize_ButtonClick(1); }

// Opens the player menu at the pointer. The user it is opened for is stored as the Goods_ID of its
// picture 0, so every opening has to write it or the menu would still carry the previous player.
void OpenPlayerMenu(int32_t userId) {
    const int16_t menu = FormNames.PlayerMenu;
    if (menu <= 0) return;
    Window(menu).SetVisible(toolkit::kTrue);
    clsInterFace().ControlMove(menu, eo::UIMouseX, eo::UIMouseY);
    Front(menu);
    Mod_Form::Forms(menu).Pictures(0).SetGoods_ID(userId);
}

// Mind the argument order: here the tip's own left edge comes before the control's corner, while
// TipPlace takes the corner first.
void PlaceTip(float width, float left, float controlLeft, float controlTop, const std::u16string& tip) {
    TipPlace::PlaceTip(eo::SharedTip(), tip, width, controlLeft, controlTop, left, kDesignWidth, kDesignHeight);
    eo::SharedTip().SetVisible(toolkit::kTrue);
}

// The designed place of a window of the description, read from its entry.
void MoveToDesignedPlace(int16_t form, std::u16string_view name) {
    // Without a loaded description, or without an entry of that name, the window stays where it
    // is. The first entry with the name decides, and a missing X or Y counts as 0.
    if (!Mod_Game::UIRoot) return;
    for (const auto& e : Mod_Game::UIRoot.ChildElements()) {
        if (e.Name() != name) continue;
        const double x = text::Val(e.Attribute(u"X").value_or(u"0")), y = text::Val(e.Attribute(u"Y").value_or(u"0"));
        clsInterFace().ControlMove(form, x, y);
        return;
    }
}

// Turns the goods shown in a picture into a synthesis request for one piece, using the first
// recipe whose only material is these goods. With a recipe needing 5, owning 3 shows the "not
// enough material" message, and owning 5 sends the request.
void Synthesize(int16_t form, int16_t p) {
    auto& pictures = Mod_Form::Forms(form).Pictures;
    // Holds comes first so that a picture index the form does not have is never accessed.
    if (!pictures.Holds(p) || !pictures(p).Visible()) return;
    const int32_t goods = pictures(p).Goods_ID();
    if (goods <= 0) return;
    for (const auto& r : Mod_Function::SynthesizeList) {
        if (r.materials.size() != 1 || r.materials[0].first != goods) continue;
        if (Mod_Function::getMyNum(goods) < r.materials[0].second)
            Mod_Function::AddMsgToShowMessage(0, u"\u6750\u6599\u4e0d\u8db3\uff01\uff01", 3, kDefaultColor);  // 材料不足！！
        else
            SendMsg().SendSynthesizeGoods(r.id, 1);
        // The first matching recipe ends the search even when the material is short; a later
        // recipe with the same material is not tried.
        return;
    }
}

// Ends the own trusteeship; outside it nothing is sent.
void CancelTrusteeship() {
    // The flag uses -1 for true, so a comparison with 1 would never match.
    if (TableRecords::MyTableInfo.Players[0].IsTrusteeship == -1) SendMsg().SendTrusteeship(0);
}

bool OnTopButton(int32_t x, int32_t y) { return Mod_Function::IsBianKuangTopButton(x, y); }
bool InTopStrip(int32_t x, int32_t y) { return Mod_Function::IsInBianKuangTop(x, y); }

// Both ends count as inside: from 10 with length 5 accepts 10 to 15.
bool InSpan(float v, float from, float length) { return from <= v && v <= from + length; }

void Trapped(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kModule, f); }

}  // namespace

// Returns the site root as UTF-8, falling back to the local machine when no root can be derived
// from the hall path. OpenSitePage converts it back to UTF-16 before joining the page path.
std::string WebRoot() {
    const std::u16string root = qxclient::SiteRoot(Mod_Game::HallRootPath);
    return root.empty() ? "http://127.0.0.1/" : text::ToUtf8(root);
}

void OpenSitePage(const std::u16string& path) { qxclient::OpenPage(qxclient::SitePage(text::FromUtf8(WebRoot()), path)); }

// The click sound comes before the filter, so it plays for other mouse buttons and for form 0 too;
// only a left click on a real form goes further.
void ButtonClick(int16_t f, int16_t b) {
    Mod_Function::PlaySoundNew(0, 4, u"\u70b9\u51fb\u6309\u94ae", 0, -1, 0, 0, 0, 0, 2);  // 点击按钮
    if (eo::MouseButton != 1 || f == 0) return;
    const auto& n = FormNames;
    namespace mf = Mod_Function;
    // Built anew on each call because window numbers can change while the program runs: the
    // exchange window, for one, is created on first use. A static table would keep the old
    // numbers. A member that is still 0 cannot match, since form 0 has been turned away above.
    const std::pair<int16_t, std::function<void()>> routes[] = {
        {n.Call, [b] { mf::Call_ButtonClick(b); }},
        {n.Operate, [b] { mf::Operate_ButtonClick(b); }},
        {n.Result, [b] { mf::Result_ButtonClick(b); }},
        {n.MidBreak, [b] { mf::MidBreak_ButtonClick(b); }},
        {n.Main, [b] { mf::Main_ButtonClick(b); }},
        {n.Sort, [b] { mf::Sort_ButtonClick(b); }},
        {n.Trusteeship, [b] { mf::Trusteeship_ButtonClick(b); }},
        {n.ShowMessageCtrl, [b] { mf::ShowMessageCtrl_ButtonClick(b); }},
        {n.History, [b] { mf::History_ButtonClick(b); }},
        {n.SmokeShop, [b] { mf::SmokeShop_ButtonClick(b); }},
        {n.Prop, [b] { mf::Prop_ButtonClick(b); }},
        {n.Setting, [b] { mf::Setting_ButtonClick(b); }},
        {n.SortPrize, [b] { mf::SortPrize_ButtonClick(b); }},
        {n.SortPrizeCtrl, [b] { mf::SortPrizeCtrl_ButtonClick(b); }},
        {n.ExitQuery, [f, b] { mf::ExitQuery_ButtonClick(f, b); }},
        {n.ImpeachQuery, [f, b] { mf::ImpeachQuery_ButtonClick(f, b); }},
        {n.GameMsg, [b] { mf::GameMsg_ButtonClick(b); }},
        {n.EnterFillMoney, [b] { mf::EnterFillMoney_ButtonClick(b); }},
        {n.LittleChat, [b] { mf::LittleChat_ButtonClick(b); }},
        {n.PlayerMenu, [b] { mf::PlayerMenu_ButtonClick(b); }},
        {n.Sortition, [b] { mf::Sortition_ButtonClick(b); }},
        {n.GameFillMoney, [b] { mf::GameFillMoney_ButtonClick(b); }},
        {n.AffirmChip, [b] { mf::AffirmChip_ButtonClick(b); }},
        {n.BianKuangTop, [b] { BianKuangTop_ButtonClick(b); }},
        {n.jadeButton, [b] { jadeButton_ButtonClick(b); }},
        {n.ExchangDisplay, [b] { ExchangDisplay_ButtonClick(b); }},
    };
    for (const auto& [member, handler] : routes)
        if (member == f) {
            handler();
            return;
        }
}

void ButtonMouseMove(int16_t f, int16_t b) {
    if (f <= 0) return;
    auto& buttons = Mod_Form::Forms(f).Buttons;
    if (!buttons.Holds(b) || buttons(b).tooltiptext().empty()) return;
    auto& c = buttons(b);
    // A button's tip starts 10 to the right of the button's left edge, so it overlaps the button
    // horizontally.
    PlaceTip(10, c.Left() + 10, c.Left(), c.Top(), c.tooltiptext());
}

void PictureMouseMove(int16_t f, int16_t p, int16_t, int16_t, int32_t, int32_t) {
    if (f <= 0) return;
    auto& pictures = Mod_Form::Forms(f).Pictures;
    if (!pictures.Holds(p) || pictures(p).tooltiptext().empty()) return;
    auto& c = pictures(p);
    // A picture's tip starts 10 beyond its right edge: left 100 and width 40 put it at 150.
    PlaceTip(255, c.Left() + c.width() + 10, c.Left(), c.Top(), c.tooltiptext());
}

void PictureMouseDown(int16_t f, int16_t p, int32_t, int32_t) {
    if (f == 0) return;
    if (Mod_Form::Forms(f).Pictures(p).canmove() == 0) {
        PicDragging = false;
        return;
    }
    // Only a left press without Shift, Ctrl or Alt starts a drag. With one of them held neither
    // branch applies and the drag state stays as it was.
    if (eo::MouseShift == 0 && eo::MouseButton == 1) {
        // A further press during a drag keeps the picture the drag began with.
        if (!PicDragging) {
            PicDragging = true;
            PicDragForm = f;
            PicDragIndex = p;
        }
    } else if (eo::MouseButton == 2) {
        PicDragging = false;
    }
}

void PictureClick(int16_t f, int16_t p, int32_t, int32_t) {
    // The drag ends before the form is looked at, so a click that hits no form still clears both
    // flags.
    PicDragging = false;
    eo::bPictureDrag = false;
    if (f == 0) return;
    const auto& n = FormNames;
    const auto& seats = TableRecords::MyTableInfo.Players;
    if (f == n.Call) Mod_Function::Call_PictureClick(p);
    else if (f == n.SortPrize) SlideOutAward();
    else if (f == n.LastRound) Hide(f);
    else if (f == n.Result) Mod_Function::Result_PictureMouseClick(p);
    else if (f == n.Prop) {
        if (eo::MouseButton == 2) Synthesize(f, p);
    } else if (f == n.LeftPlayerInfo) {
        // Seat 2 is the left neighbour and seat 1 the right one; seat 0 is the player.
        if (eo::MouseButton == 2) OpenPlayerMenu(seats[2].UserId);
    } else if (f == n.RightPlayerInfo) {
        if (eo::MouseButton == 2) OpenPlayerMenu(seats[1].UserId);
    }
}

void PictureDblClick(int16_t, int16_t, int32_t, int32_t) {}

void Labels_Click(int16_t f, int16_t l) {
    if (eo::MouseButton != 1 || f == 0) return;
    if (f == FormNames.SortPrize) SlideOutAward();
    // The trusteeship banner's text "托管中，点击取消" asks what it says, as its icon does.
    else if (f == FormNames.TrusteeshipShow && l == 1) CancelTrusteeship();
}

void ListBoxClick(int16_t f, int16_t l) {
    if (f == 0) return;
    const auto& n = FormNames;
    auto& list = Mod_Form::Forms(f).ListBoxes(l);
    const int16_t r = list.selectitem();
    if (f == n.History) {
        // Turns the page and the row on it into a running number from 1, ten rows to a page: row 3
        // on page 2 is 13, shown as index 12. Widening to 32 bits comes before the multiplication.
        const int32_t row = (int32_t{Mod_Function::HistoryPage} - 1) * 10 + r;
        if (row <= 0) return;
        Mod_Function::ShowResultByindex(row - 1);
        // A result window that is already open only gets new contents and is not named as the
        // pressed control again.
        if (n.Result > 0 && !Window(n.Result).Visible()) Open(n.Result);
    } else if (f == n.LittleChat) {
        Mod_Function::LittleChat_PhraseClick(r);
    } else if ((f == n.ChatSort || f == n.Sort) && eo::MouseButton == 2) {
        if (r < 0) return;
        const double key = text::Val(list.GetItemKey(r));
        // The row key is a user id read as a double. The range is checked before the cast because
        // converting an out-of-range double to int32_t is undefined; written as a negation, the
        // test turns away NaN as well.
        if (!(key >= 1 && key <= 2147483647.0)) return;
        const auto u = static_cast<int32_t>(text::RoundHalfEven(key));
        // The player's own row opens no menu.
        if (u == TableRecords::MyTableInfo.Players[0].UserId) return;
        OpenPlayerMenu(u);
    }
}

void FormMouseMove(int16_t, int32_t, int32_t) {}

void FormClick(int16_t f) {
    if (f == 0) return;
    if (f == FormNames.SortPrize) SlideOutAward();
    else if (f == FormNames.LastRound) Hide(f);
}

// Decides whether a press on one of the four border windows starts sizing or moves the whole
// window. Sizing only sets the bSize flags; two of them together mean a corner.
void FormMouseDown(int16_t f, int32_t x, int32_t y) {
    const auto& n = FormNames;
    if (f <= 0) return;
    // A border window that was not created gives null, and its span test is then simply false.
    auto edge = [](int16_t form) { return form > 0 ? &Window(form) : nullptr; };
    auto* left = edge(n.BianKuangLeft);
    auto* top = edge(n.BianKuangTop);
    auto* right = edge(n.BianKuangRight);
    auto* bottom = edge(n.BianKuangBottom);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    auto inTop = [&] { return top && InSpan(fy, top->Top(), static_cast<float>(top->height())); };
    auto inBottom = [&] { return bottom && InSpan(fy, bottom->Top(), static_cast<float>(bottom->height())); };
    auto inLeft = [&] { return left && InSpan(fx, left->Left(), static_cast<float>(left->width())); };
    auto inRight = [&] { return right && InSpan(fx, right->Left(), static_cast<float>(right->width())); };
    if (f == n.BianKuangLeft || f == n.BianKuangRight) {
        // A press on a side border level with the top or bottom border sizes the corner: on the
        // left border at the top's height both bSizeLeft and bSizeTop are set.
        if (inTop()) eo::bSizeTop = true;
        else if (inBottom()) eo::bSizeBottom = true;
        (f == n.BianKuangLeft ? eo::bSizeLeft : eo::bSizeRight) = true;
    } else if (f == n.BianKuangTop) {
        // The buttons on the top border take their own clicks, so a press there neither sizes nor
        // moves.
        if (OnTopButton(x, y)) return;
        // Within the top border only the strip sizes; the rest of it acts as a title bar and moves
        // the window.
        if (!InTopStrip(x, y)) {
            // A border drag already under way must not turn into a window move.
            if (eo::bSizeLeft || eo::bSizeTop || eo::bSizeRight || eo::bSizeBottom) return;
            frmMain::DragWindow();
            // Marks the button as released once DragWindow returns, so that the interface does not
            // go on treating it as held.
            eo::UIMouseDown = false;
            return;
        }
        if (inLeft()) eo::bSizeLeft = true;
        else if (inRight()) eo::bSizeRight = true;
        eo::bSizeTop = true;
    } else if (f == n.BianKuangBottom) {
        if (inLeft()) eo::bSizeLeft = true;
        else if (inRight()) eo::bSizeRight = true;
        eo::bSizeBottom = true;
    }
}

void FormMouseDCLICK(int16_t f, int32_t x, int32_t y) {
    if (f <= 0 || f != FormNames.BianKuangTop) return;
    // Double clicks count only on the part of the top border that moves the window; there they
    // switch its size just as the border's button 2 does.
    if (OnTopButton(x, y) || InTopStrip(x, y)) return;
    Mod_Function::SwitchFormSize();
}

// Does not look at the mouse button, unlike Labels_Click. Animation 11 of the main window is
// dismissed by clicking it.
void Animations_Click(int16_t f, int16_t a) {
    if (f <= 0) return;
    const auto& n = FormNames;
    if (f == n.SelfInfo) {
        if (a == 5) Mod_Function::ShowDoneTasks();
        else if (a == 6) Mod_Function::OpenSortition();
    } else if (f == n.LittleChat) {
        Mod_Function::LittleChat_FaceClick(a);
    } else if (f == n.Main && a == 11) {
        Mod_Form::Forms(f).Animations(11).SetVisible(toolkit::kFalse);
    } else if (f == n.TrusteeshipShow && a == 1) {
        CancelTrusteeship();
    }
}

void Sim_AnimationOver(int16_t f, int16_t a) {
    Mod_Game::LogTrace(u"Sim_AnimationOver", u"aIndex =" + text::CStr(a));
    Trapped("Sim_AnimationOver", [&] {
        // Only the end of the main window's animation 12 matters: it is hidden and the prize
        // sequence is set to step 10.
        if (f <= 0 || f != FormNames.Main || a != 12) return;
        Mod_Form::Forms(f).Animations(12).SetVisible(toolkit::kFalse);
        SmokePrizeStep = 10;
    });
}

void BianKuangTop_ButtonClick(int16_t aindex) {
    Mod_Game::LogTrace(u"BianKuangTop_ButtonClick", u"aindex =" + text::CStr(aindex));
    Trapped("BianKuangTop_ButtonClick", [aindex] {
        switch (aindex) {
        case 1: Mod_Function::ShowExitQuery(u"ExitGame"); break;
        case 2: Mod_Function::SwitchFormSize(); break;
        case 3:
            // Cleared before minimizing, since the flashing on the player's own turn depends on
            // the window not being in front.
            eo::IsForeground = false;
            if (frmMain::Exists()) win::ShowWindow(frmMain::Handle(), win::SW_MINIMIZE);
            break;
        default: break;
        }
    });
}

void jadeButton_ButtonClick(int16_t aindex) {
    Mod_Game::LogTrace(u"jadeButton_ButtonClick", u"aindex =" + text::CStr(aindex));
    if (aindex != 1) return;
    Trapped("jadeButton_ButtonClick", [] {
        const std::u16string name = u"\u5151\u6362";  // 兑换
        // A reference, not a copy: the check after Create_Exchange has to see the number the new
        // window received. If it is still not positive, nothing is opened.
        auto& member = Mod_CreateForm::FormNames.ExchangDisplay;
        if (member == 0) Mod_CreateForm::Create_Exchange();
        if (member <= 0) return;
        // The button toggles: a visible exchange window is only hidden.
        if (Window(member).Visible()) {
            Hide(member);
            return;
        }
        // The window's Tag holds its current page. Page 1 is loaded only while the Tag is empty,
        // so reopening the window shows the page it was left on.
        if (Window(member).Tag().empty()) Mod_GetInfo::initExchangDisplay(1);
        // Every opening puts the window back at its designed place, wherever it was before.
        MoveToDesignedPlace(member, name);
        Open(member);
    });
}

void ExchangDisplay_ButtonClick(int16_t aindex) {
    Mod_Game::LogTrace(u"ExchangDisplay_ButtonClick", u"aindex =" + text::CStr(aindex));
    Trapped("ExchangDisplay_ButtonClick", [aindex] {
        const int16_t form = FormNames.ExchangDisplay;
        if (form <= 0) return;
        // The current page comes from the window's Tag, and the last page from the Tag of button
        // 4.
        const double page = text::Val(Window(form).Tag());
        switch (aindex) {
        case 1: OpenSitePage(u"duihuan/"); break;
        case 2: Hide(form); break;
        case 3:
            // Back one page, stopping at the first: page 3 loads 2, page 1 does nothing.
            if (page > 1) Mod_GetInfo::initExchangDisplay(static_cast<int16_t>(text::RoundHalfEven(page - 1)));
            break;
        case 4:
            // Forward one page while a later one exists: with 3 pages, page 2 loads 3 and page 3
            // does nothing.
            if (page < text::Val(Mod_Form::Forms(form).Buttons(4).Tag()))
                Mod_GetInfo::initExchangDisplay(static_cast<int16_t>(text::RoundHalfEven(page + 1)));
            break;
        default: break;
        }
    });
}

}  // namespace Mod_Events
