/*
 * Shows a short text in a small box and holds the caller in a message loop until the box is
 * hidden. The window is created on the first showing and reused; closing only hides it, and that
 * is what ends the loop. Mouse moves over the button and over the box swap the button's picture,
 * with OkTag remembering which one is up. The destructor destroys the window, whose handlers hold
 * a pointer to this object.
 */
#include "hall/FrmShowTip.h"

#include <memory>

#include "hall/Mod_EngineOper.h"
#include "hall/ProgramResources.h"
#include "platform/window/Controls.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace win = platform::window;

namespace {
constexpr int kTipLabel = 1;
constexpr int kTipOk = 2;
constexpr int32_t kTipColour = 0xDEEDFF;  // RGB(222, 237, 255)
}  // namespace

FrmShowTip::~FrmShowTip() {
    if (hwnd_) win::DestroyWindow(hwnd_);
}

void FrmShowTip::Form_Load(win::HWND owner) {
    colour1_ = colour2_ = kTipColour;
    win::CreateParams p;
    p.width = 221;
    p.height = 123;
    p.style.caption = false;
    p.style.resizable = false;
    p.style.taskbar = false;
    p.style.keyPreview = true;
    p.style.topmost = true;
    // Centred on the screen when first shown; it keeps its place afterwards.
    p.owner = owner;
    p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return WndProc(h, m, w, l); };
    hwnd_ = win::CreateWindow(p);
    // The handle stays null on failure, so showTipMsg gives up and its next call tries again.
    if (!hwnd_) return;
    win::ControlParams label = win::ControlAt(win::ControlKind::Label, hwnd_, kTipLabel, 8, 40, 201, 33);
    label.centred = true;
    label.fontPoints = 9.75;
    lblTip_ = win::CreateControl(label);
    imgOk_ = win::CreateControl(win::ControlAt(win::ControlKind::Image, hwnd_, kTipOk, 59, 78, 106, 26));
    // The handler needs the procedure it replaces, which is known only once SetWindowProc returns;
    // the shared holder lets the lambda be made first and the value filled in after.
    auto previous = std::make_shared<win::PreviousProc>();
    *previous = win::SetWindowProc(imgOk_, [this, previous](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        // The tag test loads the hover picture once on entering the button, not on every move.
        if (m == win::WM_MOUSEMOVE && OkTag != u"413") {
            Mod_Function::SaveFileFromRes(413, u"GIF", imgOk_);
            OkTag = u"413";
        }
        return (*previous)(h, m, w, l);
    });
    // Resource 411 is the box's background, 412 the button at rest and 413 the button under the
    // mouse.
    Mod_Function::SaveFileFromRes(411, u"GIF", hwnd_);
    Mod_Function::SaveFileFromRes(412, u"GIF", imgOk_);
    OkTag = u"412";
}

void FrmShowTip::showTipMsg(win::HWND parent, int16_t type, const std::u16string& text) {
    if (text.empty() || !win::IsWindowVisible(parent)) return;
    // The owner is the parent of this first showing; later parents are only tested for visibility.
    if (!hwnd_) Form_Load(parent);
    if (!hwnd_) return;
    win::ShowWindow(hwnd_, win::SW_HIDE);
    // The colour is set only when the type changes, and a type other than 1 or 2 keeps the last
    // colour.
    if (type == 1 && Tag != u"1") {
        Tag = u"1";
        win::SetControlTextColor(lblTip_, colour1_);
        ++ColourChanges;
    } else if (type == 2 && Tag != u"2") {
        Tag = u"2";
        win::SetControlTextColor(lblTip_, colour2_);
        ++ColourChanges;
    }
    win::SetWindowText(lblTip_, text);
    win::ShowWindow(hwnd_, win::SW_SHOW);
    win::SetForegroundWindow(hwnd_);
    win::SetFocus(hwnd_);
    // Runs before the wait, so a callback that calls Close lets showTipMsg return without entering
    // the loop.
    if (OnShown) OnShown(text);
    // The modal wait: window messages and the hall connection's events go on meanwhile, the
    // loop sleeping between them as a login-window pass does.
    ++depth_;
    // A nested showing waits on this same window, so one Close ends the inner loop and then the
    // outer one, unless the box is shown again in between. The IsWindow test also ends the wait if
    // the window is destroyed.
    while (win::IsWindow(hwnd_) && win::IsWindowVisible(hwnd_))
        Mod_EngineOper::ProcessMessages(Mod_EngineOper::ModalWaitMs());
    --depth_;
}

void FrmShowTip::Close() {
    if (hwnd_) win::ShowWindow(hwnd_, win::SW_HIDE);
}

win::LRESULT FrmShowTip::WndProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    switch (msg) {
    case win::WM_COMMAND:
        if (win::LOWORD(w) == kTipOk && win::HIWORD(w) == win::STN_CLICKED) Close();
        return 0;
    case win::WM_CHAR:
        // 13 is the carriage return that Enter sends.
        if (w == 13) Close();
        return 0;
    case win::WM_LBUTTONDOWN:
        win::ReleaseCapture();
        // Reported as a press on a caption, which this box lacks, so that the system drags it.
        win::SendMessage(h, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
        return 0;
    case win::WM_MOUSEMOVE:
        // A move that reaches the box itself means the mouse is off the button, so the resting
        // picture returns.
        if (OkTag != u"412") {
            Mod_Function::SaveFileFromRes(412, u"GIF", imgOk_);
            OkTag = u"412";
        }
        return 0;
    case win::WM_CLOSE:
        return 0;  // no frame, no closing from the desktop
    default:
        return win::DefWindowProc(h, msg, w, l);
    }
}
