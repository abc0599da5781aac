// What the hall session needs of the login-stage windows (the login window frmSplash, the
// registration window frmRegist and the tip box over them). The windows themselves implement
// it; until they are set, a window set that shows nothing and holds its texts stands in.
#pragma once

#include <cstdint>
#include <string>

class LoginStageWindows {
public:
    virtual ~LoginStageWindows() = default;

    // ---- the login window
    virtual std::u16string UserNameText() = 0;  // txt_username
    virtual std::u16string UserPwdText() = 0;   // txt_userpwd
    // Enables or disables txt_username, txt_userpwd and btn_login together.
    virtual void SetLoginInputEnabled(bool enabled) = 0;
    // btn_login's tag text: the number of the picture it shows ("301", "302", "303").
    virtual std::u16string LoginButtonTag() = 0;
    virtual void SetLoginButtonTag(const std::u16string& tag) = 0;
    // Loads the program's picture resource into btn_login.
    virtual void LoadLoginButtonPicture(int resourceId) = 0;
    virtual void RepaintLoginButton() = 0;
    virtual bool LoginVisible() = 0;
    virtual void SetLoginVisible(bool visible) = 0;
    virtual void SetLoginCaption(const std::u16string& caption) = 0;
    // The login window's tag text.
    virtual std::u16string LoginTag() = 0;
    virtual void SetLoginTag(const std::u16string& tag) = 0;
    // Neither minimised nor maximised.
    virtual bool LoginInNormalState() = 0;
    virtual void FocusLogin() = 0;
    virtual void FocusPassword() = 0;
    virtual void PasswordCaretToEnd() = 0;
    // The remember tick's tag text ("1" when ticked).
    virtual std::u16string RememberTickTag() = 0;
    // A text set into the account box (the caret after its last character) and into the password
    // box from another window; the boxes' own change handlers clean it.
    virtual void SetUserNameText(const std::u16string&) {}
    virtual void SetUserPwdText(const std::u16string&) {}

    // ---- the registration window
    // Its tag text: "1" once the hall connection was opened.
    virtual std::u16string RegistTag() = 0;
    virtual void SetRegistTag(const std::u16string& tag) = 0;
    virtual bool RegistVisible() = 0;
    virtual void SetRegistVisible(bool) {}
    // The submit button: its picture resource and whether it takes presses.
    virtual void SetRegistSubmit(int resourceId, bool enabled) = 0;

    // ---- the tip box (modal): type 1 over the login window, 2 over the registration window.
    // Shows nothing for an empty text or when the window it belongs over is hidden.
    virtual void ShowTipMsg(const std::u16string& text, int16_t type) = 0;
};

// The window set in use (never null).
LoginStageWindows& LoginWindows();
// Installs a window set (null: the stand-in again). The caller keeps it alive while installed.
void SetLoginWindows(LoginStageWindows* windows);
// Whether the stand-in is in use (no window set installed).
bool LoginWindowsStandIn();
