/*
 * Runs one frame of the hall's interface: UIRender begins the toolkit scene, lets ControlRender
 * settle activity and focus, has the forms and the tooltip drawn, ends the scene and clears the
 * click flags. ControlRender has to come before FormsRender because it decides which window is
 * active. ActiveForm and PressForm carry that decision to other code and to the next frame. The
 * work is cut into lambdas handed to Trap, so a return inside one ends that piece and the frame
 * goes on.
 */
#include "hall/Mod_EngineOperUI.h"

#include <string>

#include "hall/HallWindows.h"
#include "hall/Mod_FormPass.h"
#include "hall/Mod_FunctionLobby.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "toolkit/core/UI_clsInit.h"

namespace Mod_EngineOper {

namespace {

namespace tk = toolkit;
constexpr char kUiModule[] = "Mod_EngineOper";
// Borrowed, not owned: nothing here deletes it, so whoever sets it keeps the object alive or sets
// null first.
tk::UI_clsInit* g_uiToolkit = nullptr;

int16_t UiFlag(bool b) { return b ? tk::kTrue : tk::kFalse; }

void UiStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kUiModule, f); }

// Borders included.
bool PointInWindow(tk::UI_clsForm& form, int32_t x, int32_t y) {
    // Both edges count: with Left 100 and width 50, x from 100 through 150 is inside. Windows that
    // touch share a border column, and the scan order decides between them.
    return form.Left() <= x && x <= form.Left() + form.width() && form.Top() <= y && y <= form.Top() + form.height();
}

// Phase 4: the screen-level controls of entry 0, drawn and polled, their results dropped.
void ScreenControls(int32_t x, int32_t y, bool clicked, bool down) {
    const char* proc = "ControlRender";
    Mod_Form::FormRecord& e = Mod_Form::Forms(0);
    // Taken once, so all controls of this pass get the same flags even if a handler clears the
    // live ones midway.
    const int16_t c = UiFlag(clicked), d = UiFlag(down);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Indexes run from 1 through UBound and slot 0 is left out, as in the loops below. The return
    // skips one hidden control, not the rest of the loop.
    for (int32_t i = 1; i <= e.Buttons.UBound(); ++i)
        UiStep(proc, [&] {
            if (!e.Buttons(i).Visible()) return;
            e.Buttons(i).MouseIn(fx, fy, c, d, tk::kFalse);
            e.Buttons(i).Render();
        });
    for (int32_t i = 1; i <= e.Labels.UBound(); ++i)
        UiStep(proc, [&] {
            if (!e.Labels(i).Visible()) return;
            e.Labels(i).MouseIn(fx, fy, c, d, tk::kFalse);
            e.Labels(i).Render();
        });
    for (int32_t i = 1; i <= e.ListBoxes.UBound(); ++i)
        UiStep(proc, [&] {
            if (!e.ListBoxes(i).Visible()) return;
            e.ListBoxes(i).MouseIn(x, y, c, d, UiFlag(MouseDblClicked));
            e.ListBoxes(i).Render();
        });
    for (int32_t i = 1; i <= e.Pictures.UBound(); ++i)
        UiStep(proc, [&] {
            if (!e.Pictures(i).Visible()) return;
            e.Pictures(i).MouseIn(x, y, c, d, tk::kFalse, 0);
            e.Pictures(i).Render(tk::kFalse);
        });
    for (int32_t i = 1; i <= e.ProgressBars.UBound(); ++i)
        UiStep(proc, [&] {
            // The value takes the place of a visibility test: a bar at 0 is neither polled nor
            // drawn.
            if (e.ProgressBars(i).Value() == 0) return;
            e.ProgressBars(i).MouseIn(x, y, c, d, tk::kFalse);
            e.ProgressBars(i).Render();
        });
    for (int32_t i = 1; i <= e.ScrollBars.UBound(); ++i)
        UiStep(proc, [&] {
            if (e.ScrollBars(i).Value() == 0) return;
            e.ScrollBars(i).Render();
            e.ScrollBars(i).MouseIn(x, y, c, d);
        });
    for (int32_t i = 1; i <= e.TextBoxes.UBound(); ++i) UiStep(proc, [&] { e.TextBoxes(i).Render(); });
    // Phase 2 has already settled this flag, so an active window keeps the mouse from the
    // animations behind it. ShowAnimation still runs for them.
    const bool entryActive = e.DxForm().Active() != 0;
    for (int32_t i = 1; i <= e.Animations.UBound(); ++i)
        UiStep(proc, [&] {
            tk::UI_clsAnimation& a = e.Animations(i);
            if (entryActive && a.Visible()) a.MouseIn(x, y, c, d, UiFlag(MouseDblClicked));
            a.ShowAnimation();
        });
    for (int32_t i = 1; i <= e.Louvers.UBound(); ++i)
        UiStep(proc, [&] {
            if (i == 2 || !e.Louvers(i).Visible()) return;
            e.Louvers(i).Render(tk::kFalse);
        });
}

}  // namespace

void SetUiToolkit(tk::UI_clsInit* ui) { g_uiToolkit = ui; }
tk::UI_clsInit* UiToolkit() { return g_uiToolkit; }

void UIRender() {
    const char* proc = "UIRender";
    UiStep(proc, [] {
        // With no toolkit set, the begin and end calls are skipped but the passes between them
        // still run.
        if (g_uiToolkit) g_uiToolkit->BeginRender();
    });
    UiStep(proc, [] { ControlRender(MouseX, MouseY, MouseClicked, MouseIsDown); });
    UiStep(proc, [] { Mod_Form::FormsRender(MouseX, MouseY); });
    UiStep(proc, [] {
        tk::UI_clsToolTip& tip = Mod_Function::SharedTooltip();
        if (tip.Visible()) tip.Render();
    });
    UiStep(proc, [] {
        if (g_uiToolkit) g_uiToolkit->EndRender();
    });
    // Cleared after the passes have read them, so one click acts in one frame. MouseIsDown is left
    // alone because a held button has to last across frames.
    MouseClicked = false;
    MouseDblClicked = false;
}

void ControlRender(int32_t& x, int32_t& y, bool& clicked, bool& down) {
    const char* proc = "ControlRender";
    // A copy, so a change of the window order during the pass cannot disturb the positions used
    // below.
    const std::vector<int16_t> order = Mod_Form::FormOrder();
    const int32_t count = static_cast<int32_t>(order.size());
    // Positions count from 1, the lowest window, to count, the topmost; position 1 reads order[0].
    auto windowAt = [&](int32_t position) { return order[static_cast<size_t>(position - 1)]; };

    // Phase 1: the focused text box of an active window, from the top.
    int16_t focusForm = 0, focusIndex = 0;
    for (int32_t i = count; i >= 1 && focusForm == 0; --i) {
        const int16_t w = windowAt(i);
        UiStep(proc, [&] {
            Mod_Form::FormRecord& f = Mod_Form::Forms(w);
            // Activity is still what was left before this pass, since phase 2 changes it further
            // down.
            if (!f.DxForm().Active()) return;
            for (int32_t j = 1; j <= f.TextBoxes.UBound(); ++j)
                if (f.TextBoxes(j).GetFocus()) {
                    focusForm = w;
                    focusIndex = static_cast<int16_t>(j);
                    return;
                }
        });
    }

    // Phase 2: the active window.
    bool found = false;
    int32_t foundPos = 0;
    // Hit testing waits while a menu is selected or a press is being held. The windows then keep
    // their Active flags from before, apart from what the press rule below sets.
    if (SelectedControlKey.find(u"Menu") == std::u16string::npos && PressForm == -1) {
        for (int32_t i = count; i >= 1; --i) {
            const int16_t w = windowAt(i);
            UiStep(proc, [&] {
                tk::UI_clsForm& form = Mod_Form::Forms(w).DxForm();
                if (!form.Visible()) return;
                // Scanning from the top, the first visible window that holds the point wins, and
                // the later ones fall to the branch that deactivates them.
                if (!found && PointInWindow(form, x, y)) {
                    form.SetActive(tk::kTrue);
                    ActiveForm = w;
                    found = true;
                    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                    // The pixel test is made for a click alone; a pointer that merely hovers
                    // activates a window by its rectangle.
                    if (clicked && form.CheckRect(fx, fy, UiFlag(clicked), UiFlag(down)) == 0) {
                        // A transparent pixel: the lowest other window that holds the point.
                        form.SetActive(tk::kFalse);
                        found = false;
                        for (int32_t j = 1; j <= count; ++j) {
                            if (j == i) continue;
                            tk::UI_clsForm& other = Mod_Form::Forms(windowAt(j)).DxForm();
                            if (other.CheckRect(fx, fy, UiFlag(clicked), UiFlag(down)) > 0) {
                                other.SetActive(tk::kTrue);
                                found = true;
                                foundPos = j;
                                ActiveForm = windowAt(j);
                                break;
                            }
                        }
                    }
                } else if (i != foundPos) {
                    // The window chosen through a transparent pixel must survive the rest of the
                    // scan. If position 3 is transparent and position 1 takes the click, the scan
                    // later reaches 1, finds it equal to foundPos and leaves it active.
                    form.SetActive(tk::kFalse);
                }
            });
        }
    }
    if (!found) {
        ActiveForm = 0;
        // A held button keeps the pressed window active even when the pointer has left it, so a
        // drag is not lost to a window it passes over.
        if (down && PressForm > -1) {
            ActiveForm = PressForm;
            UiStep(proc, [] { Mod_Form::Forms(PressForm).DxForm().SetActive(tk::kTrue); });
            found = true;
        }
    }
    UiStep(proc, [&] { Mod_Form::Forms(0).DxForm().SetActive(UiFlag(!found)); });
    // Remembers where the press began. The test for -1 stops later frames of the same press from
    // replacing it.
    if (down && PressForm == -1) PressForm = ActiveForm;

    // Phase 3: one focus.
    if (focusForm > 0) {
        for (int32_t i = count; i >= 1; --i) {
            const int16_t w = windowAt(i);
            UiStep(proc, [&] {
                Mod_Form::FormRecord& f = Mod_Form::Forms(w);
                for (int32_t j = 1; j <= f.TextBoxes.UBound(); ++j)
                    if (!(w == focusForm && j == focusIndex)) f.TextBoxes(j).setFocus(tk::kFalse);
            });
        }
    }

    // Phase 4.
    ScreenControls(x, y, clicked, down);
}

void SceneMouseUp(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace Mod_EngineOper
