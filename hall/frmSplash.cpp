/*
 * Runs the login window in two phases: Form_Load builds the input controls hidden behind a loading
 * picture, and showText reveals and enables them. WndProc receives the window's commands, keys and
 * mouse presses, while ControlProc sees the messages of the subclassed controls before their
 * previous procedures do. The enabled states of the login and close buttons double as gates that
 * many handlers test first, and the picture tags stop a mouse move from reloading a picture
 * already shown. A login that passes the checks here goes on to Mod_Room and then to the hall
 * services.
 */
#include "hall/frmSplash.h"

#include <algorithm>
#include <functional>

#include "hall/EventServices.h"
#include "hall/FrmShowTip.h"
#include "hall/HallServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/MyInfo.h"
#include "hall/ProgramResources.h"
#include "hall/RegistForm.h"
#include "hall/RegistInputRules.h"
#include "hall/frmRegistWindow.h"
#include "client/Mod_GameLog.h"
#include "client/logins/RememberedLogins.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Controls.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace win = platform::window;

namespace {

constexpr char kSplashModule[] = "frmSplash";

// Control ids.
enum SplashControl {
    kImgHide = 1,
    kTxtUsername,
    kTxtUserpwd,
    kUserList,
    kImgGou,
    kLblRegister,
    kLblForgetPwd,
    kBtnLogin,
    kBtnClose,
    kLblVer
};

// Runs a step through Trap under the procedure's and this module's name. The step returns nothing,
// so a result has to come back through a captured variable.
void SplashStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kSplashModule, f); }

win::HWND MakeControl(win::HWND parent, win::ControlKind kind, int id, int x, int y, int w, int h) {
    return win::CreateControl(win::ControlAt(kind, parent, id, x, y, w, h));
}

}  // namespace

frmSplash::~frmSplash() { Unload(); }

void frmSplash::Unload() {
    // The browser was created inside the window, so it goes first. Zeroing the handle lets Unload
    // run again harmlessly, as it does from Form_Load and the destructor.
    browser_.reset();
    if (hwnd_) win::DestroyWindow(hwnd_);
    hwnd_ = 0;
}

void frmSplash::Subclass(win::HWND control) {
    // The new procedure needs the old one, which is known only once SetWindowProc returns. The
    // shared cell is therefore captured empty and filled by the assignment. A zero from
    // ControlProc passes the message on to the old procedure.
    auto previous = std::make_shared<win::PreviousProc>();
    *previous = win::SetWindowProc(control, [this, previous](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        const win::LRESULT mine = ControlProc(h, m, w, l);
        return mine ? mine : (*previous)(h, m, w, l);
    });
}

void frmSplash::Form_Load(const std::u16string& noticeUrl) {
    Unload();
    win::CreateParams p;
    p.width = 457;
    p.height = 294;
    p.style.caption = false;
    p.style.resizable = false;
    p.style.keyPreview = true;
    p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return WndProc(h, m, w, l); };
    hwnd_ = win::CreateWindow(p);
    if (!hwnd_) return;
    // 1. The background.
    Mod_Function::SaveFileFromRes(288, u"GIF", hwnd_);

    // 2.-3. The controls at their places, hidden; the input ones disabled.
    imgHide_ = MakeControl(hwnd_, win::ControlKind::Image, kImgHide, 3, 157, 451, 111);
    // The same parameters serve both boxes: the password box keeps x, width, colours and the
    // hidden, disabled state, and changes only what is set again before the second CreateControl.
    win::ControlParams box = win::ControlAt(win::ControlKind::Edit, hwnd_, kTxtUsername, 158, 179, 112, 16);
    box.textColor = 0xFFFFFF;
    box.backColor = 0x000000;
    box.maxLength = 16;
    box.visible = box.enabled = false;
    txtUser_ = win::CreateControl(box);
    box.id = kTxtUserpwd;
    box.y = 219;
    box.height = 13;
    box.maxLength = 32;
    box.passwordChar = u'*';
    box.fontName = u"宋体";
    box.fontPoints = 9.75;
    txtPwd_ = win::CreateControl(box);
    // The list spans y 200 to 280 and so covers the password box at 219, which is why it stays
    // hidden until the account box is double-clicked.
    win::ControlParams list = win::ControlAt(win::ControlKind::ListBox, hwnd_, kUserList, 155, 200, 113, 80);
    list.textColor = 0xFFFFFF;
    list.backColor = 0x010100;
    list.fontPoints = 8.25;
    list.visible = false;
    list_ = win::CreateControl(list);
    imgGou_ = MakeControl(hwnd_, win::ControlKind::Image, kImgGou, 158, 243, 27, 23);
    lblRegister_ = MakeControl(hwnd_, win::ControlKind::Label, kLblRegister, 273, 177, 58, 16);
    lblForget_ = MakeControl(hwnd_, win::ControlKind::Label, kLblForgetPwd, 273, 217, 58, 16);
    btnLogin_ = MakeControl(hwnd_, win::ControlKind::Image, kBtnLogin, 363, 186, 73, 32);
    btnClose_ = MakeControl(hwnd_, win::ControlKind::Image, kBtnClose, 426, 8, 25, 25);
    win::ControlParams ver = win::ControlAt(win::ControlKind::Label, hwnd_, kLblVer, 4, 4, 40, 16);
    ver.text = u"V 1.0";
    ver.textColor = 0x161909;  // RGB(22, 25, 9)
    ver.visible = false;
    lblVer_ = win::CreateControl(ver);
    // Disabling matters beyond looks: LoginEnabled and CloseEnabled read these two buttons, so
    // Enter, Esc and dragging do nothing until showText.
    for (win::HWND c : {imgGou_, lblRegister_, lblForget_, btnLogin_, btnClose_}) {
        win::ShowWindow(c, win::SW_HIDE);
        win::EnableWindow(c, false);
    }
    for (win::HWND c : {txtUser_, txtPwd_, imgGou_, btnLogin_, btnClose_, list_}) Subclass(c);

    // 4. Pictures.
    Mod_Function::SaveFileFromRes(289, u"GIF", imgHide_);
    LoadButtonPicture(btnLogin_, 303);
    LoginButtonTag = u"303";
    LoadButtonPicture(btnClose_, 304);
    CloseButtonTag = u"304";

    // 5.-6. The notice page behind the loading picture.
    browser_ = platform::browser::CreateWebBrowser(hwnd_, 3, 84, 451, 73);
    win::ShowWindow(imgHide_, win::SW_SHOW);
    win::ListClear(list_);
    // Cleared before navigating, so that an error from an earlier load does not hide the new page.
    navigateError_ = false;
    if (browser_) {
        platform::browser::BrowserEvents events;
        // The status text itself is ignored; each change is just an occasion to call PlainBody
        // again.
        events.StatusTextChange = [this](const std::u16string&) {
            SplashStep("WebBrowser1_StatusTextChange", [this] { browser_->PlainBody(); });
        };
        // The flag outlasts this event: a DocumentComplete that follows the error finds it set and
        // keeps the page hidden instead of showing it.
        events.NavigateError = [this](const std::u16string&, int) {
            browser_->SetVisible(false);
            navigateError_ = true;
        };
        events.DocumentComplete = [this](const std::u16string&) {
            if (navigateError_) {
                browser_->SetVisible(false);
                return;
            }
            browser_->SetVisible(true);
            browser_->BringToFront();
        };
        browser_->SetEvents(std::move(events));
        browser_->SetVisible(false);
        browser_->Navigate(noticeUrl);
        browser_->BringToFront();
        browser_->SetVisible(true);
    }
}

void frmSplash::showText() {
    win::ShowWindow(imgHide_, win::SW_HIDE);
    // Waiting messages are handled while the buttons are still disabled, so on the first call an
    // early Enter or Esc among them is ignored.
    win::PumpMessages();
    for (win::HWND c : {txtUser_, txtPwd_, lblRegister_, lblForget_, btnLogin_, btnClose_, imgGou_}) {
        win::ShowWindow(c, win::SW_SHOW);
        win::EnableWindow(c, true);
    }
    win::ShowWindow(lblVer_, win::SW_SHOW);
}

// Leaves the tag alone: a caller must set the matching tag itself, or the next mouse move compares
// against the wrong number.
void frmSplash::LoadButtonPicture(win::HWND image, int resourceId) {
    Mod_Function::SaveFileFromRes(resourceId, u"GIF", image);
}

// Keeps the tick's tag and picture in step. Img_Gou_Click decides from the tag, so setting GouTag
// directly would leave the picture behind.
void frmSplash::SetGou(bool ticked) {
    GouTag = ticked ? u"1" : u"";
    if (ticked) Mod_Function::SaveFileFromRes(311, u"GIF", imgGou_);
    else win::SetImageFile(imgGou_, "");
}

// The button's own state is the flag, so disabling it also blocks the Enter key, the registration
// link, the cleaning of typed text and the opening of the list.
bool frmSplash::LoginEnabled() const { return win::IsWindowEnabled(btnLogin_); }
bool frmSplash::CloseEnabled() const { return win::IsWindowEnabled(btnClose_); }

void frmSplash::ShowTip(const std::u16string& text) {
    // Without a tip box from SetNeighbours the message is dropped, but the caller still moves the
    // focus.
    if (tip_) tip_->showTipMsg(hwnd_, 1, text);
}

void frmSplash::btn_login_Click() {
    if (!LoginEnabled()) return;
    // Done before the checks, so the registration window is put away even when the login then
    // stops at a bad account. RegisterTag stays "1" afterwards, hence the extra test of Visible.
    if (RegisterTag == u"1" && regist_ && regist_->Visible()) {
        frmRegist::InitData();
        frmRegist::Window().Focused = 0;
        regist_->Show(hwnd_, false);
    }
    const std::u16string account = win::GetWindowText(txtUser_);
    if (!Mod_Room::check_id(account)) {
        ShowTip(u"请检查用户名！");
        win::SetFocus(txtUser_);
        const int end = static_cast<int>(win::GetWindowText(txtUser_).size());
        win::SetEditSelection(txtUser_, end, end);
        return;
    }
    // Trimmed only for the test: a password of blanks counts as missing, while the box keeps its
    // text.
    if (platform::text::Trim(win::GetWindowText(txtPwd_)).empty()) {
        ShowTip(u"请检查密码！");
        win::SetFocus(txtPwd_);
        const int end = static_cast<int>(win::GetWindowText(txtPwd_).size());
        win::SetEditSelection(txtPwd_, end, end);
        return;
    }
    Mod_Room::BeginLoginRoom();
    Mod_Room::LockLoginForm();
    // Starts false, so a step that ends before the assignment leads to the exit request, just like
    // a failed build.
    bool built = false;
    SplashStep("btn_login_Click", [&] { built = Services().CreateHallForms(); });
    if (built) Mod_Room::HallMode = true;
    else Mod_EngineOper::ExitRequested = true;
}

// Serves the button, Esc and WM_CLOSE alike. It only sets the two flags and leaves the window
// standing.
void frmSplash::btn_close_Click() {
    if (!CloseEnabled()) return;
    Mod_EngineOper::ExitRequested = true;
    Mod_EngineOper::EngineRunning = false;
}

void frmSplash::Img_Gou_Click() {
    // A tag of "1" reads as 1, not 0, so the click takes the tick away.
    SetGou(platform::text::Val(GouTag) == 0);
}

void frmSplash::Lbl_Register_Click() {
    if (!LoginEnabled()) return;
    RegisterTag = u"1";
    frmRegist::OpenFromLoginLink();
}

void frmSplash::userList_Click() {
    const int row = win::ListGetSelection(list_);
    if (row < 0) return;
    const std::u16string account = win::ListItemText(list_, row);
    win::SetWindowText(txtUser_, account);
    // Called directly so that the account is cleaned by now in any case; the caret position below
    // is measured on the cleaned text.
    txt_username_Change();
    const int end = static_cast<int>(win::GetWindowText(txtUser_).size());
    win::SetEditSelection(txtUser_, end, end);
    // The password is looked up by the number stored with the item, not by its row, so the list's
    // order need not match the saved one.
    const auto n = static_cast<int32_t>(win::ListItemData(list_, row));
    const std::u16string password = Mod_Function::SavedPasswordAt(n);
    if (!password.empty()) {
        win::SetWindowText(txtPwd_, password);
        SetGou(true);
        const int pend = static_cast<int>(win::GetWindowText(txtPwd_).size());
        win::SetEditSelection(txtPwd_, pend, pend);
    } else {
        // Emptied so that the password of the account chosen before does not stay beside this one.
        win::SetWindowText(txtPwd_, u"");
        SetGou(false);
    }
}

// Filters a box's text through `clean`. Unchanged text returns early, which leaves the caret and
// selection alone. Setting the text can raise EN_CHANGE and lead back here, so cleaning_ stops the
// nested call.
void frmSplash::CleanBox(win::HWND box, std::u16string (*clean)(const std::u16string&)) {
    if (!LoginEnabled() || cleaning_) return;
    const std::u16string text = win::GetWindowText(box);
    const std::u16string cleaned = clean(text);
    if (cleaned == text) return;
    int start = 0, end = 0;
    win::GetEditSelection(box, &start, &end);
    // The caret goes back where it was, as far as the shorter text allows.
    cleaning_ = true;
    win::SetWindowText(box, cleaned);
    // With the caret at 6 and a text cut to 4 characters, min(6, 4) puts it at 4. A selection
    // collapses to its start.
    const int caret = std::min(start, static_cast<int>(cleaned.size()));
    win::SetEditSelection(box, caret, caret);
    cleaning_ = false;
}

void frmSplash::txt_username_Change() { CleanBox(txtUser_, frmRegist::UserIdCheck); }
void frmSplash::txt_userpwd_Change() { CleanBox(txtPwd_, frmRegist::PWDCheck); }

win::LRESULT frmSplash::WndProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    switch (msg) {
    case win::WM_COMMAND: {
        const int id = win::LOWORD(w);
        const int code = win::HIWORD(w);
        if (id == kTxtUsername && code == win::EN_CHANGE) txt_username_Change();
        else if (id == kTxtUserpwd && code == win::EN_CHANGE) txt_userpwd_Change();
        else if (id == kUserList && code == win::LBN_SELCHANGE) userList_Click();
        else if (code == win::STN_CLICKED) {
            if (id == kBtnLogin) btn_login_Click();
            else if (id == kBtnClose) btn_close_Click();
            else if (id == kImgGou) Img_Gou_Click();
            else if (id == kLblRegister) Lbl_Register_Click();
        }
        return 0;
    }
    case win::WM_CHAR:
        // Key preview: the window sees the keys of its controls first.
        if (w == 13) btn_login_Click();
        else if (w == 27) btn_close_Click();
        return 0;
    // Tab swaps the focus between the two boxes; from any other control it does nothing.
    case win::WM_KEYDOWN:
        if (w == win::VK_TAB && LoginEnabled()) {
            const win::HWND focus = win::GetFocus();
            if (focus == txtUser_) win::SetFocus(txtPwd_);
            else if (focus == txtPwd_) win::SetFocus(txtUser_);
        }
        return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
        if (!CloseEnabled()) return 0;
        if (msg == win::WM_LBUTTONDOWN) {
            // Passing the press on as one on the caption makes the window move although it has no
            // caption. The capture has to be released first so that the move can take the mouse.
            win::ReleaseCapture();
            win::SendMessage(h, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
        }
        win::ShowWindow(list_, win::SW_HIDE);
        return 0;
    case win::WM_MOUSEMOVE:
        if (!CloseEnabled()) return 0;
        // A move over the window's own surface restores pictures 301 and 304, undoing the 302 and
        // 305 that ControlProc sets over the buttons. The tag test limits this to one load per
        // change.
        if (LoginEnabled() && platform::text::Val(LoginButtonTag) != 301) {
            LoadButtonPicture(btnLogin_, 301);
            LoginButtonTag = u"301";
        }
        if (platform::text::Val(CloseButtonTag) != 304) {
            LoadButtonPicture(btnClose_, 304);
            CloseButtonTag = u"304";
        }
        return 0;
    case win::WM_CLOSE:
        // Closing from the desktop is the close button.
        btn_close_Click();
        return 0;
    default:
        return win::DefWindowProc(h, msg, w, l);
    }
}

// Returns 0 on every path, so Subclass still hands each message to the control's own procedure;
// the work here is only added to it.
win::LRESULT frmSplash::ControlProc(win::HWND control, win::UINT msg, win::WPARAM w, win::LPARAM) {
    if (msg == win::WM_MOUSEMOVE && CloseEnabled()) {
        if (control == btnLogin_ && LoginEnabled() && platform::text::Val(LoginButtonTag) != 302) {
            LoadButtonPicture(btnLogin_, 302);
            LoginButtonTag = u"302";
        } else if (control == btnClose_ && platform::text::Val(CloseButtonTag) != 305) {
            LoadButtonPicture(btnClose_, 305);
            CloseButtonTag = u"305";
        }
    } else if (msg == win::WM_LBUTTONDBLCLK && control == txtUser_ && LoginEnabled()) {
        win::ShowWindow(list_, win::SW_SHOW);
    } else if (msg == win::WM_KILLFOCUS && control == txtUser_ && static_cast<win::HWND>(w) != list_) {
        // For WM_KILLFOCUS, w is the window gaining the focus. The list is spared when it is that
        // window, or a click on it would hide it before a row is chosen.
        win::ShowWindow(list_, win::SW_HIDE);
    }
    return 0;
}

// ---- the remembered accounts' list

void frmSplash::Clear() { win::ListClear(list_); }

void frmSplash::AddItem(const std::u16string& text, int32_t itemData) { win::ListAddItem(list_, text, itemData); }

int32_t frmSplash::ListCount() const { return win::ListCount(list_); }

int32_t frmSplash::ItemData(int32_t row) const { return static_cast<int32_t>(win::ListItemData(list_, row)); }

// Selecting a row from code sends no LBN_SELCHANGE, so the handler is called here to fill the
// boxes. If no row ends up selected, it leaves them as they are.
void frmSplash::SetListIndex(int32_t row) {
    win::ListSetSelection(list_, row);
    userList_Click();
}

void frmSplash::SetPasswordText(const std::u16string& text) { win::SetWindowText(txtPwd_, text); }
