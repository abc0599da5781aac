// The platform client as a user meets it: `wendrel-session` (wendrel with a driven session) in a
// fixture installation on a display server of its own, driven with real X input (xdotool), the
// hall server played by `qx-hallpeer --state` started and ended here. The login window against
// its committed picture, the boxes' typing rules, the input checks' tips (Enter closes them, Esc
// does not), a wrong password and the demo account's login up to the main window; the
// registration window through the login window's link: its picture, its boxes' rules, the
// checks on leaving a box and a newcomer's registration, whose account then logs in.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/TcpListener.h"
#include "platform/system/Process.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/hall/startup/SessionInstall.h"
#include "tests/tools/engine-demo/DemoSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallState.h"

namespace {

namespace fs = std::filesystem;
using qxtest::DemoSession;
using qxtest::DemoState;

constexpr int kBoxUserX = 170, kBoxUserY = 187;  // inside the account box
constexpr int kBoxPwdX = 170, kBoxPwdY = 225;    // inside the password box
constexpr int kRegisterLinkX = 290, kRegisterLinkY = 185;
constexpr int kForgetLinkX = 300, kForgetLinkY = 225;
constexpr int kRegistBoxTops[6] = {0, 64, 102, 169, 207, 247};  // the registration window's boxes

// A fixture installation beside the sample one: the session program, its libraries and data,
// the launcher's file, ver.ini and a setting.ini naming the peer; the peer with the demo account.
class LoginSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qx_login_session_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(platform::sys::CurrentProcessId()));
        port_ = qxtest::FreeTcpPort();
        ASSERT_NE(port_, 0);
        qxtest::MakeSessionInstall(dir_, port_, NoticeUrl());
        HallAccount demo{"player1", "Player", 10001, 50000, 1, false, "s1", ""};
        std::ofstream(dir_ / "hall.state") << HallState::AccountLine(demo, "123456") << "\n";
        peer_ = qxtest::StartHallPeer(port_, dir_ / "hall.state");
        ASSERT_GT(peer_, 0);
        ::setenv("XDG_DOCUMENTS_DIR", (dir_ / "docs").c_str(), 1);
    }
    void TearDown() override {
        session_.Stop();
        if (peer_ > 0) platform::sys::TerminateProcess(peer_);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(dir_);
    }
    virtual std::string NoticeUrl() const { return "file://" + std::string(QX_INSTALL_DIR) + "/data/notice/index.html"; }

    bool Start() {
        if (!session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"})) {
            ADD_FAILURE() << session_.Error();
            return false;
        }
        return true;
    }
    // Clicks at the login window's client (x, y).
    DemoState Click(int x, int y) { return session_.Click(x, y); }
    DemoState Until(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilAnswered(session_, done); }
    // For what waits on a program's start: the notice page's browser engine, the hall's windows
    // after the login.
    DemoState UntilStarted(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilStarted(session_, done); }

    fs::path dir_;
    uint16_t port_ = 0;
    int peer_ = -1;
    DemoSession session_;
};

TEST_F(LoginSession, WindowLooksAsCommittedAndTypingFollowsTheRules) {
    ASSERT_TRUE(Start());
    // The notice page completes in the browser, which then shows.
    DemoState s = UntilStarted([](const DemoState& st) { return st["documents"] != "0" && st["browser"] == "1"; });
    ASSERT_TRUE(s.ok) << session_.Error();
    EXPECT_EQ(s["browser"], "1");
    EXPECT_EQ(s["navigateerror"], "0");
    EXPECT_EQ(s["focus"], "user");
    EXPECT_EQ(s["btn"], "301");
    // The page drawn by the browser engine: its title bar's blue at the top left of its place
    // (the engine draws in its own time after the document completed; each look is a round trip).
    const std::string shot = (dir_ / "login.png").string();
    bool pageShown = false;
    RGBQUAD c{};
    bool pictured = true;
    // Bounded in real time: the browser engine's own process draws the page, and the looks leave
    // it the processor between them.
    qxtest::StepUntil([&] { return pageShown || !pictured; }, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FIBITMAP* picture = session_.SaveFrame(shot) ? FreeImage_Load(FIF_PNG, shot.c_str(), 0) : nullptr;
        pictured = picture != nullptr;
        if (!picture) return;
        FreeImage_GetPixelColor(picture, 300, FreeImage_GetHeight(picture) - 1 - 92, &c);
        FreeImage_Unload(picture);
        pageShown = std::abs(c.rgbRed - 0x2c) < 12 && std::abs(c.rgbGreen - 0x5a) < 12 && std::abs(c.rgbBlue - 0x98) < 12;
    }, qxtest::kStartBound);
    ASSERT_TRUE(pictured) << "no picture of the login window: " << session_.Error();
    EXPECT_TRUE(pageShown) << "the notice page's title bar is not drawn: " << int(c.rgbRed) << "," << int(c.rgbGreen)
                           << "," << int(c.rgbBlue);
    toolkit::test::GoldenTolerance tolerance;
    tolerance.levels = 8;
    // The notice page's rendering is the browser engine's; the caret blinks.
    tolerance.skip = [](int x, int y, const BYTE*) {
        return (x >= 3 && x < 454 && y >= 84 && y < 157) || (x >= 156 && x < 272 && y >= 177 && y < 197);
    };
    EXPECT_EQ(toolkit::test::CompareShotRegion(shot, 0, 0, 457, 294,
                                               std::string(QX_TEST_DATA_DIR) + "/login_window.png", tolerance),
              0);

    // The account box drops blanks, Chinese and leading digits; at most 16 characters.
    Click(kBoxUserX, kBoxUserY);
    s = session_.Type("1a b中c_9");
    EXPECT_EQ(s["user"], "abc_9");
    s = session_.Type("defghijklmnopq");
    EXPECT_EQ(s["user"], "abc_9defghijklmn");
    // The password box: a 17th character, blanks and Chinese go.
    Click(kBoxPwdX, kBoxPwdY);
    s = session_.Type("pa ss中word12345678");
    EXPECT_EQ(s["pwd"], "password12345678");
    EXPECT_EQ(s["focus"], "pwd");
    // Tab goes back to the account box, and from there to the password box.
    s = session_.Keys({"Tab"});
    EXPECT_EQ(s["focus"], "user");
    s = session_.Keys({"Tab"});
    EXPECT_EQ(s["focus"], "pwd");
    EXPECT_EQ(session_.Stop(), 0);
}

TEST_F(LoginSession, TipsThenWrongPasswordThenTheDemoAccountLogsIn) {
    ASSERT_TRUE(Start());
    // An empty account: the tip box; Esc leaves it, Enter closes it.
    DemoState s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "1"; });
    EXPECT_EQ(s["tiptext"], "请检查用户名！");
    const std::string shot = (dir_ / "tip.png").string();
    ASSERT_TRUE(session_.SaveFrame(shot));
    toolkit::test::GoldenTolerance tipTolerance;
    tipTolerance.levels = 8;
    EXPECT_EQ(toolkit::test::CompareShotRegion(shot, 0, 0, 221, 123, std::string(QX_TEST_DATA_DIR) + "/tip_box.png",
                                               tipTolerance),
              0);
    s = session_.Keys({"Escape"});
    EXPECT_EQ(s["tip"], "1");
    EXPECT_EQ(s["login"], "1") << "Esc went to the tip box, not to the login window";
    s = session_.Keys({"Return"});
    EXPECT_EQ(s["tip"], "0");
    EXPECT_EQ(s["focus"], "user");

    // A good account, no password.
    s = session_.Type("player1");
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "1"; });
    EXPECT_EQ(s["tiptext"], "请检查密码！");
    s = session_.Keys({"Return"});
    EXPECT_EQ(s["focus"], "pwd");

    // A wrong password: the server's refusal, the window unlocked, the caret at the end.
    s = session_.Type("wrong99");
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "1"; });
    EXPECT_EQ(s["tiptext"], "用户名或者密码错误");
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["locked"] == "0"; });
    EXPECT_EQ(s["tip"], "0");
    EXPECT_EQ(s["focus"], "pwd");
    EXPECT_EQ(s["caret"], "7");

    // The right password: the login window goes, the main window " Wendrel" comes.
    s = session_.Keys({"ctrl+a", "BackSpace"});
    EXPECT_EQ(s["pwd"], "");
    s = session_.Type("123456");
    s = session_.Keys({"Return"});
    s = UntilStarted([](const DemoState& st) { return st["main"] == "1"; });
    EXPECT_EQ(s["main"], "1");
    EXPECT_EQ(s["maincaption"], " Wendrel");
    EXPECT_EQ(s["login"], "0");
    EXPECT_EQ(session_.Stop(), 0);
}

TEST_F(LoginSession, RegistrationThroughTheLinkThenTheNewcomerLogsIn) {
    ASSERT_TRUE(Start());
    DemoState s = Click(kRegisterLinkX, kRegisterLinkY);
    // The first opening connects; the submit button is usable once the connection stands.
    s = Until([](const DemoState& st) { return st["regist"] == "1" && st["submit"] == "401"; });
    ASSERT_EQ(s["regist"], "1") << session_.Error();
    EXPECT_EQ(s["submit"], "401");
    EXPECT_EQ(s["rfocus"], "1");
    EXPECT_EQ(s["hint10"], "（字母开头，6-16个字符）");
    // Centred across the login window, bottom edges aligned.
    const std::vector<int> at = s.Numbers("registat");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], (457 - 333) / 2);
    EXPECT_EQ(at[1], 294 - 346);
    const std::string shot = (dir_ / "regist.png").string();
    ASSERT_TRUE(session_.SaveFrame(shot));
    toolkit::test::GoldenTolerance tolerance;
    tolerance.levels = 8;
    tolerance.skip = [](int x, int y, const BYTE*) { return x >= 104 && x < 273 && y >= 62 && y < 82; };  // the caret
    EXPECT_EQ(toolkit::test::CompareShotRegion(shot, 0, 0, 333, 346,
                                               std::string(QX_TEST_DATA_DIR) + "/regist_window.png", tolerance),
              0);
    // CapsLock on shows its tip, off hides it (pressed as it is: clearing the modifiers first
    // would press CapsLock again).
    s = session_.Xdotool({"key", "Caps_Lock"});
    s = Until([](const DemoState& st) { return st["capstip"] == "1"; });
    EXPECT_EQ(s["capstip"], "1");
    s = session_.Xdotool({"key", "Caps_Lock"});
    s = Until([](const DemoState& st) { return st["capstip"] == "0"; });
    EXPECT_EQ(s["capstip"], "0");
    auto clickBox = [&](int box) { return Click(at[0] + 180, at[1] + kRegistBoxTops[box] + 8); };
    auto retype = [&](const std::string& text) {
        session_.Keys({"ctrl+a", "BackSpace"});
        return session_.Type(text);
    };

    // Typing in the real boxes: each box's cleaner.
    struct Typed {
        int box;
        const char* typed;
        const char* field;
        const char* kept;
    };
    const Typed typing[] = {
        {1, "12ab_C-d", "r1", "ab_Cd"},
        {1, "007", "r1", ""},
        {2, "a b'c", "r2", "abc"},
        {2, "中文中文中文中文中", "r2", "中文中文中文中文"},  // 16 width units
        {2, "xxADMINyy", "r2", "xxyy"},                      // a banned word of ini/fList.ini
        {4, "pass word!", "r4", "password!"},
    };
    for (const Typed& t : typing) {
        clickBox(t.box);
        s = retype(t.typed);
        EXPECT_EQ(s[t.field], t.kept) << t.typed;
    }
    // Leaving a box checks it.
    clickBox(1);
    s = retype("abc12");
    s = session_.Keys({"Tab"});
    EXPECT_EQ(s["hint10"], "账号最少6个字符");
    EXPECT_EQ(s["rtag1"], "2");
    EXPECT_EQ(s["rfocus"], "2");
    clickBox(4);
    s = retype("12345");
    s = clickBox(5);
    EXPECT_EQ(s["hint13"], "密码过于简单");
    // The refusals in red on their hints' dark wells, clear of the sex row; the required boxes
    // marked as the footnote says.
    const std::string refused = (dir_ / "regist_refused.png").string();
    ASSERT_TRUE(session_.SaveFrame(refused));
    toolkit::test::GoldenTolerance refusedTolerance;
    refusedTolerance.levels = 8;
    refusedTolerance.skip = [](int x, int y, const BYTE*) { return x >= 104 && x < 273 && y >= 245 && y < 265; };
    EXPECT_EQ(toolkit::test::CompareShotRegion(refused, 0, 0, 333, 346,
                                               std::string(QX_TEST_DATA_DIR) + "/regist_refused.png", refusedTolerance),
              0);

    // A submit with an empty box: the tip over the window, then the caret in the first empty
    // box (the confirmation), though boxes before it are refused.
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "1"; });
    EXPECT_EQ(s["tiptext"], "请检查您的输入");
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "0" && st["rfocus"] != "0"; });
    EXPECT_EQ(s["rfocus"], "5");
    EXPECT_EQ(s["submit"], "401");

    // A newcomer: the server finds the account and the nickname free.
    clickBox(1);
    s = retype("newbie1");
    clickBox(2);
    s = retype("Newbie");
    s = Until([](const DemoState& st) { return st["rtag1"] == "1"; });
    EXPECT_EQ(s["rtag1"], "1");
    clickBox(4);
    s = retype("secret99");
    clickBox(5);
    s = retype("secret99");
    s = Until([](const DemoState& st) { return st["rtag2"] == "1"; });
    EXPECT_EQ(s["marks"], "408,408,0,0,408,0");
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "1"; });
    EXPECT_EQ(s["tiptext"], "恭喜您成为本游戏第2位用户");
    s = session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "0"; });
    EXPECT_EQ(s["regist"], "0");
    EXPECT_EQ(s["user"], "newbie1");
    EXPECT_EQ(s["pwd"], "secret99");
    // The new account logs in.
    s = session_.Keys({"Return"});
    s = UntilStarted([](const DemoState& st) { return st["main"] == "1"; });
    EXPECT_EQ(s["main"], "1");
    EXPECT_EQ(s["login"], "0");
    EXPECT_EQ(session_.Stop(), 0);
}

// A program that never reports ready fails its start at once and does not outlive it: one that
// ends (even while a child of its own holds its output open) is noticed by its end, one that
// hangs is ended at the ready bound.
TEST(LoginSessionHarness, ProgramThatNeverGetsReadyFailsTheStartAndIsEnded) {
    struct Case {
        std::string script;
        int readyBoundMs;
        const char* error;
    };
    const Case cases[] = {
        {"exit 3", 30000, "ended with exit code 3"},
        {"sleep 1 & exit 0", 30000, "ended with exit code 0"},
        {"exec sleep 600", 200, "no answer"},
    };
    for (const Case& c : cases) {
        DemoSession session;
        session.SetReadyBound(c.readyBoundMs);
        EXPECT_FALSE(session.StartProgram({"/bin/sh", "-c", c.script})) << c.script;
        EXPECT_NE(session.Error().find(c.error), std::string::npos) << c.script << ": " << session.Error();
        EXPECT_EQ(session.Stop(), -1) << c.script;
        // Gone (ended and reaped), not left behind: the id the start gave, however far the
        // program got before the bound.
        const int pid = session.StartedPid();
        ASSERT_GT(pid, 0) << c.script;
        EXPECT_NE(::kill(pid, 0), 0) << c.script;
    }
}

// The forgotten-password link is a click area without an action: pressed, then the registration
// link after it, the registration window opens and no page was asked for on the way.
TEST_F(LoginSession, TheForgottenPasswordLinkOpensNothing) {
    std::ofstream(dir_ / "install" / "setting.ini", std::ios::app)
        << "[site]\r\nurl=file://" << QX_INSTALL_DIR << "/site/\r\n";
    ASSERT_TRUE(Start());
    DemoState s = Until([](const DemoState& st) { return st["btn"] == "301"; });
    ASSERT_EQ(s["btn"], "301") << session_.Error();
    Click(kForgetLinkX, kForgetLinkY);
    Click(kRegisterLinkX, kRegisterLinkY);
    s = Until([](const DemoState& st) { return st["regist"] == "1"; });
    ASSERT_EQ(s["regist"], "1") << session_.Error();
    EXPECT_EQ(s["pages"], "0");
    EXPECT_EQ(s["login"], "1");
    EXPECT_EQ(session_.Stop(), 0);
}

// A notice address nobody answers: the page stays hidden.
class LoginSessionNoNotice : public LoginSession {
protected:
    std::string NoticeUrl() const override { return "file://" + dir_.string() + "/missing.html"; }
};

TEST_F(LoginSessionNoNotice, FailedNoticePageStaysHidden) {
    ASSERT_TRUE(Start());
    DemoState s = UntilStarted([](const DemoState& st) { return st["navigateerror"] == "1" && st["documents"] != "0"; });
    EXPECT_EQ(s["navigateerror"], "1");
    EXPECT_EQ(s["browser"], "0");
    EXPECT_EQ(session_.Stop(), 0);
}

}  // namespace
