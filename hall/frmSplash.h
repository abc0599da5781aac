// The login window: a borderless 457 x 294 picture window of ordinary controls (account and
// password boxes, the remembered accounts, the remember tick, the login and close buttons, the
// registration link and the notice page), centred on the screen. It shows the loading picture
// until the start is done (showText), then takes the login input: the login button (or Enter)
// checks the account and the password and starts the hall login; the close button (or Esc)
// ends the client. Dragging its surface moves it. Its pictures are the program's resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/logins/LoginUserList.h"
#include "platform/browser/WebBrowser.h"
#include "platform/window/Types.h"

class FrmShowTip;
class frmRegistWindow;

class frmSplash final : public LoginUserList {
public:
    frmSplash() = default;
    ~frmSplash() override;
    frmSplash(const frmSplash&) = delete;
    frmSplash& operator=(const frmSplash&) = delete;

    // The windows beside this one, owned by the login stage: the registration window that the
    // registration link opens and the login button hides, and the tip box over this window.
    void SetNeighbours(frmRegistWindow* regist, FrmShowTip* tip) {
        regist_ = regist;
        tip_ = tip;
    }

    // Makes the window and its controls, hidden, in the loading state, and starts the notice
    // page on `noticeUrl`.
    void Form_Load(const std::u16string& noticeUrl);
    void Unload();
    // The start is done: the input controls appear.
    void showText();

    platform::window::HWND hWnd() const { return hwnd_; }
    platform::window::HWND txt_username() const { return txtUser_; }
    platform::window::HWND txt_userpwd() const { return txtPwd_; }
    platform::window::HWND userList() const { return list_; }
    platform::window::HWND btn_login() const { return btnLogin_; }
    platform::window::HWND btn_close() const { return btnClose_; }
    platform::window::HWND Img_Gou() const { return imgGou_; }
    platform::window::HWND Img_hide() const { return imgHide_; }
    platform::window::HWND Lbl_Register() const { return lblRegister_; }
    platform::browser::WebBrowser* WebBrowser1() const { return browser_.get(); }
    bool NavigateError() const { return navigateError_; }

    // Tags (the numbers of the pictures shown, the tick's "1").
    std::u16string Tag, LoginButtonTag, CloseButtonTag, GouTag, RegisterTag;

    void LoadButtonPicture(platform::window::HWND image, int resourceId);
    void SetGou(bool ticked);

    // ---- handlers
    void btn_login_Click();
    void btn_close_Click();
    void Img_Gou_Click();
    void Lbl_Register_Click();
    void userList_Click();
    void txt_username_Change();
    void txt_userpwd_Change();

    // ---- LoginUserList
    void Clear() override;
    void AddItem(const std::u16string& text, int32_t itemData) override;
    int32_t ListCount() const override;
    int32_t ItemData(int32_t row) const override;
    void SetListIndex(int32_t row) override;
    void SetPasswordText(const std::u16string& text) override;

private:
    platform::window::LRESULT WndProc(platform::window::HWND h, platform::window::UINT msg, platform::window::WPARAM w,
                                      platform::window::LPARAM l);
    platform::window::LRESULT ControlProc(platform::window::HWND control, platform::window::UINT msg,
                                          platform::window::WPARAM w, platform::window::LPARAM l);
    void Subclass(platform::window::HWND control);
    void CleanBox(platform::window::HWND box, std::u16string (*clean)(const std::u16string&));
    bool LoginEnabled() const;
    bool CloseEnabled() const;
    void ShowTip(const std::u16string& text);

    platform::window::HWND hwnd_ = 0;
    platform::window::HWND imgHide_ = 0, txtUser_ = 0, txtPwd_ = 0, list_ = 0, imgGou_ = 0, lblRegister_ = 0,
                           lblForget_ = 0, btnLogin_ = 0, btnClose_ = 0, lblVer_ = 0;
    std::unique_ptr<platform::browser::WebBrowser> browser_;
    bool navigateError_ = false;
    bool cleaning_ = false;
    frmRegistWindow* regist_ = nullptr;
    FrmShowTip* tip_ = nullptr;
};
