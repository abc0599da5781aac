#include "hall/LoginStageWindows.h"

namespace {

// Holds what the session writes and shows nothing: the stand-in until the windows exist.
class HeldLoginWindows final : public LoginStageWindows {
public:
    std::u16string UserNameText() override { return {}; }
    std::u16string UserPwdText() override { return {}; }
    void SetLoginInputEnabled(bool) override {}
    std::u16string LoginButtonTag() override { return buttonTag_; }
    void SetLoginButtonTag(const std::u16string& tag) override { buttonTag_ = tag; }
    void LoadLoginButtonPicture(int) override {}
    void RepaintLoginButton() override {}
    // Reports the last value set, false at first, though nothing is on screen.
    bool LoginVisible() override { return visible_; }
    void SetLoginVisible(bool visible) override { visible_ = visible; }
    void SetLoginCaption(const std::u16string&) override {}
    std::u16string LoginTag() override { return loginTag_; }
    void SetLoginTag(const std::u16string& tag) override { loginTag_ = tag; }
    bool LoginInNormalState() override { return true; }
    void FocusLogin() override {}
    void FocusPassword() override {}
    void PasswordCaretToEnd() override {}
    std::u16string RememberTickTag() override { return {}; }
    std::u16string RegistTag() override { return registTag_; }
    void SetRegistTag(const std::u16string& tag) override { registTag_ = tag; }
    bool RegistVisible() override { return false; }
    void SetRegistSubmit(int, bool) override {}
    void ShowTipMsg(const std::u16string&, int16_t) override {}

private:
    std::u16string buttonTag_, loginTag_, registTag_;
    bool visible_ = false;
};

HeldLoginWindows g_held;
LoginStageWindows* g_windows = &g_held;

}  // namespace

LoginStageWindows& LoginWindows() { return *g_windows; }

void SetLoginWindows(LoginStageWindows* windows) { g_windows = windows ? windows : &g_held; }

bool LoginWindowsStandIn() { return g_windows == &g_held; }
