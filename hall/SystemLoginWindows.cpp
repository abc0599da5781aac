/*
 * Carries out the login stage's calls on three windows it owns: the login window, the registration
 * window and the tip box. Load has to come before the calls that use window handles, and it
 * creates the login window first because the registration window is loaded on its handle. Text
 * setters write to the control and then run its change handler themselves. The object also lends
 * the login window to Mod_Function as the login user list, and takes it back on destruction.
 */
#include "hall/SystemLoginWindows.h"

#include "hall/RegistForm.h"
#include "client/clsIniFile.h"
#include "client/logins/RememberedLogins.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Controls.h"
#include "platform/window/Window.h"

namespace win = platform::window;

// The login window receives pointers to members of this same object, so the object must stay where
// it was built; a copy would still point at the first one's windows.
SystemLoginWindows::SystemLoginWindows() { splash_.SetNeighbours(&regist_, &tip_); }

SystemLoginWindows::~SystemLoginWindows() {
    // The registered pointer refers to a member, so it is withdrawn before that member is
    // destroyed.
    Mod_Function::SetLoginUserList(nullptr);
    regist_.Unload();
}

void SystemLoginWindows::Load(const std::u16string& noticeUrl) {
    splash_.Form_Load(noticeUrl);
    regist_.Form_Load(splash_.hWnd());
    // A modal tip over the registration window keeps the keyboard until it is closed.
    regist_.SetFocusAllowed([this] { return !tip_.hWnd() || !win::IsWindowVisible(tip_.hWnd()); });
    Mod_Function::SetLoginUserList(&splash_);
}

void SystemLoginWindows::ShowText() { splash_.showText(); }

std::u16string SystemLoginWindows::UserNameText() { return win::GetWindowText(splash_.txt_username()); }
std::u16string SystemLoginWindows::UserPwdText() { return win::GetWindowText(splash_.txt_userpwd()); }

void SystemLoginWindows::SetLoginInputEnabled(bool enabled) {
    for (win::HWND c : {splash_.txt_username(), splash_.txt_userpwd(), splash_.btn_login()}) win::EnableWindow(c, enabled);
}

void SystemLoginWindows::LoadLoginButtonPicture(int resourceId) { splash_.LoadButtonPicture(splash_.btn_login(), resourceId); }

bool SystemLoginWindows::LoginVisible() { return win::IsWindowVisible(splash_.hWnd()); }

void SystemLoginWindows::SetLoginVisible(bool visible) {
    win::ShowWindow(splash_.hWnd(), visible ? win::SW_SHOW : win::SW_HIDE);
}

void SystemLoginWindows::SetLoginCaption(const std::u16string& caption) { win::SetWindowText(splash_.hWnd(), caption); }

// Visibility is not considered: a hidden window that is neither minimised nor maximised counts as
// normal.
bool SystemLoginWindows::LoginInNormalState() {
    return !win::IsIconic(splash_.hWnd()) && !win::IsZoomed(splash_.hWnd());
}

void SystemLoginWindows::FocusLogin() {
    // The box is disabled while SetLoginInputEnabled(false) holds, and the focus is then left
    // where it is.
    if (win::IsWindowEnabled(splash_.txt_username())) win::SetFocus(splash_.txt_username());
}

void SystemLoginWindows::FocusPassword() { win::SetFocus(splash_.txt_userpwd()); }

void SystemLoginWindows::PasswordCaretToEnd() {
    // Equal start and end make an empty selection, which is just a caret: 3, 3 for a
    // three-character password.
    const int end = static_cast<int>(win::GetWindowText(splash_.txt_userpwd()).size());
    win::SetEditSelection(splash_.txt_userpwd(), end, end);
}

void SystemLoginWindows::SetUserNameText(const std::u16string& text) {
    win::SetWindowText(splash_.txt_username(), text);
    splash_.txt_username_Change();
    // The length is read back from the control, not taken from `text`, so the caret is still right
    // if the change handler altered the content.
    const int end = static_cast<int>(win::GetWindowText(splash_.txt_username()).size());
    win::SetEditSelection(splash_.txt_username(), end, end);
}

void SystemLoginWindows::SetUserPwdText(const std::u16string& text) {
    win::SetWindowText(splash_.txt_userpwd(), text);
    splash_.txt_userpwd_Change();
}

void SystemLoginWindows::SetRegistVisible(bool visible) { regist_.Show(splash_.hWnd(), visible); }

void SystemLoginWindows::SetRegistSubmit(int resourceId, bool enabled) { frmRegist::SetSubmitButton(resourceId, enabled); }

void SystemLoginWindows::ShowTipMsg(const std::u16string& text, int16_t type) {
    // Type 2 places the tip over the registration window; every other type places it over the
    // login window.
    const win::HWND parent = type == 2 ? regist_.hWnd() : splash_.hWnd();
    tip_.showTipMsg(parent, type, text);
}

std::u16string NoticePageAddress(const std::string& programFolder) {
    const std::string setting = programFolder + "/setting.ini";
    if (platform::sys::FileExists(setting)) {
        clsIniFile ini;
        ini.SetINIFileName(platform::text::FromUtf8(setting));
        // A url of blanks counts as missing and falls through to the installed page.
        const std::u16string url = platform::text::Trim(ini.GetIniKey(u"notice", u"url"));
        if (!url.empty()) return url;
    }
    return u"file://" + platform::text::FromUtf8(programFolder) + u"/data/notice/index.html";
}
