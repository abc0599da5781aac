// A hall session on the test clock: the client's network object bound as the main window's,
// the hall-server test peer on 127.0.0.1, a recording login-window set, recorders on the hall
// services, a UDP socket standing in for the game client's end of the local link, and a
// temporary program folder with the session's logs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hall/HallServices.h"
#include "hall/LoginStageWindows.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "tests/WaitBound.h"
#include "tools/hallpeer/HallPeer.h"

// Records what the session does to the login-stage windows.
class FakeLoginWindows : public LoginStageWindows {
public:
    std::u16string userName = u"abcdef", userPwd = u"pw9secret";
    bool inputEnabled = true;
    std::u16string buttonTag, loginTag, registTag, caption, rememberTag = u"1";
    std::vector<int> pictures;  // login button pictures loaded
    bool loginVisible = true, registVisible = false, passwordFocused = false, caretAtEnd = false;
    int submitPicture = 0;
    bool submitEnabled = false;
    std::vector<std::pair<std::u16string, int>> tips;
    bool userNameCaretAtEnd = false;

    std::u16string UserNameText() override { return userName; }
    std::u16string UserPwdText() override { return userPwd; }
    void SetLoginInputEnabled(bool e) override { inputEnabled = e; }
    std::u16string LoginButtonTag() override { return buttonTag; }
    void SetLoginButtonTag(const std::u16string& t) override { buttonTag = t; }
    void LoadLoginButtonPicture(int id) override { pictures.push_back(id); }
    void RepaintLoginButton() override {}
    bool LoginVisible() override { return loginVisible; }
    void SetLoginVisible(bool v) override { loginVisible = v; }
    void SetLoginCaption(const std::u16string& c) override { caption = c; }
    std::u16string LoginTag() override { return loginTag; }
    void SetLoginTag(const std::u16string& t) override { loginTag = t; }
    bool LoginInNormalState() override { return true; }
    void FocusLogin() override {}
    void FocusPassword() override { passwordFocused = true; }
    void PasswordCaretToEnd() override { caretAtEnd = true; }
    std::u16string RememberTickTag() override { return rememberTag; }
    void SetUserNameText(const std::u16string& t) override {
        userName = t;
        userNameCaretAtEnd = true;
    }
    void SetUserPwdText(const std::u16string& t) override { userPwd = t; }
    void SetRegistVisible(bool v) override { registVisible = v; }
    std::u16string RegistTag() override { return registTag; }
    void SetRegistTag(const std::u16string& t) override { registTag = t; }
    bool RegistVisible() override { return registVisible; }
    void SetRegistSubmit(int id, bool e) override {
        submitPicture = id;
        submitEnabled = e;
    }
    void ShowTipMsg(const std::u16string& text, int16_t type) override { tips.emplace_back(text, type); }
};

class HallSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the peer and points the session's hall server at it.
    void StartPeer();
    // Polls the network object (each poll waits at most 5 ms for the socket) until `done`, bounded
    // in real time (tests/WaitBound.h): the peer answers on a thread of its own.
    template <class Pred>
    bool PollUntil(Pred done) {
        return qxtest::StepUntil(done, [this] { net_->Poll(5); });
    }
    // Login button pressed and the connection loop run until the login request left; the peer
    // answers (10,1) with `reply` when given.
    void LoginThroughPeer();
    // Logged in to the peer as user 123456 with a token.
    void LoggedIn();
    // A program named `name` running (a copy of sleep) until the test ends.
    void RunGameProgram(const std::string& name);
    // The next datagram the game client's socket got ("" when none is waiting).
    std::string GameDatagram(int waitMs = 0);
    std::string ReadFile(const std::filesystem::path& p);
    // Every scenario runs with the trace switch on: its Room.log must hold none of the secrets.
    void ExpectNoSecretInTraceLog();

    std::unique_ptr<platform::sys::TestClock> clock_;
    HallPeer peer_;
    std::unique_ptr<NW_clsNetWork> net_;
    FakeLoginWindows windows_;
    platform::net::UdpSocket game_;
    std::filesystem::path dir_;
    std::vector<int> pids_;

    // What the recorders saw, in order: "ShowRoomMsg:<text>", "Tag:<tag>", "chooseEnterGame:<n>" ...
    std::vector<std::u16string> calls_;
    std::vector<std::u16string> goldLabels_;
    int uiRenders_ = 0;
};

extern const char16_t kMachineCode[];
