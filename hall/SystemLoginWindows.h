// The login stage's system windows as the hall session sees them (LoginStageWindows): the login
// window frmSplash, the registration window (frmRegist's state on screen) that the login
// window's link opens beside it, and the tip box FrmShowTip over either of them.
#pragma once

#include <memory>
#include <string>

#include "hall/FrmShowTip.h"
#include "hall/LoginStageWindows.h"
#include "hall/frmRegistWindow.h"
#include "hall/frmSplash.h"

class SystemLoginWindows final : public LoginStageWindows {
public:
    SystemLoginWindows();
    ~SystemLoginWindows() override;

    // Loads the login window (its notice page on `noticeUrl`) and makes it the remembered
    // logins' list.
    void Load(const std::u16string& noticeUrl);
    // The start is done (frmSplash.showText).
    void ShowText();

    frmSplash& Splash() { return splash_; }
    FrmShowTip& Tip() { return tip_; }
    frmRegistWindow& Regist() { return regist_; }

    std::u16string UserNameText() override;
    std::u16string UserPwdText() override;
    void SetLoginInputEnabled(bool enabled) override;
    std::u16string LoginButtonTag() override { return splash_.LoginButtonTag; }
    void SetLoginButtonTag(const std::u16string& tag) override { splash_.LoginButtonTag = tag; }
    void LoadLoginButtonPicture(int resourceId) override;
    void RepaintLoginButton() override {}
    bool LoginVisible() override;
    void SetLoginVisible(bool visible) override;
    void SetLoginCaption(const std::u16string& caption) override;
    std::u16string LoginTag() override { return splash_.Tag; }
    void SetLoginTag(const std::u16string& tag) override { splash_.Tag = tag; }
    bool LoginInNormalState() override;
    void FocusLogin() override;
    void FocusPassword() override;
    void PasswordCaretToEnd() override;
    std::u16string RememberTickTag() override { return splash_.GouTag; }
    void SetUserNameText(const std::u16string& text) override;
    void SetUserPwdText(const std::u16string& text) override;

    std::u16string RegistTag() override { return registTag_; }
    void SetRegistTag(const std::u16string& tag) override { registTag_ = tag; }
    bool RegistVisible() override { return regist_.Visible(); }
    void SetRegistVisible(bool visible) override;
    void SetRegistSubmit(int resourceId, bool enabled) override;

    void ShowTipMsg(const std::u16string& text, int16_t type) override;

private:
    frmSplash splash_;
    frmRegistWindow regist_;
    FrmShowTip tip_;
    std::u16string registTag_;
};

// The notice page's address: setting.ini [notice] url in `programFolder`, else the sample page
// data/notice/index.html of the installation.
std::u16string NoticePageAddress(const std::string& programFolder);
