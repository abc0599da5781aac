// The hall as a user meets it: `wendrel-session` in a fixture installation on a display server
// of its own, the hall server played by `qx-hallpeer --state`. The demo account logs in with
// real X input and the hall shows (its picture against the committed one); a press on the
// main window reaches the hall's selection; a notice and a gold change written to the peer's
// state file appear; a second login of the account from another client in this process pushes
// this one out with the notice window's message, and no reconnection follows.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "netclient/Mod_MD5.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/net/TcpListener.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/TestPaths.h"
#include "tests/hall/startup/SessionInstall.h"
#include "tests/tools/engine-demo/DemoSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallState.h"

namespace {

namespace fs = std::filesystem;
using qxtest::DemoSession;
using qxtest::DemoState;
using namespace std::string_literals;

constexpr int kHallUserX = 170, kHallUserY = 187;  // inside the login window's account box
constexpr int kHallPwdX = 170, kHallPwdY = 225;    // inside its password box

class HallSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qx_hall_session_" + std::to_string(platform::sys::CurrentProcessId()));
        port_ = qxtest::FreeTcpPort();
        ASSERT_NE(port_, 0);
        // No notice page: the login window stays as it is while the hall comes.
        qxtest::MakeSessionInstall(dir_, port_, "file://" + (dir_ / "none.html").string());
        WriteState(50000, {});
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
    // Written whole under another name and renamed, so the peer never reads half a file.
    void WriteState(int gold, const std::vector<std::string>& notices) {
        HallAccount demo{"player1", "快乐的牌友", 1234567, static_cast<double>(gold), 1, false, "s1", ""};
        {
            std::ofstream out(dir_ / "hall.state.new", std::ios::trunc);
            out << HallState::AccountLine(demo, "123456") << "\n";
            for (const auto& n : notices) out << "notice " << n << "\n";
        }
        fs::rename(dir_ / "hall.state.new", dir_ / "hall.state");
    }
    DemoState Click(int x, int y) {
        session_.MoveTo(x, y);
        session_.Press();
        return session_.Release();
    }
    DemoState Until(const std::function<bool(const DemoState&)>& done) {
        return session_.SyncUntil(session_.Sync(), done, 400);
    }
    // A click at the main window's client (x, y): the session's own pointer moves are relative to
    // the login window.
    DemoState ClickMain(const DemoState& s, int x, int y) {
        const std::vector<int> origin = s.Numbers("mainorigin");
        if (origin.size() != 2) return {};
        session_.Xdotool({"mousemove", "--sync", std::to_string(origin[0] + x), std::to_string(origin[1] + y)});
        session_.Xdotool({"mousedown", "1"});
        return session_.Xdotool({"mouseup", "1"});
    }
    // The main window's picture against data/<name>; the engine's pointer (drawn where the mouse
    // is) left out.
    void ExpectHallPicture(const DemoState& s, const std::string& name) {
        const std::string shot = (dir_ / ("shot_" + name)).string();
        ASSERT_TRUE(session_.SaveFrame(shot));
        const std::vector<int> mouse = s.Numbers("mouse");
        ASSERT_EQ(mouse.size(), 2u);
        toolkit::test::GoldenTolerance tolerance;
        tolerance.levels = 8;
        tolerance.skip = [mx = mouse[0], my = mouse[1]](int x, int y, const BYTE*) {
            return x >= mx - 4 && x < mx + 40 && y >= my - 4 && y < my + 40;
        };
        EXPECT_EQ(toolkit::test::CompareShotRegion(shot, 0, 0, 1024, 728, std::string(QX_TEST_DATA_DIR) + "/" + name,
                                                   tolerance),
                  0);
    }

    fs::path dir_;
    uint16_t port_ = 0;
    int peer_ = -1;
    DemoSession session_;
};

TEST_F(HallSession, TheDemoAccountReachesTheHallThenALoginElsewherePushesItOut) {
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    Click(kHallUserX, kHallUserY);
    session_.Type("player1");
    Click(kHallPwdX, kHallPwdY);
    session_.Type("123456");
    session_.Keys({"Return"});
    DemoState s = Until([](const DemoState& st) { return st["hall"] == "1" && st["gold"] == "50000"; });
    ASSERT_TRUE(s.ok) << session_.Error();
    EXPECT_EQ(s["main"], "1");
    EXPECT_EQ(s["login"], "0");
    EXPECT_EQ(s["online"], "1");
    EXPECT_EQ(s["nick"], "快乐的牌友");
    EXPECT_EQ(s["id"], "1234567");
    ExpectHallPicture(s, "hall_session.png");

    // A notice and a gold change written to the state file.
    WriteState(250000, {"维护通知：今晚零点停机维护一小时"});
    s = Until([](const DemoState& st) { return st["gold"] == "250000" && st["notice"] == "1"; });
    EXPECT_EQ(s["gold"], "250000");
    EXPECT_NE(s["noticetext"].find("维护通知"), std::string::npos);
    // A press on the notice's button through the main window reaches the hall's selection.
    const std::vector<int> button = s.Numbers("noticebutton");
    ASSERT_EQ(button.size(), 2u);
    s = ClickMain(s, button[0], button[1]);
    EXPECT_EQ(s["key"], s["noticeform"] + "_Button1") << "pressed at " << button[0] << "," << button[1];

    // The same account from another client: this one is logged out and told so.
    NW_clsNetWork other;
    other.ConnectEx(u"127.0.0.1", port_, 0);
    for (int i = 0; i < 1000 && other.GetConnectState() != 7; ++i) other.Poll(5);
    ASSERT_EQ(other.GetConnectState(), 7);
    other.SendMessage(10, 1, 0,
                      u"1\0"s u"1\0"s u"player1\0"s + Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"123456")) + u"\0"s +
                          u"fedcba9876543210fedcba9876543210",
                      0);
    s = Until([&](const DemoState& st) {
        other.Poll(0);
        return st["noticetag"] == "被挤下线" && st["notice"] == "1";
    });
    EXPECT_EQ(s["noticetext"], "<c:255,255,255,0>您的账号在其它地方登陆了！</c>");
    EXPECT_EQ(s["online"], "0");
    // No reconnection follows.
    for (int i = 0; i < 30; ++i) s = session_.Sync();
    EXPECT_EQ(s["reconnecting"], "0");
    EXPECT_EQ(s["tries"], "0");
    EXPECT_EQ(s["online"], "0");
    ExpectHallPicture(s, "hall_session_pushed_out.png");
    EXPECT_EQ(session_.Stop(), 0);
}

}  // namespace
