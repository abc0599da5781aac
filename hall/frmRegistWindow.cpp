/*
 * Presents the state kept in frmRegist as a window of native controls and carries the user's input
 * back to it. Form_Load builds the controls and registers Refresh as the state's Changed callback;
 * Refresh then writes to the controls only what differs from them. WndProc and ControlProc go the
 * other way and call the frmRegist handlers, whose changes can come back through Refresh. The
 * applied selection and focus and the shown picture numbers are remembered, so that the window's
 * own writing is told apart from the user's. Unload has to clear the callback, because it holds a
 * pointer to this object.
 */
#include "hall/frmRegistWindow.h"

#include <memory>
#include <string>

#include "hall/ProgramResources.h"
#include "hall/RegistForm.h"
#include "hall/RegistInputRules.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Controls.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messages.h"
#include "platform/window/Timer.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace win = platform::window;

namespace {

constexpr char kRegistWindowModule[] = "frmRegist";
constexpr int kRegistWidth = 333, kRegistHeight = 346;
constexpr int kRegistBackground = 400;
constexpr uintptr_t kRegistCapsTimer = 1;

// Control ids: boxes 1-5, labels 10-14, marks 21-26, buttons 31-34.
constexpr int kRegistBoxId = 0, kRegistLabelId = 0, kRegistMarkId = 20, kRegistButtonId = 30;
constexpr int kRegistCancelId = 40, kRegistTipId = 41;

// Entry 0 is unused in both tables, so that boxes and marks are looked up by their numbers from 1.
constexpr int kRegistBoxTops[6] = {0, 64, 102, 169, 207, 247};
constexpr int kRegistMarkTops[7] = {0, 61, 99, 136, 166, 204, 243};

// frmRegist's colours (red in the low byte) as the controls take them (0xRRGGBB).
int32_t RegistControlColour(uint32_t colour) {
    // Swaps the red and blue bytes and keeps green: 0x0000F4, a pure red of 244, becomes 0xF40000.
    return static_cast<int32_t>((colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF));
}

void RegistWindowStep(const char* proc, const std::function<void()>& f) {
    platform::sys::Trap(proc, kRegistWindowModule, f);
}

}  // namespace

// The state's callback and the window procedures hold this object's address, so they must go
// before it does.
frmRegistWindow::~frmRegistWindow() { Unload(); }

void frmRegistWindow::Unload() {
    if (!hwnd_) return;
    // Cleared before the window is destroyed, so that no state change during the teardown
    // refreshes controls that are going away.
    frmRegist::Window().Changed = nullptr;
    win::KillTimer(hwnd_, kRegistCapsTimer);
    win::DestroyWindow(hwnd_);
    hwnd_ = 0;
    // The child controls are destroyed with their parent window; only the handles are left to
    // forget.
    boxes_ = {};
    labels_ = {};
    marks_ = {};
    buttons_ = {};
    imgCancel_ = labTip_ = 0;
}

void frmRegistWindow::Subclass(win::HWND control) {
    // The new procedure has to exist before SetWindowProc can return the old one, so both share a
    // slot that is filled by the assignment. The lambda keeps the slot alive for as long as the
    // control uses it.
    auto previous = std::make_shared<win::PreviousProc>();
    *previous = win::SetWindowProc(control, [this, previous](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        const win::LRESULT mine = ControlProc(h, m, w, l);
        // A result other than 0 would end the message here. ControlProc returns 0 on each of its
        // paths, so the control's own procedure also sees what was handled.
        return mine ? mine : (*previous)(h, m, w, l);
    });
}

void frmRegistWindow::Form_Load(win::HWND owner) {
    // A repeated load starts from nothing: the earlier window, its timer and its callback are
    // removed first.
    Unload();
    win::CreateParams p;
    p.width = kRegistWidth;
    p.height = kRegistHeight;
    p.style.caption = false;
    p.style.resizable = false;
    p.style.taskbar = false;
    p.style.keyPreview = true;
    p.owner = owner;
    p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return WndProc(h, m, w, l); };
    hwnd_ = win::CreateWindow(p);
    // With no window hwnd_ stays 0, and Show, Refresh and Unload then return at once.
    if (!hwnd_) return;
    Mod_Function::SaveFileFromRes(kRegistBackground, u"GIF", hwnd_);

    for (int i = 1; i <= 5; ++i) {
        const frmRegist::TextBox& state = frmRegist::TextBoxs(static_cast<int16_t>(i));
        win::ControlParams box =
            win::ControlAt(win::ControlKind::Edit, hwnd_, kRegistBoxId + i, 106, kRegistBoxTops[i], 165, 16);
        box.textColor = RegistControlColour(frmRegist::kTextColour);
        box.backColor = 0x000000;
        box.fontName = u"\u96c5\u9ed1";  // 雅黑
        box.fontPoints = 10;
        box.maxLength = state.MaxLength;
        box.passwordChar = state.PasswordChar ? u'*' : 0;
        boxes_[i] = win::CreateControl(box);
        // The subclass reports the focus arriving in a box, which WndProc has no case for.
        Subclass(boxes_[i]);
    }
    for (int i = 10; i <= 14; ++i) {
        // Label 10 belongs to box 1 and label 14 to box 5. Each sits 4 pixels under its 16 pixel
        // high box, so label 10 is at 64 + 16 + 4 = 84.
        const int above = i - 9;
        win::ControlParams label = win::ControlAt(win::ControlKind::Label, hwnd_, kRegistLabelId + i, 106,
                                                  kRegistBoxTops[above] + 16 + 4, 165, 15);
        label.fontPoints = 9;
        label.textColor = RegistControlColour(frmRegist::kHintColour);
        labels_[i - 10] = win::CreateControl(label);
    }
    for (int i = 1; i <= 6; ++i) {
        win::ControlParams mark =
            win::ControlAt(win::ControlKind::Image, hwnd_, kRegistMarkId + i, 292, kRegistMarkTops[i], 21, 21);
        // Marks start hidden; Refresh shows those the state has visible.
        mark.visible = false;
        marks_[i] = win::CreateControl(mark);
    }
    // Places of the four picture buttons as x, y, width and height, with entry 0 unused.
    const struct {
        int x, y, w, h;
    } places[5] = {{0, 0, 0, 0}, {302, 7, 25, 25}, {142, 136, 19, 19}, {216, 136, 19, 19}, {40, 288, 106, 26}};
    for (int i = 1; i <= 4; ++i) {
        buttons_[i] = win::CreateControl(win::ControlAt(win::ControlKind::Image, hwnd_, kRegistButtonId + i,
                                                        places[i].x, places[i].y, places[i].w, places[i].h));
        Subclass(buttons_[i]);
    }
    imgCancel_ = win::CreateControl(win::ControlAt(win::ControlKind::Image, hwnd_, kRegistCancelId, 189, 288, 106, 26));
    Subclass(imgCancel_);
    win::ControlParams tip = win::ControlAt(win::ControlKind::Label, hwnd_, kRegistTipId, 56, 45, 221, 16);
    tip.text = u"CapsLock\u5927\u5199\u952e\u5df2\u5f00\u542f";  // CapsLock大写键已开启
    tip.textColor = 0xF40000;  // RGB(244, 0, 0)
    tip.fontPoints = 9;
    tip.visible = false;
    labTip_ = win::CreateControl(tip);

    // The new image controls hold no picture yet. A number left from an earlier window would make
    // ShowPicture skip the loading.
    markShown_ = {};
    buttonShown_ = {};
    cancelShown_ = 0;
    timerRunning_ = false;
    // Registered once all controls exist, because Refresh reads every handle. The call after it
    // brings in the state as it already stands.
    frmRegist::Window().Changed = [this] { Refresh(); };
    Refresh();
}

void frmRegistWindow::Show(win::HWND login, bool visible) {
    if (!hwnd_) return;
    if (!visible) {
        win::ShowWindow(hwnd_, win::SW_HIDE);
        return;
    }
    win::RECT r{};
    if (login && win::GetWindowRect(login, &r)) {
        // Centres the window across the login window and lines up the bottom edges. A login window
        // at left 100, top 50, 800 wide and 600 high gives x = 100 + 467 / 2 = 333 and y = 50 +
        // 600 - 346 = 304.
        const int width = r.right - r.left, height = r.bottom - r.top;
        win::MoveWindow(hwnd_, r.left + (width - kRegistWidth) / 2, r.top + height - kRegistHeight, kRegistWidth,
                        kRegistHeight);
    }
    win::ShowWindow(hwnd_, win::SW_SHOW);
    win::SetForegroundWindow(hwnd_);
    // Runs after the window is shown, because the keyboard focus is only applied while it is
    // visible.
    Refresh();
}

bool frmRegistWindow::Visible() const { return hwnd_ && win::IsWindowVisible(hwnd_); }

// `shown` is the caller's memory of the picture in this control, so a refresh does not load the
// same resource again. A number of 0 or less empties the image.
void frmRegistWindow::ShowPicture(win::HWND image, int32_t picture, int32_t& shown) {
    if (picture == shown) return;
    shown = picture;
    if (picture > 0) Mod_Function::SaveFileFromRes(picture, u"GIF", image);
    else win::SetImageFile(image, "");
}

void frmRegistWindow::Refresh() {
    if (!hwnd_ || refreshing_) return;
    // Writing to a control sends messages that can change the state and call Refresh again. The
    // flag makes such a nested call return at once instead of recursing.
    refreshing_ = true;
    frmRegist::Form& f = frmRegist::Window();
    for (int i = 1; i <= 5; ++i) {
        const frmRegist::TextBox& b = f.Boxes[i];
        // The text is written only when it differs, since setting it would throw the user's caret
        // back.
        const bool textChanged = win::GetWindowText(boxes_[i]) != b.Text;
        if (textChanged) win::SetWindowText(boxes_[i], b.Text);
        const std::pair<int32_t, int32_t> selection{b.SelStart, b.SelLength};
        // The selection is compared with the one last applied, not with the control's, so a caret
        // the user moved is left alone. After a text change it is always set again, because the
        // new text has reset it.
        if (textChanged || selection != appliedSelection_[i]) {
            win::SetEditSelection(boxes_[i], b.SelStart, b.SelStart + b.SelLength);
            appliedSelection_[i] = selection;
        }
    }
    for (int i = 10; i <= 14; ++i) {
        const frmRegist::Label& l = f.HintLabels[i];
        const win::HWND c = labels_[i - 10];
        if (win::GetWindowText(c) != l.Caption) win::SetWindowText(c, l.Caption);
        const int32_t colour = RegistControlColour(l.ForeColor);
        if (win::GetControlTextColor(c) != colour) win::SetControlTextColor(c, colour);
        if (win::IsWindowVisible(c) != l.Visible) win::ShowWindow(c, l.Visible ? win::SW_SHOW : win::SW_HIDE);
    }
    for (int i = 1; i <= 6; ++i) {
        const frmRegist::Image& m = f.Marks[i];
        ShowPicture(marks_[i], m.Picture, markShown_[i]);
        if (win::IsWindowVisible(marks_[i]) != m.Visible) win::ShowWindow(marks_[i], m.Visible ? win::SW_SHOW : win::SW_HIDE);
    }
    for (int i = 1; i <= 4; ++i) {
        const frmRegist::Image& b = f.PictureButtons[i];
        ShowPicture(buttons_[i], b.Picture, buttonShown_[i]);
        if (win::IsWindowEnabled(buttons_[i]) != b.Enabled) win::EnableWindow(buttons_[i], b.Enabled);
        if (win::IsWindowVisible(buttons_[i]) != b.Visible)
            win::ShowWindow(buttons_[i], b.Visible ? win::SW_SHOW : win::SW_HIDE);
    }
    ShowPicture(imgCancel_, f.ImgCancel.Picture, cancelShown_);
    // The CapsLock watch runs while the state has it on (a hidden window stops it).
    if (f.TimerEnabled != timerRunning_) {
        // The timer is started or stopped only when the state changes, as setting it at each
        // refresh would restart its 50 ms.
        timerRunning_ = f.TimerEnabled;
        if (timerRunning_) win::SetTimer(hwnd_, kRegistCapsTimer, 50);
        else win::KillTimer(hwnd_, kRegistCapsTimer);
    }
    if (win::IsWindowVisible(labTip_) != f.LabTipVisible) win::ShowWindow(labTip_, f.LabTipVisible ? win::SW_SHOW : win::SW_HIDE);
    // The keyboard follows the state's focus when the state moved it (the user's own moves
    // come the other way, through WM_SETFOCUS).
    if (!Visible()) appliedFocus_ = 0;
    else if (f.Focused != appliedFocus_ && (!focusAllowed_ || focusAllowed_())) {
        // When focusAllowed_ refuses, this is not reached and a later Refresh tries again. A value
        // outside 1 to 5 is recorded too, but moves no keyboard focus. Hiding the window resets
        // the record to 0, so the focus is applied again at the next showing.
        appliedFocus_ = f.Focused;
        if (f.Focused >= 1 && f.Focused <= 5 && win::GetFocus() != boxes_[f.Focused]) win::SetFocus(boxes_[f.Focused]);
    }
    refreshing_ = false;
}

int frmRegistWindow::BoxOf(win::HWND control) const {
    // The null test matters: a box without a window has handle 0 and would otherwise match when
    // nothing has the focus.
    for (int i = 1; i <= 5; ++i)
        if (control && boxes_[i] == control) return i;
    return 0;
}

void frmRegistWindow::TextBoxs_Change(int index) {
    const std::u16string text = win::GetWindowText(boxes_[index]);
    frmRegist::TextBox& b = frmRegist::TextBoxs(static_cast<int16_t>(index));
    // The window's own writing of the state's text comes back here: nothing to clean.
    if (text == b.Text) return;
    // The caret is read before the handler runs, because the handler can lead to a Refresh that
    // rewrites the box.
    int start = 0, end = 0;
    win::GetEditSelection(boxes_[index], &start, &end);
    b.Text = text;
    b.SelStart = end;
    b.SelLength = 0;
    // Recorded as already applied, so Refresh moves the caret only if the handler changes the text
    // or the selection.
    appliedSelection_[index] = {b.SelStart, b.SelLength};
    RegistWindowStep("TextBoxs_Change", [index] { frmRegist::TextBoxs_Change(static_cast<int16_t>(index)); });
}

win::LRESULT frmRegistWindow::WndProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    switch (msg) {
    case win::WM_COMMAND: {
        // The low word is the control's id and the high word its notification. The box ids start
        // from a base of 0, so id 3 is box 3.
        const int id = win::LOWORD(w);
        const int code = win::HIWORD(w);
        if (code == win::EN_CHANGE && id >= kRegistBoxId + 1 && id <= kRegistBoxId + 5) TextBoxs_Change(id - kRegistBoxId);
        else if (code == win::STN_CLICKED && id == kRegistCancelId)
            RegistWindowStep("ImgCancel_Click", [] { frmRegist::ImgCancel_Click(); });
        return 0;
    }
    case win::WM_CHAR:
        // Key preview: Enter anywhere in the window is the submit.
        if (w == 13) RegistWindowStep("Form_KeyPress", [] { frmRegist::Form_KeyPress(13); });
        return 0;
    case win::WM_KEYDOWN:
        if (w == win::VK_CAPITAL) {
            RegistWindowStep("Form_KeyDown", [] { frmRegist::Form_KeyDown(20, 0); });
        } else if (w == win::VK_TAB) {
            // When the keyboard is on no box, Tab starts from the box the state considers focused.
            // The box number travels in the second argument, where the CapsLock call passes 0.
            int box = BoxOf(win::GetFocus());
            if (box == 0) box = frmRegist::Window().Focused;
            RegistWindowStep("TextBoxs_KeyDown", [box] { frmRegist::Form_KeyDown(9, static_cast<int16_t>(box)); });
        }
        return 0;
    case win::WM_TIMER:
        // The state is asked again because a timer message already queued still arrives after
        // KillTimer.
        if (w == kRegistCapsTimer && frmRegist::Window().TimerEnabled) {
            const int16_t caps = win::GetKeyState(win::VK_CAPITAL);
            // The low bit is the toggle and the top bit says the key is down. 0x0001 counts as on
            // and 0x8001 does not, so the hint waits until the key is let go.
            const bool on = (caps & 1) != 0 && (caps & 0x8000) == 0;
            RegistWindowStep("Timer1_Timer", [on] { frmRegist::Timer1_Timer(on); });
        }
        return 0;
    case win::WM_LBUTTONDOWN:
        // The window has no caption, so a press on its body is passed on as a caption press and
        // the system moves the window. The capture must be released first for that move to start.
        win::ReleaseCapture();
        win::SendMessage(h, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
        return 0;
    case win::WM_MOUSEMOVE:
        RegistWindowStep("Form_MouseMove", [] { frmRegist::Form_MouseMove(); });
        return 0;
    case win::WM_CLOSE:
        return 0;  // no frame: closing is the close button's
    default:
        return win::DefWindowProc(h, msg, w, l);
    }
}

win::LRESULT frmRegistWindow::ControlProc(win::HWND control, win::UINT msg, win::WPARAM, win::LPARAM) {
    if (msg == win::WM_SETFOCUS) {
        // The user put the keyboard into a box (a message about an earlier move is stale).
        const int box = BoxOf(control);
        // When Refresh moved the keyboard itself, the state already names this box and nothing is
        // reported back.
        if (box != 0 && win::GetFocus() == control && Visible() && frmRegist::Window().Focused != box) {
            // Recorded before the state is told, so the Refresh this may cause does not take the
            // user's move for one of the state's own.
            appliedFocus_ = box;
            RegistWindowStep("TextBoxs_GotFocus", [box] { frmRegist::SetFocus(static_cast<int16_t>(box)); });
        }
        return 0;
    }
    int button = 0;
    for (int i = 1; i <= 4; ++i)
        if (buttons_[i] == control) button = i;
    // The four picture buttons act on the press. The cancel picture only reports moves here; its
    // click reaches WndProc as a notification.
    if (msg == win::WM_LBUTTONDOWN && button != 0) {
        RegistWindowStep("Buttons_MouseDown", [button] { frmRegist::Buttons_MouseDown(static_cast<int16_t>(button)); });
    } else if (msg == win::WM_MOUSEMOVE && button != 0) {
        RegistWindowStep("Buttons_MouseMove", [button] { frmRegist::Buttons_MouseMove(static_cast<int16_t>(button)); });
    } else if (msg == win::WM_MOUSEMOVE && control == imgCancel_) {
        RegistWindowStep("ImgCancel_MouseMove", [] { frmRegist::ImgCancel_MouseMove(); });
    }
    return 0;
}
