/*
 * Runs one interface frame: it clamps the pointer, raises the selected window in the drawing
 * order, visits the visible windows from bottom to top and draws the menus last. The selection is
 * parsed once at the start, so a handler that changes SelectedControlKey affects this pass from
 * the next frame on. For each window the pass tests the window itself, shifts its controls by the
 * distance the window moved, then polls and draws them kind by kind. The mouse flags in
 * Mod_EngineOper are shared state, so a handler that clears one changes what later controls see.
 */
#include "hall/Mod_FormPass.h"

#include <algorithm>
#include <string>

#include "hall/HallWindows.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLobby.h"
#include "client/Mod_Form.h"

namespace Mod_Form {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;
using tk::kHitClick;
using tk::kHitDoubleClick;
using tk::kHitDown;
using tk::kHitHover;

// The toolkit takes its flags as 16-bit kTrue and kFalse, so the bools of the mouse state are
// converted here.
int16_t PassFlag(bool b) { return b ? tk::kTrue : tk::kFalse; }

// A pointer position no control lies at.
constexpr int32_t kNowhere = -100000;

// The selection of this frame, read once from SelectedControlKey.
struct Selection {
    int16_t keyWindow = 0;     // the key's window number
    int16_t window = 0;        // the selected window (0 for the hall window)
    int16_t index = 0;         // the key's control index
    std::u16string kind;       // the key's control kind, "" for a window key
};

// With an empty key all fields keep their defaults: window 0 and index 0, nothing particular
// selected. A window number out of range falls back to 0. keyWindow keeps the number the key
// names, while window turns 0 for a window that IsFormBottom accepts; picture clicks compare
// against the first, the raising of windows against the second.
Selection ReadSelection() {
    Selection s;
    if (eo::SelectedControlKey.empty()) return s;
    Mod_Function::GetFormIndex(eo::SelectedControlKey, s.keyWindow, s.index, s.kind);
    if (s.keyWindow < 0 || s.keyWindow > FormCount()) s.keyWindow = 0;
    s.window = Mod_Function::IsFormBottom(s.keyWindow) ? 0 : s.keyWindow;
    return s;
}

// Moves window `w` to the end of the drawing order.
void ToFront(int16_t w) {
    // A window missing from the list is not added, and the others keep their relative order. With
    // 1, 2, 3 and w = 1 the list becomes 2, 3, 1.
    std::vector<int16_t>& order = MutableFormOrder();
    const auto at = std::find(order.begin(), order.end(), w);
    if (at == order.end()) return;
    order.erase(at);
    order.push_back(w);
}

// Shifts a control by the distance its window moved. The offset is cast to the type of the
// control's own coordinate, and a zero offset skips the setter.
template <class T>
void Rebase(T& control, int32_t dx, int32_t dy) {
    if (dx != 0) control.SetLeft(control.Left() + static_cast<decltype(control.Left())>(dx));
    if (dy != 0) control.SetTop(control.Top() + static_cast<decltype(control.Top())>(dy));
}

// Both edges count as inside: Left 10 and width 20 accept x from 10 to 30.
bool Inside(const tk::UI_clsPicture& p, int32_t x, int32_t y) {
    return p.Left() <= x && x <= p.Left() + p.width() && p.Top() <= y && y <= p.Top() + p.height();
}

// The kinds are drawn in a fixed order, so within a window pictures lie lowest and animations
// highest. Handlers run between a control's poll and its drawing, which is why Visible is often
// read twice.
void VisitWindow(int16_t w, const Selection& sel, int32_t& x, int32_t& y) {
    FormRecord& f = Forms(w);
    tk::UI_clsForm& form = f.DxForm();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);

    // The window's own hit test.
    if (w == sel.window && sel.index == 0) {
        // The full set of window events needs a key that names the window itself (index 0); with a
        // control selected, the press belongs to that control.
        const int16_t r = form.MouseIn(fx, fy, PassFlag(eo::MouseClicked), PassFlag(eo::MouseIsDown),
                                       PassFlag(eo::MouseDblClicked), 0);
        if (r == kHitHover) Mod_Events::FormMouseMove(w, static_cast<int16_t>(x), static_cast<int16_t>(y));
        else if (r == kHitDown) Mod_Events::FormMouseDown(w, x, y);
        else if (r == kHitClick) Mod_Events::FormClick(w);
        else if (r == kHitDoubleClick) {
            Mod_Events::FormMouseDCLICK(w, x, y);
            // Ends the press, so the controls polled further down see the button as up.
            eo::MouseIsDown = false;
        }
    } else if (w == eo::RoomForm) {
        // The RoomForm window reports hovering even when it is not the selection; its other
        // answers are dropped here.
        const int16_t r = form.MouseIn(fx, fy, PassFlag(eo::MouseClicked), PassFlag(eo::MouseIsDown),
                                       PassFlag(eo::MouseDblClicked), 0);
        if (r == kHitHover) Mod_Events::FormMouseMove(w, static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    form.Render();
    // 99999 marks a layout position not yet taken. It becomes the window's present position, so
    // the first pass shifts nothing.
    if (f.LayoutLeft == 99999) f.LayoutLeft = form.Left();
    if (f.LayoutTop == 99999) f.LayoutTop = form.Top();
    // Measured after the hit test and the drawing, so a move made by either reaches the controls
    // in this frame. A window last laid out at 100 and now at 130 gives dx = 30.
    const int32_t dx = form.Left() - f.LayoutLeft, dy = form.Top() - f.LayoutTop;
    // These read the state at each call instead of keeping a copy, so a flag changed by a handler
    // holds for the controls after it.
    auto active = [&] { return form.Active() != 0; };
    auto clicked = [] { return PassFlag(eo::MouseClicked); };
    auto down = [] { return PassFlag(eo::MouseIsDown); };

    for (int32_t j = 1; j <= f.Pictures.UBound(); ++j) {
        tk::UI_clsPicture& p = f.Pictures(j);
        Rebase(p, dx, dy);
        if ((p.Visible() || p.IsPick()) && active()) {
            int32_t r = 0;
            // A click reaches only the pictures of the window the key names. A picture without
            // IsPick counts as clicked wherever the pointer is, and the selected test below keeps
            // the one the key names: for a key of picture 3, pictures 1 and 2 may get kHitClick
            // too but raise no event.
            if (eo::MouseClicked && w == sel.keyWindow) {
                r = p.IsPick() ? p.MouseIn(x, y, clicked(), down(), PassFlag(eo::MouseDblClicked), 0) : kHitClick;
            }
            // Hovering is looked at only while no click or press is under way, so holding the
            // button over a picture sends no move events.
            if (r == 0 && !eo::MouseClicked && !eo::MouseIsDown && Inside(p, x, y))
                r = p.IsPick() ? p.MouseIn(x, y, clicked(), down(), PassFlag(eo::MouseDblClicked), 0) : kHitHover;
            const bool selected = sel.kind == u"Picture" && sel.keyWindow == w && sel.index == j;
            if (r == kHitHover) {
                Mod_Events::PictureMouseMove(w, static_cast<int16_t>(j), eo::MouseButton, eo::MouseShift, x, y);
            } else if (r == kHitClick && selected) {
                Mod_Events::PictureClick(w, static_cast<int16_t>(j), x, y);
            } else if (r == kHitDoubleClick && selected) {
                eo::SceneMouseUp(w, j, x, y);
            }
        }
        // Tested again, because a picture let in by IsPick alone may be hidden, and a handler may
        // just have hidden this one.
        if (p.Visible()) p.Render(tk::kFalse);
    }
    for (int32_t j = 1; j <= f.ProgressBars.UBound(); ++j) {
        tk::UI_clsProgressBar& b = f.ProgressBars(j);
        Rebase(b, dx, dy);
        if (!b.Visible()) continue;
        // The bar is polled whether or not the window is Active, and its answer is not used.
        b.MouseIn(x, y, clicked(), down(), tk::kFalse);
        b.Render();
    }
    for (int32_t j = 1; j <= f.ToolTips.UBound(); ++j) {
        tk::UI_clsToolTip& t = f.ToolTips(j);
        Rebase(t, dx, dy);
        if (!t.Visible()) continue;
        if (active()) {
            int16_t c = clicked(), d = down(), dbl = tk::kFalse;
            t.MouseIn(x, y, c, d, dbl);
        }
        t.Render();
    }
    for (int32_t j = 1; j <= f.Labels.UBound(); ++j) {
        tk::UI_clsLabel& l = f.Labels(j);
        Rebase(l, dx, dy);
        if (!l.Visible()) continue;
        if (active()) {
            const int16_t r = l.MouseIn(fx, fy, clicked(), down(), tk::kFalse);
            if (r == kHitHover) Mod_Events::Labels_MouseMove(w, static_cast<int16_t>(j));
            else if (r == kHitClick) Mod_Events::Labels_Click(w, static_cast<int16_t>(j));
        }
        if (l.Visible()) l.Render();
    }
    for (int32_t j = 1; j <= f.TextBoxes.UBound(); ++j) {
        tk::UI_clsTextBox& t = f.TextBoxes(j);
        Rebase(t, dx, dy);
        if (t.Visible()) {
            int16_t c = clicked(), d = down();
            t.MouseIn(x, y, c, d);
            t.Render();
        }
        // Outside the visibility test, so a hidden box that holds the focus is recorded as well.
        // When no box has the focus the two indexes keep their earlier values.
        if (t.GetFocus()) {
            eo::FocusFormIndex = w;
            eo::FocusTextBoxIndex = static_cast<int16_t>(j);
        }
    }
    for (int32_t j = 1; j <= f.ListBoxes.UBound(); ++j) {
        tk::UI_clsListBox& l = f.ListBoxes(j);
        Rebase(l, dx, dy);
        if (!l.Visible()) continue;
        if (active() && l.MouseIn(x, y, clicked(), down(), PassFlag(eo::MouseDblClicked)) == kHitClick)
            Mod_Events::ListBoxClick(w, static_cast<int16_t>(j));
        if (l.Visible()) l.Render();
    }
    for (int32_t j = 1; j <= f.Buttons.UBound(); ++j) {
        tk::UI_clsButton& b = f.Buttons(j);
        Rebase(b, dx, dy);
        if (!b.Visible()) continue;
        // Buttons also answer in the selected window while it is not Active, unlike the labels and
        // list boxes above.
        if (active() || w == sel.window) {
            const int16_t r = b.MouseIn(fx, fy, clicked(), down(), tk::kFalse);
            if (r == kHitHover) Mod_Events::ButtonMouseMove(w, static_cast<int16_t>(j));
            else if (r == kHitClick) Mod_Events::ButtonClick(w, static_cast<int16_t>(j));
        }
        if (b.Visible()) b.Render();
    }
    for (int32_t j = 1; j <= f.ScrollBars.UBound(); ++j) {
        tk::UI_clsScrollBar& s = f.ScrollBars(j);
        Rebase(s, dx, dy);
        if (s.Visible()) s.Render();
    }
    // Once a box reports a click no further box is polled, since comboHit is tested before
    // MouseIn. With three boxes the poll runs 3, 2, 1 while the drawing runs 1, 2, 3.
    bool comboHit = false;
    const int32_t combos = f.ComboBoxes.UBound();
    for (int32_t j = 1; j <= combos; ++j) {
        tk::UI_clsComboBox& c = f.ComboBoxes(j);
        c.SetLeft(c.Left() + static_cast<float>(dx));
        c.SetTop(c.Top() + static_cast<float>(dy));
        // Polled from the last box to the first; the polled box's own visibility gates its poll.
        tk::UI_clsComboBox& polled = f.ComboBoxes(combos + 1 - j);
        if (polled.Visible() && active() && !comboHit && polled.MouseIn(x, y, down(), clicked()) == kHitClick)
            comboHit = true;
        if (c.Visible()) c.Render();
    }
    for (int32_t j = 1; j <= f.Louvers.UBound(); ++j) {
        tk::UI_clsLouver& l = f.Louvers(j);
        l.SetLeft(l.Left() + dx);
        l.SetTop(l.Top() + dy);
        if (l.Visible()) l.Render(tk::kFalse);
    }
    for (int32_t j = 1; j <= f.CmdFormats.UBound(); ++j) {
        tk::UI_clsCmdFormat& c = f.CmdFormats(j);
        Rebase(c, dx, dy);
        if (!c.Visible()) continue;
        if (active()) c.MouseIn(fx, fy, clicked(), down());
        if (c.Visible()) c.Render();
    }
    for (int32_t j = 1; j <= f.TreeViews.UBound(); ++j) {
        tk::UI_clsTreeView& t = f.TreeViews(j);
        Rebase(t, dx, dy);
        if (!t.Visible()) continue;
        if (active()) {
            int16_t node = 0;
            t.MouseIn(fx, fy, down(), clicked(), node);
        }
        if (t.Visible()) t.Render();
    }
    for (int32_t j = 1; j <= f.ListViews.UBound(); ++j) {
        tk::UI_clsListView& l = f.ListViews(j);
        Rebase(l, dx, dy);
        if (!l.Visible()) continue;
        if (active()) l.MouseIn(x, y, down(), clicked());
        if (l.Visible()) l.Render();
    }
    // Grouped lists answer the mouse inside their drawing: while the window is not Active they
    // are drawn with the pointer nowhere, so they neither hover, select nor take the wheel. What
    // they answer (a line or link clicked) has no handler in the hall.
    for (int32_t j = 1; j <= f.ListBoxExs.UBound(); ++j) {
        tk::UI_clsListBoxEx& l = f.ListBoxExs(j);
        Rebase(l, dx, dy);
        if (!l.Visible()) continue;
        if (active()) l.Render(x, y, clicked(), down(), PassFlag(eo::MouseDblClicked));
        else l.Render(kNowhere, kNowhere, tk::kFalse, tk::kFalse, tk::kFalse);
    }
    for (int32_t j = 1; j <= f.Animations.UBound(); ++j) {
        tk::UI_clsAnimation& a = f.Animations(j);
        Rebase(a, dx, dy);
        if (!a.Visible()) continue;
        if (active() && a.MouseIn(x, y, clicked(), down(), tk::kFalse) == kHitClick)
            Mod_Events::Animations_Click(w, static_cast<int16_t>(j));
        // The click handler may have hidden the animation; then it is neither shown nor reported
        // as over.
        if (!a.Visible()) continue;
        a.ShowAnimation();
        if (a.isOver()) Mod_Events::Sim_AnimationOver(w, static_cast<int16_t>(j));
    }
    // The position the controls now match. Without it the next pass would shift them by the same
    // distance again.
    f.LayoutLeft = form.Left();
    f.LayoutTop = form.Top();
}

}  // namespace

void FormsRender(int32_t& x, int32_t& y) {
    const Selection sel = ReadSelection();

    // Clamp to the client area; a picture held at an edge ends as a click.
    bool edge = false;
    // The lower limit is 1, not 0, and a pointer exactly on a limit already counts as at the edge.
    // As x and y are references, the caller gets the clamped position too.
    if (x <= 1) x = 1, edge = true;
    if (y <= 1) y = 1, edge = true;
    if (x >= eo::ScreenWidth) x = static_cast<int32_t>(eo::ScreenWidth), edge = true;
    if (y >= eo::ScreenHeight) y = static_cast<int32_t>(eo::ScreenHeight), edge = true;
    // Turning the press into a click before the windows are visited lets VisitWindow handle it as
    // a click in this same frame.
    if (sel.kind == u"Picture" && edge && eo::MouseIsDown) {
        eo::MouseIsDown = false;
        eo::MouseClicked = true;
    }
    eo::PeekMsg();

    // The selected window (any visible one when none is selected) to the front.
    {
        // A copy, since ToFront rearranges the live list. The search runs from the top down: with
        // a selected window only that one qualifies, otherwise the topmost visible one does. A
        // selected window that is hidden moves nothing.
        const std::vector<int16_t> order = FormOrder();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            tk::UI_clsForm& form = Forms(*it).DxForm();
            if (!form.Visible() || (sel.window != 0 && *it != sel.window)) continue;
            // This early hit test passes no double click and drops the answer; the window's events
            // are raised in VisitWindow.
            if (form.Active() && (sel.window == 0 || sel.index == 0))
                form.MouseIn(static_cast<float>(x), static_cast<float>(y), PassFlag(eo::MouseClicked),
                             PassFlag(eo::MouseIsDown), tk::kFalse, 0);
            ToFront(*it);
            break;
        }
    }
    // The hall notice window stays on top.
    if (eo::RoomMsgForm > 0 && eo::RoomMsgForm <= FormCount()) {
        // Done after the selected window is raised, so a visible notice window ends up last in the
        // list and is drawn over it.
        const auto& order = FormOrder();
        if (std::find(order.begin(), order.end(), eo::RoomMsgForm) != order.end() &&
            Forms(eo::RoomMsgForm).DxForm().Visible())
            ToFront(eo::RoomMsgForm);
    }
    eo::PeekMsg();

    // Handlers can change the list during the pass. Positions past the starting count wait for the
    // next frame, and the size test ends the loop if the list has become shorter.
    const int32_t count = static_cast<int32_t>(FormOrder().size());
    for (int32_t position = 1; position <= count; ++position) {
        if (position > static_cast<int32_t>(FormOrder().size())) break;
        const int16_t w = FormOrder()[static_cast<size_t>(position - 1)];
        if (!Forms(w).DxForm().Visible()) continue;
        VisitWindow(w, sel, x, y);
    }

    // Menus come after the windows, so they are drawn on top. They take the pointer from
    // Mod_EngineOper instead of x and y.
    for (int32_t i = 1; i <= Menus().UBound(); ++i) {
        tk::UI_clsMenu& menu = Menus()(i);
        menu.MouseIn(static_cast<float>(eo::MouseX), static_cast<float>(eo::MouseY), PassFlag(eo::MouseClicked),
                     PassFlag(eo::MouseIsDown));
        menu.Render();
    }
}

}  // namespace Mod_Form
