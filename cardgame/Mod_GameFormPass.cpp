// The per-frame pass over the game windows: the pointer clamped to the design space, the pressed
// window brought to the front and the game message box kept before it, every visible window drawn
// with its controls kind by kind (controls following a window that moved), the active window's
// controls polled and their events raised, and the table pictures and panels that must lie over
// the table's own windows drawn once more right after the frontmost of them, under the windows
// opened in front of the table; last, the panels the pointer calls up, over every window.
//
// A raised handler may build windows (lazy creators append to the forms table and the drawing
// order) or grow a window's control arrays: the pass walks by index and takes the window and the
// control afresh after every handler, so no reference outlives one.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Events.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"

namespace Mod_GameForm {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;

constexpr int32_t kNotDrawn = 99999;

int16_t Flag(bool b) { return b ? tk::kTrue : tk::kFalse; }

// What the press captured, decoded once at the start of the pass.
struct Capture {
    int16_t selForm = 0, selIndex = 0, capForm = 0;
    std::u16string selKind;
};

// The press's key decoded; a press on a permanent table window captures no window.
Capture Captured() {
    Capture cap;
    if (!eo::PressedControlName.empty())
        Mod_Function::GetFormIndex(eo::PressedControlName, cap.selForm, cap.selIndex, cap.selKind);
    cap.capForm = Mod_Function::IsFormBottom(cap.selForm) ? int16_t{0} : cap.selForm;
    return cap;
}

Mod_Form::FormRecord& Rec(int16_t form) { return Mod_Form::Forms(form); }

bool Built(int16_t form) { return form > 0 && form <= Mod_Form::FormCount(); }

// The control follows its window by the window's move since the entry's last drawn place.
template <class C>
void Follow(C& c, int32_t dx, int32_t dy) {
    if (dx != 0) c.SetLeft(c.Left() + dx);
    if (dy != 0) c.SetTop(c.Top() + dy);
}

// The window's move since it was last drawn; none on its first visible frame.
struct Move {
    int32_t dx = 0, dy = 0;
};
Move WindowMove(int16_t form) {
    auto& r = Rec(form);
    auto& w = r.DxForm();
    Move m;
    if (r.LayoutLeft != kNotDrawn && w.Left() != r.LayoutLeft) m.dx = w.Left() - r.LayoutLeft;
    if (r.LayoutTop != kNotDrawn && w.Top() != r.LayoutTop) m.dy = w.Top() - r.LayoutTop;
    return m;
}

bool Active(int16_t form) { return Rec(form).DxForm().Active() != 0; }

bool InRect(float x, float y, float left, float top, float width, float height) {
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

void Pictures(int16_t f, const Capture& cap, int32_t x, int32_t y, const Move& m) {
    for (int32_t j = 1; j <= Rec(f).Pictures.UBound(); ++j) {
        auto& p = Rec(f).Pictures(j);
        Follow(p, m.dx, m.dy);
        int32_t code = 0;
        if (Active(f) && (p.Visible() || p.IsPick())) {
            const bool pick = p.IsPick() != 0;
            auto hit = [&] {
                auto& q = Rec(f).Pictures(j);
                return q.MouseIn(x, y, Flag(eo::UIClick), Flag(eo::UIMouseDown), Flag(eo::UIDblClick), 0);
            };
            if (eo::UIClick && f == cap.selForm) code = pick ? hit() : tk::kHitClick;
            if (code == 0 && !eo::UIClick && !eo::UIMouseDown &&
                InRect(static_cast<float>(x), static_cast<float>(y), p.Left(), p.Top(), p.width(), p.height()))
                code = pick ? hit() : tk::kHitHover;
            const bool captured = cap.selKind == u"Picture" && f == cap.selForm && j == cap.selIndex;
            if (code == tk::kHitHover) Mod_Events::PictureMouseMove(f, static_cast<int16_t>(j), eo::MouseButton, eo::MouseShift, x, y);
            else if (code == tk::kHitClick && captured) PictureClick(f, static_cast<int16_t>(j));
            else if (code == tk::kHitDoubleClick && captured) Mod_Events::PictureDblClick(f, static_cast<int16_t>(j), x, y);
        }
        auto& drawn = Rec(f).Pictures(j);
        if (drawn.Visible()) drawn.Render(tk::kFalse);
    }
}

void Controls(int16_t f, const Capture& cap, int32_t x, int32_t y, const Move& m) {
    const int16_t click = Flag(eo::UIClick), down = Flag(eo::UIMouseDown), dbl = Flag(eo::UIDblClick);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    Pictures(f, cap, x, y, m);
    for (int32_t i = 1; i <= Rec(f).ProgressBars.UBound(); ++i) {
        auto& c = Rec(f).ProgressBars(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        c.MouseIn(x, y, click, down, tk::kFalse);
        c.Render();
    }
    for (int32_t i = 1; i <= Rec(f).ToolTips.UBound(); ++i) {
        auto& c = Rec(f).ToolTips(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        if (Active(f)) {
            int16_t c1 = click, d1 = down, n1 = tk::kFalse;
            c.MouseIn(x, y, c1, d1, n1);
        }
        c.Render();
    }
    for (int32_t i = 1; i <= Rec(f).Labels.UBound(); ++i) {
        auto& c = Rec(f).Labels(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        const int16_t code = Active(f) ? c.MouseIn(fx, fy, click, down, tk::kFalse) : int16_t{0};
        c.Render();
        if (code == tk::kHitClick) Mod_Events::Labels_Click(f, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= Rec(f).TextBoxes.UBound(); ++i) {
        auto& c = Rec(f).TextBoxes(i);
        Follow(c, m.dx, m.dy);
        if (c.Visible()) {
            int16_t c1 = click, d1 = down;
            c.MouseIn(x, y, c1, d1);
            c.Render();
        }
        if (c.GetFocus()) {
            eo::FocusFormIndex = f;
            eo::FocusTextIndex = static_cast<int16_t>(i);
        }
    }
    for (int32_t i = 1; i <= Rec(f).ListBoxes.UBound(); ++i) {
        auto& c = Rec(f).ListBoxes(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        const int32_t code = Active(f) ? c.MouseIn(x, y, click, down, dbl) : 0;
        c.Render();
        if (code == tk::kHitClick) ListBoxClick(f, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= Rec(f).Buttons.UBound(); ++i) {
        auto& c = Rec(f).Buttons(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        const bool polled = Active(f) || f == cap.capForm;
        const int16_t code = polled ? c.MouseIn(fx, fy, click, down, tk::kFalse) : int16_t{0};
        c.Render();
        if (code == tk::kHitHover) Mod_Events::ButtonMouseMove(f, static_cast<int16_t>(i));
        else if (code == tk::kHitClick) ButtonClick(f, static_cast<int16_t>(i));
    }
    for (int32_t i = 1; i <= Rec(f).ScrollBars.UBound(); ++i) {
        auto& c = Rec(f).ScrollBars(i);
        Follow(c, m.dx, m.dy);
        if (c.Visible()) c.Render();
    }
    // Combo boxes: drawn first to last, tested last to first; one click a window and frame.
    bool comboClicked = false;
    const int32_t combos = Rec(f).ComboBoxes.UBound();
    for (int32_t j = 1; j <= combos; ++j) {
        auto& c = Rec(f).ComboBoxes(j);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        if (Active(f) && !comboClicked && combos - j + 1 <= Rec(f).ComboBoxes.UBound() &&
            Rec(f).ComboBoxes(combos - j + 1).MouseIn(x, y, down, click) == tk::kHitClick)
            comboClicked = true;
        Rec(f).ComboBoxes(j).Render();
    }
    for (int32_t i = 1; i <= Rec(f).Louvers.UBound(); ++i) {
        auto& c = Rec(f).Louvers(i);
        Follow(c, m.dx, m.dy);
        if (c.Visible()) c.Render(tk::kFalse);
    }
    for (int32_t i = 1; i <= Rec(f).CmdFormats.UBound(); ++i) {
        auto& c = Rec(f).CmdFormats(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        if (Active(f)) c.MouseIn(fx, fy, click, down);
        c.Render();
    }
    for (int32_t i = 1; i <= Rec(f).TreeViews.UBound(); ++i) {
        auto& c = Rec(f).TreeViews(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        if (Active(f)) {
            int16_t moveNode = tk::kFalse;
            c.MouseIn(fx, fy, down, click, moveNode);
        }
        c.Render();
    }
    for (int32_t i = 1; i <= Rec(f).ListViews.UBound(); ++i) {
        auto& c = Rec(f).ListViews(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        if (Active(f)) c.MouseIn(x, y, down, click);
        c.Render();
    }
    const int16_t self = Mod_CreateForm::FormNames.SelfInfo;
    for (int32_t i = 1; i <= Rec(f).Animations.UBound(); ++i) {
        auto& c = Rec(f).Animations(i);
        Follow(c, m.dx, m.dy);
        if (!c.Visible()) continue;
        const bool polled = Active(f) || (f == self && (i == 5 || i == 6));
        const int32_t code = polled ? c.MouseIn(x, y, click, down, tk::kFalse) : 0;
        c.ShowAnimation();
        if (code == tk::kHitClick) AnimationClick(f, static_cast<int16_t>(i));
        auto& after = Rec(f).Animations(i);
        if (after.Visible() && after.isOver()) Mod_Events::Sim_AnimationOver(f, static_cast<int16_t>(i));
    }
}

// Step 5: the window the press names (or, without one, the frontmost visible) in front.
void BringPressedToFront(int16_t capForm) {
    auto& order = Mod_Form::MutableFormOrder();
    for (size_t k = order.size(); k-- > 0;) {
        const int16_t f = order[k];
        if (!Rec(f).DxForm().Visible()) continue;
        if (capForm != 0 && f != capForm) continue;
        order.push_back(f);
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(k));
        return;
    }
}

// Step 6: the game message box before everything else.
void KeepGameMsgInFront() {
    const int16_t box = Mod_CreateForm::FormNames.GameMsg;
    auto& order = Mod_Form::MutableFormOrder();
    const size_t count = order.size();
    std::vector<size_t> marked;
    for (size_t k = 0; k < count; ++k) {
        if (order[k] != box || !Rec(order[k]).DxForm().Visible()) continue;
        marked.push_back(k);
        order.push_back(order[k]);
    }
    for (size_t k = marked.size(); k-- > 0;) order.erase(order.begin() + static_cast<std::ptrdiff_t>(marked[k]));
}

void WindowHit(int16_t f, int32_t x, int32_t y) {
    const int16_t code = Rec(f).DxForm().MouseIn(static_cast<float>(x), static_cast<float>(y), Flag(eo::UIClick),
                                                 Flag(eo::UIMouseDown), Flag(eo::UIDblClick), 0);
    if (code == tk::kHitHover) Mod_Events::FormMouseMove(f, x, y);
    else if (code == tk::kHitClick) Mod_Events::FormClick(f);
    else if (code == tk::kHitDown) FormMouseDown(f, x, y);
    else if (code == tk::kHitDoubleClick) {
        Mod_Events::FormMouseDCLICK(f, x, y);
        eo::UIMouseDown = false;
    }
}

void DrawPicture(int16_t form, int32_t index, bool windowToo = true) {
    if (!Built(form) || index > Rec(form).Pictures.UBound()) return;
    if (windowToo && !Rec(form).DxForm().Visible()) return;
    auto& p = Rec(form).Pictures(index);
    if (p.Visible()) p.Render(tk::kFalse);
}

// The ranking rewards and ranking periods panels: window, then labels and list boxes.
void DrawPanel(int16_t form, bool labelsFirst) {
    Rec(form).DxForm().Render();
    auto labels = [form] {
        for (int32_t i = 1; i <= Rec(form).Labels.UBound(); ++i) Rec(form).Labels(i).Render();
    };
    auto lists = [form] {
        for (int32_t i = 1; i <= Rec(form).ListBoxes.UBound(); ++i) Rec(form).ListBoxes(i).Render();
    };
    if (labelsFirst) {
        labels();
        lists();
    } else {
        lists();
        labels();
    }
}

// What the pointer calls up over the captions of the chat and ranking area: the points room's
// ranking picture, the ranking rewards, the ranking periods. They lie over every window, a pressed
// one kept in front of the table's own windows too.
void HoverPanels() {
    const auto& n = Mod_CreateForm::FormNames;
    if (!Built(n.ChatSort)) return;
    const int16_t room = TableRecords::MyTableInfo.RoomType;
    if (room == 2) DrawPicture(n.ChatSort, 5, false);
    if (room == 1 && Rec(n.ChatSort).DxForm().Visible() && n.SortReward > 0 && Rec(n.SortReward).DxForm().Visible())
        DrawPanel(n.SortReward, true);
    if (n.SessionList > 0 && Rec(n.SessionList).DxForm().Visible()) DrawPanel(n.SessionList, false);
}

// What lies over the table's windows whatever their drawing order.
void Overlays() {
    const auto& n = Mod_CreateForm::FormNames;
    if (Built(n.GameInfo))
        for (int32_t i : {13, 14, 15}) DrawPicture(n.GameInfo, i, false);
    DrawPicture(n.GameInfo, 16);
    DrawPicture(n.BottomCards, 5);
    DrawPicture(n.Main, 11);
    DrawPicture(n.JadeTask, 1);
    if (Built(n.FlapLouvers) && Rec(n.FlapLouvers).DxForm().Visible())
        for (int32_t i = 1; i <= Rec(n.FlapLouvers).Louvers.UBound(); ++i) Rec(n.FlapLouvers).Louvers(i).Render(tk::kFalse);
    if (Built(n.TableMatch) && Rec(n.TableMatch).DxForm().Visible()) {
        Rec(n.TableMatch).DxForm().Render();
        if (Rec(n.TableMatch).Animations.UBound() >= 1) Rec(n.TableMatch).Animations(1).Render();
    }
}

constexpr size_t kNoTableWindow = SIZE_MAX;

// Whether `f` is one of the table's own windows: the permanent ones a press never brings forward
// and the four strips of the window's frame.
bool TableWindow(int16_t f) {
    const auto& n = Mod_CreateForm::FormNames;
    for (int16_t strip : {n.BianKuangLeft, n.BianKuangTop, n.BianKuangRight, n.BianKuangBottom})
        if (strip > 0 && f == strip) return true;
    return Mod_Function::IsFormBottom(f);
}

// The place in the drawing order of the frontmost visible table window among the first `count`.
size_t LastTableWindow(size_t count) {
    const auto& order = Mod_Form::FormOrder();
    for (size_t k = std::min(count, order.size()); k-- > 0;)
        if (Rec(order[k]).DxForm().Visible() && TableWindow(order[k])) return k;
    return kNoTableWindow;
}

}  // namespace

void FormsRender(int32_t& x, int32_t& y) {
    // 1. What the last press captured.
    Capture cap = Captured();
    // 2. The pointer clamped to the design space.
    bool atEdge = false;
    const auto right = static_cast<int32_t>(eo::GameWidth), bottom = static_cast<int32_t>(eo::GameHeight);
    if (x <= 1) x = 1, atEdge = true;
    if (y <= 1) y = 1, atEdge = true;
    if (x >= right) x = right, atEdge = true;
    if (y >= bottom) y = bottom, atEdge = true;
    // 3. A press on a picture that reaches the edge is released there.
    if (cap.selKind == u"Picture" && atEdge && eo::UIMouseDown) {
        eo::UIMouseDown = false;
        eo::UIClick = true;
    }
    // A press taken in by a dispatch is this pass's press: its key is read again after each one.
    eo::PeekMsg();
    cap = Captured();
    BringPressedToFront(cap.capForm);
    KeepGameMsgInFront();
    eo::PeekMsg();
    cap = Captured();
    // 8. Every visible window with its controls, in drawing order. The overlays lie over the
    // table's own windows, drawn right after the frontmost of them, and under the windows opened
    // in front of the table (a question, a shop, a list): drawn after every window only when no
    // table window shows. The panels the pointer calls up lie over every window.
    const size_t count = Mod_Form::FormOrder().size();
    const size_t overlaysAfter = LastTableWindow(count);
    for (size_t k = 0; k < count && k < Mod_Form::FormOrder().size(); ++k) {
        const int16_t f = Mod_Form::FormOrder()[k];
        // The notice louvers' window is built on the first notice, after the windows then open,
        // and would lie over them: its louvers are drawn with the overlays alone, over the table
        // and under every window opened in front of it.
        const int16_t louvers = Mod_CreateForm::FormNames.FlapLouvers;
        if (!Rec(f).DxForm().Visible() || (louvers > 0 && f == louvers)) continue;
        if (f == cap.capForm && cap.selIndex == 0) WindowHit(f, x, y);
        Rec(f).DxForm().Render();
        auto& r = Rec(f);
        if (r.LayoutLeft == kNotDrawn) r.LayoutLeft = r.DxForm().Left();
        if (r.LayoutTop == kNotDrawn) r.LayoutTop = r.DxForm().Top();
        Controls(f, cap, x, y, WindowMove(f));
        auto& done = Rec(f);
        done.LayoutLeft = done.DxForm().Left();
        done.LayoutTop = done.DxForm().Top();
        if (k == overlaysAfter) Overlays();
    }
    if (overlaysAfter == kNoTableWindow) Overlays();
    HoverPanels();
}

}  // namespace Mod_GameForm
