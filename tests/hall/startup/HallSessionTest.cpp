// The hall as a user meets it: `wendrel-session` in a fixture installation on a display server
// of its own, the hall server played by `qx-hallpeer --state`. The demo account logs in with
// real X input and the hall shows (its picture against the committed one); a press on the
// main window reaches the hall's selection; a notice and a gold change written to the peer's
// state file appear; a second login of the account from another client in this process pushes
// this one out with the notice window's message, and no reconnection follows. Then the hall
// under real input: tips, the title strip's drag and double click, the sound icon and the
// forced-logout notice ending the program. Last, a card-game tile with the real launcher `launch`
// against nginx: the game not installed asks, "下 载" fetches and installs it and enters the room;
// once current the tile enters at once.
// The goods: the bag, the shop's pages, buying, the reclaim window, selling and a synthesis,
// with pictures of each under build/shots/.
#include <gtest/gtest.h>

#include <cmath>

#include <FreeImage.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/clsIniFile.h"
#include "netclient/Mod_MD5.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/net/TcpListener.h"
#include "platform/system/Md5.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/hall/startup/SessionInstall.h"
#include "tests/launcher/common/NginxServer.h"
#include "tools/httppeer/HttpPeer.h"
#include "tests/tools/engine-demo/DemoSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"

namespace {

namespace fs = std::filesystem;
using qxtest::DemoSession;
using qxtest::DemoState;
using namespace std::string_literals;

// Every field of an answer, for a failure's message.
std::string AllFields(const DemoState& s) {
    std::string out;
    for (const auto& [name, value] : s.fields) out += name + "=" + value + " ";
    return out;
}

// Whether the main window's client pixel (x, y) at `scale` lies in the prize pool's row of digits.
bool InPoolRow(int x, int y, double scale) {
    const double ux = x / scale, uy = y / scale;
    return ux >= 700 && ux < 980 && uy >= 614 && uy < 660;
}

class HallSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qx_hall_session_" + std::to_string(platform::sys::CurrentProcessId()));
        port_ = qxtest::FreeTcpPort();
        ASSERT_NE(port_, 0);
        // No notice page: the login window stays as it is while the hall comes.
        qxtest::MakeSessionInstall(dir_, port_, "file://" + (dir_ / "none.html").string());
        WriteState(50000, {});
        peer_ = qxtest::StartHallPeer(port_, dir_ / "hall.state", dir_ / "peer.log");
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
    DemoState Click(int x, int y) { return session_.Click(x, y); }
    DemoState Until(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilAnswered(session_, done); }
    // For what waits on a program's start: the hall's windows after the login, a launcher.
    DemoState UntilStarted(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilStarted(session_, done); }
    // A click at the main window's client (x, y): the session's own pointer moves are relative to
    // the login window.
    DemoState ClickMain(const DemoState& s, int x, int y) {
        if (!MoveMain(s, x, y).ok) return {};
        session_.Xdotool({"mousedown", "1"});
        return session_.Xdotool({"mouseup", "1"});
    }
    // The pointer to the main window's client (x, y). xdotool's --sync waits for the pointer to
    // move, which it never does when it is there already (a second click on one spot): the
    // wait would run into its bound.
    DemoState MoveMain(const DemoState& s, int x, int y) {
        const std::vector<int> origin = s.Numbers("mainorigin");
        if (origin.size() != 2) return {};
        const std::string sx = std::to_string(origin[0] + x), sy = std::to_string(origin[1] + y);
        std::string at;
        session_.Run({"xdotool", "getmouselocation"}, &at);
        if (at.rfind("x:" + sx + " y:" + sy + " ", 0) == 0) return session_.Sync();
        return session_.Xdotool({"mousemove", "--sync", sx, sy});
    }
    // The demo account logged in through the login window; the hall's state once it shows with
    // the account's gold.
    DemoState LogIn(const std::string& gold = "50000") {
        qxtest::TypeDemoLogin(session_);
        return UntilStarted([&](const DemoState& st) { return st["hall"] == "1" && st["gold"] == gold; });
    }
    // Another client logs the demo account in: this one is pushed out.
    DemoState LoginElsewhere() {
        NW_clsNetWork other;
        other.ConnectEx(u"127.0.0.1", port_, 0);
        for (int i = 0; i < 1000 && other.GetConnectState() != 7; ++i) other.Poll(5);
        if (other.GetConnectState() != 7) return {};
        other.SendMessage(10, 1, 0,
                          u"1\0"s u"1\0"s u"player1\0"s + Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"123456")) + u"\0"s +
                              u"fedcba9876543210fedcba9876543210",
                          0);
        return Until([&](const DemoState& st) {
            other.Poll(0);
            return st["noticetag"] == "被挤下线" && st["notice"] == "1";
        });
    }
    // The sound switch as the hall wrote it to the installation's GameSetting.ini.
    std::string SoundSetting() {
        clsIniFile ini;
        ini.SetINIFileName(platform::text::FromUtf8((dir_ / "install" / "ini" / "GameSetting.ini").string()));
        return platform::text::ToUtf8(ini.GetIniKey(u"\u97f3\u6548", u"state"));  // 音效
    }
    // The shown window's picture saved to `shot` once it covers the client area up to (right,
    // bottom): a window whose size was just switched can be pictured before the display has
    // given it its new size.
    void SaveCovering(const std::string& shot, int right, int bottom) {
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(session_.SaveFrame(shot));
            FIBITMAP* picture = FreeImage_Load(FIF_PNG, shot.c_str(), 0);
            const bool covers = picture && static_cast<int>(FreeImage_GetWidth(picture)) >= right &&
                                static_cast<int>(FreeImage_GetHeight(picture)) >= bottom;
            if (picture) FreeImage_Unload(picture);
            if (covers) return;
            session_.Sync();
        }
    }
    // The main window's picture against data/<name>; the engine's pointer (drawn where the mouse
    // is) left out.
    void ExpectHallPicture(const DemoState& s, const std::string& name) {
        const std::string shot = (dir_ / ("shot_" + name)).string();
        ASSERT_NO_FATAL_FAILURE(SaveCovering(shot, 1024, 728));
        const std::vector<int> mouse = s.Numbers("mouse");
        ASSERT_EQ(mouse.size(), 2u);
        toolkit::test::GoldenTolerance tolerance;
        tolerance.levels = 8;
        // The prize pool's digits roll until the hall server sends a figure: their row is left out.
        tolerance.skip = [mx = mouse[0], my = mouse[1]](int x, int y, const BYTE*) {
            return (x >= mx - 4 && x < mx + 40 && y >= my - 4 && y < my + 40) || InPoolRow(x, y, 1.0);
        };
        EXPECT_EQ(toolkit::test::CompareShotRegion(shot, 0, 0, 1024, 728, std::string(QX_TEST_DATA_DIR) + "/" + name,
                                                   tolerance),
                  0);
    }

    // The region (x, y, w, h) of the main window's client against data/<name>; the engine's
    // pointer left out.
    void ExpectRegionPicture(const DemoState& s, const std::string& name, const std::vector<int>& box) {
        ASSERT_EQ(box.size(), 4u);
        const std::string shot = (dir_ / ("shot_" + name)).string();
        ASSERT_NO_FATAL_FAILURE(SaveCovering(shot, box[0] + box[2], box[1] + box[3]));
        const std::vector<int> mouse = s.Numbers("mouseat");
        ASSERT_EQ(mouse.size(), 2u);
        toolkit::test::GoldenTolerance tolerance;
        tolerance.levels = 8;
        // The pointer's picture is drawn at the window's scale (up to 1.25 on this screen); the
        // prize pool's rolling digits are left out too.
        const std::vector<int> client = s.Numbers("mainclient");
        const double scale = client.size() == 2 && client[0] > 0 ? client[0] / 1024.0 : 1.0;
        tolerance.skip = [mx = mouse[0] - box[0], my = mouse[1] - box[1], bx = box[0], by = box[1], scale](
                             int x, int y, const BYTE*) {
            return (x >= mx - 4 && x < mx + 56 && y >= my - 4 && y < my + 56) || InPoolRow(bx + x, by + y, scale);
        };
        EXPECT_EQ(toolkit::test::CompareShotRegion(shot, box[0], box[1], box[2], box[3],
                                                   std::string(QX_TEST_DATA_DIR) + "/" + name, tolerance),
                  0)
            << "pointer at " << mouse[0] << "," << mouse[1];
    }
    // A double click at the main window's client (x, y).
    DemoState DoubleClickMain(const DemoState& s, int x, int y) {
        MoveMain(s, x, y);
        return session_.Xdotool({"click", "--repeat", "2", "--delay", "30", "1"});
    }
    // The packets the peer got so far, "B S HEXBODY" each.
    std::vector<std::string> PeerLog() {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / "peer.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> RoomEntries() {
        std::vector<std::string> out;
        for (const std::string& line : PeerLog())
            if (line.rfind("10 4 ", 0) == 0) out.push_back(line.substr(5));
        return out;
    }
    // The category button whose tooltip is `tip` (0 when none shows it).
    static int CategoryButton(const DemoState& s, const std::string& tip) {
        const std::string tips = s["cattips"] + "|";
        int b = 1;
        for (size_t at = 0, bar; (bar = tips.find('|', at)) != std::string::npos; at = bar + 1, ++b)
            if (tips.substr(at, bar - at) == tip) return s["catshown"].size() >= static_cast<size_t>(b) && s["catshown"][b - 1] == '1' ? b : 0;
        return 0;
    }

    fs::path dir_;
    uint16_t port_ = 0;
    int peer_ = -1;
    DemoSession session_;
};

TEST_F(HallSession, TheDemoAccountReachesTheHallThenALoginElsewherePushesItOut) {
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    qxtest::TypeDemoLogin(session_);
    DemoState s = UntilStarted([](const DemoState& st) { return st["hall"] == "1" && st["gold"] == "50000"; });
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

// The hall under real input: the tips of the title buttons and of the hall's pictures beside
// them (a picture's inside the hall window), the title strip dragging the main window, a double
// click on the title asking for the other size (none on the strip's upper band), the sound icon
// switching the sound off and on in GameSetting.ini, and the forced-logout notice's button
// leaving the hall and ending the program.
TEST_F(HallSession, TheHallAnswersTipsTitleDragsDoubleClicksTheSoundIconAndTheLogoutNotice) {
    // A settings folder of its own: the sound icon writes there.
    const fs::path ini = dir_ / "install" / "ini";
    fs::remove(ini);
    fs::copy(fs::path(QX_INSTALL_DIR) / "ini", ini, fs::copy_options::recursive);
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    ASSERT_EQ(s["topstripshown"], "1");

    // Tips of the title strip's buttons and of the hall's pictures, each hovered in turn: the
    // shared tip with the control's text right of it (a button's left edge + 10, a picture's right
    // edge + 10) unless it would leave the screen, above it but never above the top. A hall
    // picture's tip lies inside the hall window, its frame clear of the title strip's.
    struct TipCase {
        const char *box, *at, *text;
        bool picture;
        const char* golden;  // the tip's picture, or none
    };
    for (const TipCase& c : {TipCase{"minbutton", "minbuttonat", "最小化", false, "hall_tip.png"},
                             TipCase{"closebutton", "closebuttonat", "关闭", false, nullptr},
                             TipCase{"pic1box", "pic1at", "官网", true, "hall_picture_tip.png"},
                             TipCase{"pic7box", "pic7at", "抽奖", true, nullptr},
                             TipCase{"pic36box", "pic36at", "头像", true, nullptr}}) {
        SCOPED_TRACE(c.text);
        const std::vector<int> control = s.Numbers(c.box), at = s.Numbers(c.at);
        ASSERT_EQ(control.size(), 4u);
        ASSERT_EQ(at.size(), 2u);
        MoveMain(s, at[0], at[1]);
        s = Until([&](const DemoState& st) { return st["halltip"] == "1" && st["halltiptext"] == c.text; });
        ASSERT_EQ(s["halltiptext"], c.text) << AllFields(s);
        const std::vector<int> tip = s.Numbers("halltipbox"), screen = s.Numbers("screen"), hall = s.Numbers("hallbox");
        ASSERT_EQ(tip.size(), 4u);
        ASSERT_EQ(screen.size(), 2u);
        ASSERT_EQ(hall.size(), 4u);
        EXPECT_GT(tip[2], 10);
        const int right = control[0] + (c.picture ? control[2] : 0) + 10;
        EXPECT_EQ(tip[0], right + tip[2] > screen[0] ? control[0] - tip[2] : right);
        EXPECT_EQ(tip[1], std::max(0, control[1] - tip[3]));
        if (c.picture) {
            // The tip's frame lines lie one pixel outside its box.
            EXPECT_GE(tip[0] - 1, hall[0]);
            EXPECT_GE(tip[1] - 1, hall[1]);
            EXPECT_LE(tip[0] + tip[2] + 1, hall[0] + hall[2]);
        }
        if (c.golden) ExpectRegionPicture(s, c.golden, c.picture ? std::vector<int>{tip[0] - 20, hall[1] - 8, tip[2] + 40, control[1] + control[3] - hall[1] + 8} : tip);
    }

    // A press on the strip away from its buttons and its upper band drags the main window.
    const std::vector<int> strip = s.Numbers("topstrip");
    ASSERT_EQ(strip.size(), 4u);
    const int dragX = strip[0] + strip[2] * 45 / 100, dragY = strip[1] + strip[3] * 2 / 3;
    const std::vector<int> before = s.Numbers("mainorigin");
    ASSERT_EQ(before.size(), 2u);
    MoveMain(s, dragX, dragY);
    const std::string drags = s["systemdrags"];
    session_.Xdotool({"mousedown", "1"});
    // The move follows the pointer once the hall has asked for it, on a frame after the press.
    s = Until([&](const DemoState& st) { return st["systemdrags"] != drags; });
    ASSERT_NE(s["systemdrags"], drags) << "the press on the strip asked for no move";
    session_.Xdotool({"mousemove", "--sync", std::to_string(before[0] + dragX + 60), std::to_string(before[1] + dragY + 40)});
    session_.Xdotool({"mouseup", "1"});
    const std::vector<int> moved{before[0] + 60, before[1] + 40};
    s = Until([&](const DemoState& st) { return st.Numbers("mainorigin") == moved; });
    EXPECT_EQ(s.Numbers("mainorigin"), moved);

    // A double click on the title asks for the other size, once.
    const std::string toggles = s["sizetoggles"];
    MoveMain(s, dragX + 60, dragY - 5);
    session_.Xdotool({"click", "--repeat", "2", "--delay", "30", "1"});
    s = Until([&](const DemoState& st) { return st["sizetoggles"] != toggles; });
    EXPECT_EQ(s["sizetoggles"], std::to_string(std::stol(toggles) + 1));
    // On the strip's upper band it does not.
    MoveMain(s, dragX + 140, strip[1] + 2);
    session_.Xdotool({"click", "--repeat", "2", "--delay", "30", "1"});
    for (int i = 0; i < 10; ++i) s = session_.Sync();
    EXPECT_EQ(s["sizetoggles"], std::to_string(std::stol(toggles) + 1));

    // The sound icon: off, then on again, each written to the settings. The two clicks lie apart
    // so that they never make a double click.
    // The icon's picture in each state (engine pictures 254 and 255) once the pointer has left it.
    const std::vector<int> icon = s.Numbers("soundicon"), iconBox = s.Numbers("soundiconbox");
    ASSERT_EQ(icon.size(), 2u);
    ASSERT_EQ(iconBox.size(), 4u);
    ASSERT_EQ(s["sound"], "1");
    EXPECT_EQ(s["music"], "1");
    const std::string music = s["musicstarts"];
    s = ClickMain(s, icon[0] - 6, icon[1]);
    s = Until([](const DemoState& st) { return st["sound"] == "0"; });
    EXPECT_EQ(s["sound"], "0");
    EXPECT_EQ(SoundSetting(), "0");
    EXPECT_EQ(s["musicstarts"], music);
    EXPECT_EQ(s["music"], "0") << "the music stops";
    s = MoveMain(s, icon[0] + 80, icon[1] + 80);
    ExpectRegionPicture(s, "hall_sound_off.png", iconBox);
    s = ClickMain(s, icon[0] + 6, icon[1] + 4);
    s = Until([](const DemoState& st) { return st["sound"] == "1"; });
    EXPECT_EQ(s["sound"], "1");
    EXPECT_EQ(SoundSetting(), "1");
    // The music starts again.
    EXPECT_EQ(s["musicstarts"], std::to_string(std::stol(music) + 1));
    EXPECT_EQ(s["music"], "1");
    s = MoveMain(s, icon[0] + 80, icon[1] + 80);
    ExpectRegionPicture(s, "hall_sound_on.png", iconBox);

    // Pushed out: the notice's button leaves the hall and the program ends by itself.
    s = LoginElsewhere();
    ASSERT_EQ(s["noticetag"], "被挤下线") << session_.Error();
    const std::vector<int> ok = s.Numbers("noticebutton");
    ASSERT_EQ(ok.size(), 2u);
    s = ClickMain(s, ok[0], ok[1]);
    bool left = false;
    s = session_.SyncUntilWithin(
        s,
        [&](const DemoState& st) {
            left = left || st["hall"] == "0";
            return false;  // until the program has ended
        },
        qxtest::kStartBound);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(left);
    // Seen ended while answering, or reaped by the stop.
    const std::string ended = session_.Error();
    const int code = session_.Stop();
    EXPECT_TRUE(ended == "the demo ended with exit code 0" || code == 0) << ended << ", exit code " << code;
}

// The hall's own frame under real input: the bottom edge dragged up past the least size leaves
// 728 pixels with the top in place, dragged down it grows and the release fits the width to the
// 1024 : 728 shape; the corner over the right strip drags two edges; Alt+F4 opens the exit
// prompt and leaves the window open; the title strip's button 3 minimises it.
TEST_F(HallSession, TheFrameEdgesResizeAtTheShapeAndTheWindowButtonsAnswer) {
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    const std::vector<int> start = s.Numbers("mainrect"), bottom = s.Numbers("bottomstrip");
    ASSERT_EQ(start.size(), 4u) << AllFields(s);
    ASSERT_EQ(bottom.size(), 4u) << AllFields(s);
    ASSERT_EQ(start[2], 1024);
    ASSERT_EQ(start[3], 728);
    // Press on the bottom strip, move by (dx, dy) in steps, release; the state once the window
    // has settled at `done`.
    auto drag = [&](int x, int y, int dx, int dy, const std::function<bool(const DemoState&)>& done) {
        const std::vector<int> origin = s.Numbers("mainorigin");
        MoveMain(s, x, y);
        session_.Xdotool({"mousedown", "1"});
        for (int i = 0; i < 3; ++i) session_.Sync();
        for (int k = 1; k <= 4; ++k) {
            session_.Xdotool({"mousemove", "--sync", std::to_string(origin[0] + x + dx * k / 4),
                              std::to_string(origin[1] + y + dy * k / 4)});
            session_.Sync();
        }
        session_.Xdotool({"mouseup", "1"});
        return Until(done);
    };
    const int midX = bottom[0] + bottom[2] / 2, stripY = bottom[1] + bottom[3] / 2;
    s = drag(midX, stripY, 0, -100, [](const DemoState& st) { return st["mouse"] != ""; });
    for (int i = 0; i < 5; ++i) s = session_.Sync();
    EXPECT_EQ(s.Numbers("mainrect"), start) << "the least height holds and the top stays";
    // The bottom edge follows the pointer; the release fits the width to the new height.
    const std::vector<int> origin = s.Numbers("mainorigin");
    ASSERT_EQ(origin.size(), 2u);
    const int tall = origin[1] + stripY + 100 - start[1], wide = static_cast<int>(std::nearbyint(tall * 1024.0 / 728.0));
    s = drag(midX, stripY, 0, 100, [&](const DemoState& st) {
        const std::vector<int> r = st.Numbers("mainrect");
        return r.size() == 4 && r[3] == tall && r[2] == wide;
    });
    EXPECT_EQ(s.Numbers("mainrect"), (std::vector<int>{start[0], start[1], wide, tall}));
    // The corner: the bottom strip over the right strip's columns drags both edges.
    const std::vector<int> right = s.Numbers("rightstrip"), grown = s.Numbers("mainrect");
    const std::vector<int> low = s.Numbers("bottomstrip");
    ASSERT_EQ(right.size(), 4u);
    ASSERT_EQ(low.size(), 4u);
    s = drag(right[0] + right[2] / 2, low[1] + low[3] / 2, 60, 20, [&](const DemoState& st) {
        const std::vector<int> r = st.Numbers("mainrect");
        return r.size() == 4 && r[3] > grown[3] && r[2] > grown[2];
    });
    const std::vector<int> corner = s.Numbers("mainrect");
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_EQ(corner[0], start[0]);
    EXPECT_EQ(corner[1], start[1]);
    EXPECT_NEAR(corner[2] * 728.0 / 1024.0, corner[3], 1.0) << "fitted to the shape on the release";

    // A double click low on the title strip toggles the size; on the strip's top 6 rows it does
    // not. The hall as it shows after the toggle.
    const std::vector<int> title = s.Numbers("topstrip");
    ASSERT_EQ(title.size(), 4u);
    const std::string toggles = s["sizetoggles"];
    const int titleX = title[0] + title[2] * 45 / 100;
    for (int row = 0; row < 6; ++row) {
        DoubleClickMain(s, titleX + 40 * row, title[1] + row);
        for (int i = 0; i < 3; ++i) s = session_.Sync();
        EXPECT_EQ(s["sizetoggles"], toggles) << "row " << row;
    }
    const std::vector<int> before = s.Numbers("mainrect");
    DoubleClickMain(s, titleX, title[1] + title[3] * 2 / 3);
    s = Until([&](const DemoState& st) {
        return st["sizetoggles"] != toggles && st.Numbers("mainrect") != before && st["mainclient"] != "";
    });
    EXPECT_EQ(s["sizetoggles"], std::to_string(std::stol(toggles) + 1));
    ASSERT_NE(s.Numbers("mainrect"), before);
    // Settled: the client and the layout agree over a few frames.
    for (int i = 0; i < 5; ++i) s = session_.Sync();
    const std::vector<int> client = s.Numbers("mainclient");
    ASSERT_EQ(client.size(), 2u);
    ExpectRegionPicture(s, "hall_after_toggle.png", {0, 0, client[0], client[1]});
    // Once more: back to the size before.
    const std::vector<int> large = s.Numbers("mainrect"), largeStrip = s.Numbers("topstrip");
    ASSERT_EQ(largeStrip.size(), 4u);
    DoubleClickMain(s, largeStrip[0] + largeStrip[2] * 45 / 100, largeStrip[1] + largeStrip[3] * 2 / 3);
    s = Until([&](const DemoState& st) { return st.Numbers("mainrect") != large; });
    EXPECT_EQ(s["sizetoggles"], std::to_string(std::stol(toggles) + 2));
    EXPECT_NE(s.Numbers("mainrect"), large) << AllFields(s);

    // Alt+F4: the exit prompt, the window stays.
    ASSERT_EQ(s["exitprompt"], "0");
    session_.Keys({"alt+F4"});
    s = Until([](const DemoState& st) { return st["exitprompt"] == "1"; });
    EXPECT_EQ(s["exitprompt"], "1");
    EXPECT_EQ(s["hall"], "1");
    // The title strip's button 3 minimises the window.
    const std::vector<int> minAt = s.Numbers("minbuttonat");
    ASSERT_EQ(minAt.size(), 2u);
    s = ClickMain(s, minAt[0], minAt[1]);
    s = Until([](const DemoState& st) { return st["minimised"] == "1"; });
    EXPECT_EQ(s["minimised"], "1");
}

// The title strip's close button: a double click on it asks whether to leave (and toggles no
// size), and the prompt's first button ends the program.
TEST_F(HallSession, TheCloseButtonAsksAndThePromptsFirstButtonEndsTheProgram) {
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    ASSERT_EQ(s["exitprompt"], "0");
    const std::string toggles = s["sizetoggles"];
    const std::vector<int> close = s.Numbers("closebuttonat");
    ASSERT_EQ(close.size(), 2u) << AllFields(s);
    DoubleClickMain(s, close[0], close[1]);
    s = Until([](const DemoState& st) { return st["exitprompt"] == "1"; });
    EXPECT_EQ(s["exitprompt"], "1");
    for (int i = 0; i < 3; ++i) s = session_.Sync();
    EXPECT_EQ(s["sizetoggles"], toggles);
    const std::vector<int> yes = s.Numbers("exitbuttonat");
    ASSERT_EQ(yes.size(), 2u);
    s = ClickMain(s, yes[0], yes[1]);
    s = session_.SyncUntilWithin(s, [](const DemoState&) { return false; }, qxtest::kStartBound);  // until it has ended
    EXPECT_FALSE(s.ok);
    const std::string ended = session_.Error();
    const int code = session_.Stop();
    EXPECT_TRUE(ended == "the demo ended with exit code 0" || code == 0) << ended << ", exit code " << code;
}

// The room list under real input: after the login category 1 with its tiles, the user's
// figures and head 94; the arena category selected with its tiles, picture 39 hidden and nothing
// sent; the top-level room "快速开始" sent as (10,4) with its server room id 401; button 12 the
// rose task tile; the pointer from function picture 2 to tile 12 giving each its look.
TEST_F(HallSession, TheRoomListShowsCategoriesTilesEntersATopRoomAndHovers) {
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["tiles"] == "11,12"; });
    EXPECT_EQ(s["catselected"], "1") << AllFields(s);
    EXPECT_EQ(s["catshown"], "111100000001");
    EXPECT_EQ(s["tilecaptions"], "新手场|高手场");
    EXPECT_EQ(s["pic11"], "11:0");
    EXPECT_EQ(s["pic12"], "12:0");
    EXPECT_EQ(s["pic36"], "94:0");
    EXPECT_EQ(s["nick"], "快乐的牌友");
    EXPECT_EQ(s["gold"], "50000");
    EXPECT_EQ(s["id"], "1234567");
    ExpectHallPicture(s, "hall_rooms.png");

    // The arena: selected, its two rooms, picture 39 hidden, no request.
    const int arena = CategoryButton(s, "积分排名，赢取奖励");
    ASSERT_GT(arena, 0) << s["cattips"];
    const std::vector<int> arenaAt = s.Numbers("cat" + std::to_string(arena) + "at");
    ASSERT_EQ(arenaAt.size(), 2u);
    ClickMain(s, arenaAt[0], arenaAt[1]);
    s = Until([](const DemoState& st) { return st["tilecaptions"] == "周末竞技|每日竞技"; });
    EXPECT_EQ(s["catselected"], std::to_string(arena));
    EXPECT_EQ(s["tiles"], "11,12");
    EXPECT_EQ(s["pic39"], "0");

    // The top-level room: (10,4) with 401 at the peer, no selected look.
    const int quick = CategoryButton(s, "直接进入金币对局");
    ASSERT_GT(quick, 0) << s["cattips"];
    const std::vector<int> quickAt = s.Numbers("cat" + std::to_string(quick) + "at");
    ASSERT_EQ(quickAt.size(), 2u);
    ClickMain(s, quickAt[0], quickAt[1]);
    s = Until([&](const DemoState& st) { return st["catselected"].empty() && !RoomEntries().empty(); });
    EXPECT_EQ(RoomEntries(), std::vector<std::string>{"91010000"});
    EXPECT_EQ(s["tiles"], "");

    // Button 12: the rose task tile alone.
    const std::vector<int> taskAt = s.Numbers("cat12at");
    ASSERT_EQ(taskAt.size(), 2u);
    ClickMain(s, taskAt[0], taskAt[1]);
    s = Until([](const DemoState& st) { return st["catselected"] == "12"; });
    EXPECT_EQ(s["tiles"], "11");
    EXPECT_EQ(s["tilecaptions"], "玫瑰任务");
    EXPECT_EQ(s["pic11"], "72:0");

    // Back to category 1; the pointer over function picture 2, then over tile 12.
    const std::vector<int> firstAt = s.Numbers("cat1at");
    ASSERT_EQ(firstAt.size(), 2u);
    ClickMain(s, firstAt[0], firstAt[1]);
    s = Until([](const DemoState& st) { return st["catselected"] == "1" && st["tiles"] == "11,12"; });
    const std::vector<int> bagAt = s.Numbers("pic2at"), tileAt = s.Numbers("pic12at");
    ASSERT_EQ(bagAt.size(), 2u);
    ASSERT_EQ(tileAt.size(), 2u);
    MoveMain(s, bagAt[0], bagAt[1]);
    s = Until([](const DemoState& st) { return st["pic2"] == "246:1"; });
    EXPECT_EQ(s["hover"], "2");
    MoveMain(s, tileAt[0], tileAt[1]);
    s = Until([](const DemoState& st) { return st["pic12"] == "12:1"; });
    EXPECT_EQ(s["hover"], "12");
    EXPECT_EQ(s["pic2"], "246:0") << AllFields(s);
    ExpectHallPicture(s, "hall_rooms_hover.png");
    EXPECT_EQ(RoomEntries().size(), 1u);
}

// The card game with the installation's own launcher `launch` against nginx as the update
// server. The hall's room list names the game by an id of this test alone (launchers for one game
// exclude each other on the machine), its installation has no game folder, and nginx serves the
// game's descriptor offering 1.0.0.5, its package (made by qx-patchpack) and the descriptor of
// 1.0.0.5 naming no package. A scripted peer beside it sends the first 1000 bytes of the package
// and then nothing, for a download that holds still.
class HallLauncherSession : public HallSession {
protected:
    static constexpr const char* kGameId = "17804050";  // hexadecimal 10FAB12: a finished download enters
    void SetUp() override {
        HallSession::SetUp();
        if (HasFatalFailure()) return;
        const fs::path install = dir_ / "install";
        // The room list with this test's game id.
        fs::remove(install / "ini");
        fs::copy(fs::path(QX_INSTALL_DIR) / "ini", install / "ini", fs::copy_options::recursive);
        std::string rooms = qxtest::ReadFile((install / "ini" / "room_info.xml").string()).value_or("");
        for (size_t at; (at = rooms.find("16777218")) != std::string::npos;) rooms.replace(at, 8, kGameId);
        qxtest::WriteFile((install / "ini" / "room_info.xml").string(), rooms);
        // The launcher as installed, with its MD5 library.
        fs::remove(install / "launch");
        fs::copy_file(fs::path(QX_INSTALL_DIR) / "launch", install / "launch");
        fs::copy_file(fs::path(QX_BIN_DIR) / "libDorv.so", install / "libDorv.so");
        // The package: the game's program and a data file that does not compress away.
        const fs::path src = dir_ / "pkgsrc";
        fs::create_directories(src);
        program_ = "#!/bin/sh\nexit 0\n";
        qxtest::WriteFile((src / "tolmar").string(), program_);
        std::mt19937 rng(20);
        std::string noise(300000, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        qxtest::WriteFile((src / "cards.bin").string(), noise);
        const std::string web = srv_.Path();
        publish_ = web + "/quarn_manage/xml/publish/" + kGameId;
        fs::create_directories(publish_);
        fs::create_directories(web + "/packages");
        const std::string pkg = web + "/packages/tolmar_1005.pkg";
        const int maker = platform::sys::StartProcess(
            std::string(QX_BIN_DIR) + "/qx-patchpack",
            {pkg, "--ver", "1.0.0.5", "--path", "games\\tolmar", "--folder", "games", "--folder", "games\\tolmar",
             "--folder", "games\\tolmar\\data", "--file", (src / "tolmar").string() + "=games\\tolmar\\tolmar",
             "--xfile", (src / "cards.bin").string() + "=games\\tolmar\\data\\cards.bin"});
        ASSERT_GT(maker, 0);
        ASSERT_EQ(platform::sys::WaitForProcessEnd(maker, 30000), platform::sys::WaitResult::Ended);
        package_ = qxtest::ReadFile(pkg).value_or("");
        ASSERT_FALSE(package_.empty());
        std::string error;
        ASSERT_TRUE(nginx_.Start(web, {"127.0.0.1"}, &error)) << error;
        httppeer::Route stall;
        stall.act = httppeer::Act::Stall;
        stall.body = package_;
        stall.stallAfter = 1000;
        stall_.SetRoute("/stall/tolmar_1005.pkg", stall);
        ASSERT_TRUE(stall_.Start("127.0.0.1"));
        qxtest::WriteFile(publish_ + "/1.0.0.5.xml", "<?xml version=\"1.0\"?>\r\n<info na=\"\" n=\"0\"/>\r\n");
        std::string servers = "[Update]\r\nPort=" + std::to_string(nginx_.Port()) + "\r\n";
        for (int i = 1; i <= 10; ++i) servers += "Server" + std::to_string(i) + "=127.0.0.1\r\n";
        qxtest::WriteFile((install / "update.ini").string(), servers);
    }
    void TearDown() override {
        HallSession::TearDown();
        stall_.Stop();
        nginx_.Stop();
    }
    // The game's descriptor offering 1.0.0.5 from `url`.
    void Offer(const std::string& url) {
        qxtest::WriteFile(publish_ + "/gameinfo.xml",
                          "<?xml version=\"1.0\"?>\r\n<info v=\"1.0.0.5\" na=\"tolmar_1005.pkg\" leng=\"" +
                              std::to_string(package_.size()) + "\" c=\"" + platform::sys::Md5::Hex(package_) +
                              "\" n=\"1\" u1=\"" + url + "\"/>\r\n");
    }
    // The paths nginx answered, with their statuses ("GET /path 200"), a path asked again in a row
    // (the launcher asks several servers at once and takes the first answer) once.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const std::string& line : nginx_.AccessLog()) {
            const size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1), d = line.find('|', c + 1);
            if (d == std::string::npos) continue;
            std::string request = line.substr(a + 1, b - a - 1);
            request = request.substr(0, request.rfind(' ')) + " " + line.substr(c + 1, d - c - 1);  // without the protocol
            if (line.substr(c + 1, d - c - 1) == "499") continue;  // given up by the launcher
            if (out.empty() || out.back() != request) out.push_back(request);
        }
        return out;
    }
    // Whether a launcher of this installation runs.
    bool LauncherRuns() const {
        const std::string launch = (dir_ / "install" / "launch").string();
        for (const auto& p : platform::sys::ListProcesses())
            if (p.exePath == launch) return true;
        return false;
    }

    qxtest::TempDir srv_{"qx-hall-srv"};
    qxtest::NginxServer nginx_;
    httppeer::HttpPeer stall_;
    std::string publish_, package_, program_;
};

// Not installed: the tile's launcher offers the game and the hall asks; "下 载" answers 1 and the
// download list window shows the game with its bytes; its stop button ends that launcher. The
// tile again, "下 载" again: the package is fetched on from where it stopped, the list window
// shows the bytes and then the install's percent, and the finished update asks the hall server
// to enter the room (10,4) with its server room id 101. Installed and current, the tile's
// launcher reports at once and the hall enters without a question.
TEST_F(HallLauncherSession, TheCardGameTileDownloadsTheGameThenEntersAndOnceCurrentEntersAtOnce) {
    Offer("http://127.0.0.1:" + std::to_string(stall_.Port()) + "/stall/tolmar_1005.pkg");
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["tiles"] == "11,12"; });
    ASSERT_EQ(s["tilecaptions"], "新手场|高手场");
    const std::vector<int> tile = s.Numbers("tile11at");
    ASSERT_EQ(tile.size(), 2u);

    ClickMain(s, tile[0], tile[1]);
    s = UntilStarted([](const DemoState& st) { return st["dlquery"] == "1"; });
    ASSERT_EQ(s["dlquery"], "1") << AllFields(s) << " nginx: " << ::testing::PrintToString(Requests());
    EXPECT_EQ(s["dlquerytext"], "新手场未安装，是否下载？");
    EXPECT_EQ(s["lm"], "500,506");
    ExpectHallPicture(s, "hall_download_query.png");
    std::vector<int> yes = s.Numbers("dlyesat");
    ASSERT_EQ(yes.size(), 2u);
    ClickMain(s, yes[0], yes[1]);
    const std::string held = "1000/" + std::to_string(package_.size());
    s = Until([&](const DemoState& st) { return st["dlshow"] == "1" && st["dlbar"] == held; });
    ASSERT_EQ(s["dlbar"], held) << AllFields(s);
    EXPECT_EQ(s["dlquery"], "0");
    EXPECT_EQ(s["dltitle"], "游戏下载");
    EXPECT_EQ(s["dlgame"], "新手场");
    EXPECT_EQ(s["lm"], "500,506,501,502");
    s = MoveMain(s, 100, 700);  // the pointer off the window
    ExpectHallPicture(s, "hall_download_list.png");
    // Stopped: the window goes and so does the launcher.
    const std::vector<int> stop = s.Numbers("dlstopat");
    ASSERT_EQ(stop.size(), 2u);
    ClickMain(s, stop[0], stop[1]);
    s = Until([&](const DemoState& st) { return st["dlshow"] == "0" && !LauncherRuns(); });
    EXPECT_EQ(s["dlshow"], "0");
    EXPECT_FALSE(LauncherRuns());
    EXPECT_TRUE(RoomEntries().empty());

    // Again, from nginx: on from the 1000 bytes held, installed, and the room entered.
    Offer("http://127.0.0.1:" + std::to_string(nginx_.Port()) + "/packages/tolmar_1005.pkg");
    ClickMain(s, tile[0], tile[1]);
    s = UntilStarted([](const DemoState& st) { return st["dlquery"] == "1"; });
    EXPECT_EQ(s["dlquerytext"], "新手场未安装，是否下载？");
    yes = s.Numbers("dlyesat");
    ASSERT_EQ(yes.size(), 2u);
    ClickMain(s, yes[0], yes[1]);
    s = UntilStarted([&](const DemoState&) { return !RoomEntries().empty(); });
    // The state the entry was seen beside may be older than the entry: the hall's own, after it.
    s = session_.Sync();
    EXPECT_EQ(RoomEntries(), std::vector<std::string>{"65000000"});
    EXPECT_EQ(s["lm"], "500,506,501,502,500,506,501,502,504,505");
    EXPECT_EQ(s["dltitles"], "游戏下载|游戏安装");
    EXPECT_EQ(s["dlsize"], std::to_string(package_.size()));
    EXPECT_EQ(s["dlbytes"], std::to_string(package_.size()));
    EXPECT_EQ(s["dlpercent"], "100");
    EXPECT_EQ(s["dlquery"], "0");
    EXPECT_EQ(s["dlshow"], "0");
    EXPECT_EQ(qxtest::ReadFile((dir_ / "install" / "games" / "tolmar" / "tolmar").string()), program_);
    const std::string publish = std::string("GET /quarn_manage/xml/publish/") + kGameId;
    EXPECT_EQ(Requests(), (std::vector<std::string>{publish + "/gameinfo.xml 200", "GET /packages/tolmar_1005.pkg 206",
                                                    publish + "/1.0.0.5.xml 200"}));

    // Current now: the next launcher finds nothing to fetch.
    ClickMain(s, tile[0], tile[1]);
    s = UntilStarted([&](const DemoState&) { return RoomEntries().size() == 2; });
    s = session_.Sync();
    EXPECT_EQ(RoomEntries(), (std::vector<std::string>{"65000000", "65000000"}));
    EXPECT_EQ(s["lm"], "500,506,501,502,500,506,501,502,504,505,500,505");
    EXPECT_EQ(s["dlquery"], "0");
    // Only the descriptor of the installed version was asked for.
    EXPECT_EQ(Requests(), (std::vector<std::string>{publish + "/gameinfo.xml 200", "GET /packages/tolmar_1005.pkg 206",
                                                    publish + "/1.0.0.5.xml 200"}));
    EXPECT_EQ(session_.Stop(), 0);
}

// The prize pool and the ranking from the hall server: the peer sends the pool (10,8) 123 and a
// ranking (10,10) of two rows as the client connects; the hall shows 1, 2, 3 from the first slot
// at once and the rows ranked "1", "2". A later pool (here the peer's answer to a room request)
// flashes, rolls and ends as the new figure.
TEST_F(HallSession, ThePrizePoolAndTheRankingFromTheHallServer) {
    platform::sys::TerminateProcess(peer_);
    {
        std::ofstream script(dir_ / "pool.script");
        script << "connect: sendf 10 8 1;8; 123 ; sendf 10 10 1;1;2;16;1;8;2;16;1;8; 2|快乐的牌友|250000|amy|98000\n"
               << "on 10 4: sendf 10 8 1;8; 4567\n";
    }
    peer_ = qxtest::StartHallPeer(port_, dir_ / "hall.state", dir_ / "peer.log", {"--script", (dir_ / "pool.script").string()});
    ASSERT_GT(peer_, 0);
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["pool"] == "123........." && !st["rank"].empty(); });
    EXPECT_EQ(s["pool"], "123.........") << AllFields(s);
    EXPECT_EQ(s["poolflash"], "0");
    EXPECT_EQ(s["poolrolling"], "0");
    EXPECT_EQ(s["rank"], "1|快乐的牌友|250000;2|amy|98000");

    // A room request: the peer's next pool flashes, rolls and stands as 4567.
    s = Until([](const DemoState& st) { return !st["cattips"].empty(); });
    const int quick = CategoryButton(s, "直接进入金币对局");
    ASSERT_GT(quick, 0) << s["cattips"];
    const std::vector<int> quickAt = s.Numbers("cat" + std::to_string(quick) + "at");
    ASSERT_EQ(quickAt.size(), 2u);
    ClickMain(s, quickAt[0], quickAt[1]);
    s = Until([](const DemoState& st) { return st["poolflash"] == "1"; });
    EXPECT_EQ(s["poolflash"], "1") << AllFields(s);
    s = Until([](const DemoState& st) { return st["poolrolling"] != "0"; });
    EXPECT_EQ(s["poolflash"], "0") << AllFields(s);
    s = Until([](const DemoState& st) { return st["pool"] == "4567........" && st["poolstep"] == "0"; });
    EXPECT_EQ(s["pool"], "4567........") << AllFields(s);
    EXPECT_EQ(s["poolrolling"], "0");
    EXPECT_EQ(session_.Stop(), 0);
}

}  // namespace

namespace {

// The lucky draw, the Esc key and leaving the hall under real input, the peer handing one draw
// with a seeded prize: the draw state opens the draw window; button 1 asks once (a second press
// before the reply sends nothing), the highlight runs and stops on the prize, the prize is taken
// and the notice congratulates; Esc closes the notice and the draw window, Esc again asks
// "是否退出大厅？", and the prompt's button 3 returns to the login window after the exit request
// named the login's token. Between them the rose tile opens the rose window once the day's limits
// came. The running draw, the won draw, the rose window and the prompt are saved as pictures; all
// but the running draw are compared with committed ones.
TEST_F(HallSession, TheDrawRunsAndIsWonTheRoseTileOpensItsWindowEscClosesThenAsksAndButtonThreeLogsOut) {
    platform::sys::TerminateProcess(peer_);
    const std::string token = "0123456789abcdef0123456789abcdef";
    peer_ = qxtest::StartHallPeer(port_, dir_ / "hall.state", dir_ / "peer.log", {"--draws", "1:5", "--token", token});
    ASSERT_GT(peer_, 0);
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["draw"] == "1" && st["drawbutton"] == "1"; });
    ASSERT_EQ(s["drawsleft"], "1") << AllFields(s);
    const std::vector<int> button = s.Numbers("drawbuttonat");
    ASSERT_EQ(button.size(), 2u);
    s = ClickMain(s, button[0], button[1]);
    // Pressed again 10 pixels aside, so that the press is no double click's second.
    s = ClickMain(s, button[0] + 10, button[1]);
    s = MoveMain(s, button[0], button[1]);
    // The run lasts about three seconds: its picture is saved when a frame catches it.
    s = Until([](const DemoState& st) { return st["drawrunning"] == "1" || st["drawmarker"] == "1"; });
    if (s["drawrunning"] == "1") {
        EXPECT_TRUE(session_.SaveFrame((dir_ / "draw_running.png").string()));
    }
    s = Until([](const DemoState& st) {
        return st["drawmarker"] == "1" && st["notice"] == "1" && st["noticetext"].find("恭喜您获得") != std::string::npos;
    });
    ASSERT_EQ(s["drawmarker"], "1") << AllFields(s);
    EXPECT_EQ(s["drawslot"], s["drawtarget"]);
    EXPECT_EQ(s["drawbutton"], "0");
    const auto requests = [&](const std::string& pair) {
        const std::vector<std::string> lines = PeerLog();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(pair, 0) == 0; });
    };
    // The peer writes its log on a thread of its own, after it has answered.
    s = Until([&](const DemoState&) { return requests("10 12 ") > 0; });
    EXPECT_EQ(requests("10 11 "), 1);
    EXPECT_EQ(requests("10 12 "), 1);
    ExpectRegionPicture(s, "draw_won.png", {262, 84, 500, 460});

    session_.Keys({"Escape"});
    s = Until([](const DemoState& st) { return st["draw"] == "0" && st["notice"] == "0"; });
    EXPECT_EQ(s["exitprompt"], "0");

    // The task area's rose tile asks for the day's limits; their answer shows the rose window.
    const std::vector<int> task = s.Numbers("cat12at");
    ASSERT_EQ(task.size(), 2u);
    s = ClickMain(s, task[0], task[1]);
    s = Until([](const DemoState& st) { return st["tiles"] == "11"; });
    const std::vector<int> tile = s.Numbers("tile11at");
    ASSERT_EQ(tile.size(), 2u) << AllFields(s);
    s = ClickMain(s, tile[0], tile[1]);
    s = Until([](const DemoState& st) { return st["rose"] == "1"; });
    ASSERT_EQ(s["rose"], "1") << AllFields(s);
    EXPECT_EQ(s["rosegiven"], "0/200");
    s = Until([&](const DemoState&) { return requests("10 18 ") > 0; });
    EXPECT_EQ(requests("10 18 "), 1);
    ExpectRegionPicture(s, "rose_window.png", {312, 184, 400, 360});
    const std::vector<int> roseClose = s.Numbers("rosecloseat");
    ASSERT_EQ(roseClose.size(), 2u);
    s = ClickMain(s, roseClose[0], roseClose[1]);
    s = Until([](const DemoState& st) { return st["rose"] == "0"; });
    session_.Keys({"shift+Escape"});
    session_.Keys({"Escape"});
    s = Until([](const DemoState& st) { return st["exitprompt"] == "1"; });
    ASSERT_EQ(s["exitprompt"], "1");
    ExpectRegionPicture(s, "exit_prompt.png", {352, 274, 320, 180});
    const std::vector<int> back = s.Numbers("exitbutton3at");
    ASSERT_EQ(back.size(), 2u);
    s = ClickMain(s, back[0], back[1]);
    s = Until([](const DemoState& st) { return st["login"] == "1"; });
    EXPECT_EQ(s["login"], "1");
    std::string hexToken;
    for (unsigned char c : token) {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", c);
        hexToken += h;
    }
    const std::vector<std::string> log = PeerLog();
    const auto exit = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("10 2 ", 0) == 0; });
    ASSERT_NE(exit, log.end());
    EXPECT_NE(exit->find(hexToken), std::string::npos) << *exit;
}

}  // namespace

namespace {

// The hall's goods under real input: the bag from function picture 2 with (10,7) (a million
// pieces in two stacks), the shop's two pages from picture 3, a buy pressed twice within a
// second sending one (10,5) whose reply and gold follow, the reclaim window at the shop's place
// and a sale, a right click asking for a synthesis, and pictures 1, 4, 5 and 6 opening the site's
// pages.
class HallGoodsSession : public HallSession {
protected:
    void SetUp() override {
        HallSession::SetUp();
        AddGoods();
        std::ofstream(dir_ / "install" / "setting.ini", std::ios::app) << "[site]\r\nurl=http://site.example/\r\n";
        const fs::path opener = dir_ / "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << (dir_ / "opened.txt").string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        ::setenv("QX_WEB_OPENER", opener.c_str(), 1);
        shots_ = fs::path(QX_BIN_DIR).parent_path() / "shots";
        fs::create_directories(shots_);
    }
    void TearDown() override {
        ::unsetenv("QX_WEB_OPENER");
        HallSession::TearDown();
    }
    // The goods book appended to the state file: the bag, the shop's and the reclaim window's
    // lists and a synthesis recipe.
    void AddGoods() {
        std::ofstream state(dir_ / "hall.state", std::ios::app);
        state << "goods player1 19:1000000 4:15 1:20 18:3\n"
              << "shop 1:100 302:200 303:5000 4:50 6:3000 7:900 8:500 9:2000 10:1500 11:800 12:300 13:1200 "
                 "14:2500 15:10000 16:400 17:600 18:2200 20:1800\n"
              << "reclaim 1:80 302:150 4:30\n"
              << "recipe 3 19:1000 7:1\n";
    }
    // The requests of `pair` the peer logged. The peer writes its log on a thread of its own after
    // it has answered: a request the window's state shows answered is waited for (bounded in
    // real time).
    size_t Sent(const std::string& pair) {
        size_t n = 0;
        qxtest::SleepUntil([&] {
            n = 0;
            for (const std::string& line : PeerLog()) n += line.rfind(pair + " ", 0) == 0 ? 1 : 0;
            return n > 0;
        }, std::chrono::milliseconds(50));
        return n;
    }
    DemoState ClickAt(const DemoState& s, const std::string& field) {
        const std::vector<int> at = s.Numbers(field);
        if (at.size() != 2) return {};
        return ClickMain(s, at[0], at[1]);
    }
    void Shot(const std::string& name) { EXPECT_TRUE(session_.SaveFrame((shots_ / ("hall_goods_" + name)).string())); }
    fs::path shots_;
};

TEST_F(HallGoodsSession, BagShopPagesBuyingReclaimAndSynthesisUnderRealInput) {
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["shoppage"] == "1/2" && !st["pic2at"].empty(); });
    ASSERT_EQ(s["shoppage"], "1/2") << AllFields(s);

    // Picture 2: (10,7), then the bag; again: hidden, nothing sent.
    ClickAt(s, "pic2at");
    s = Until([](const DemoState& st) { return st["bagshown"] == "1" && !st["bagslots"].empty(); });
    EXPECT_EQ(s["bagslots"], "999999|1|15|20|3") << AllFields(s);
    EXPECT_EQ(s["bagpage"], "1/1");
    Shot("bag.png");
    // Again, a few pixels aside: no double click's second press.
    const std::vector<int> bag = s.Numbers("pic2at");
    ASSERT_EQ(bag.size(), 2u);
    ClickMain(s, bag[0] + 6, bag[1]);
    s = Until([](const DemoState& st) { return st["bagshown"] == "0"; });
    EXPECT_EQ(s["bagshown"], "0");
    EXPECT_EQ(Sent("10 7"), 1u);

    // Picture 3: the shop, 18 goods on two pages.
    ClickAt(s, "pic3at");
    s = Until([](const DemoState& st) { return st["shopshown"] == "1"; });
    EXPECT_EQ(s["shopids"], "1|302|303|4|6|7|8|9|10") << AllFields(s);
    Shot("shop_page1.png");
    ClickAt(s, "shopbtn38at");
    s = Until([](const DemoState& st) { return st["shoppage"] == "2/2"; });
    EXPECT_EQ(s["shopids"], "11|12|13|14|15|16|17|18|20");
    Shot("shop_page2.png");
    ClickAt(s, "shopbtn37at");
    s = Until([](const DemoState& st) { return st["shoppage"] == "1/2"; });

    // Buy one cigarette pack twice within a second (past the double-click time, in one run of
    // the input tool): one request; the busy notice; the reply and the gold follow.
    const std::vector<int> buy = s.Numbers("shopbtn12at");
    ASSERT_EQ(buy.size(), 2u);
    MoveMain(s, buy[0], buy[1]);
    session_.Xdotool({"click", "--repeat", "2", "--delay", "600", "1"});
    s = Until([](const DemoState& st) { return st["gold"] == "49900" && !st["shopnotice"].empty(); });
    EXPECT_EQ(s["gold"], "49900") << AllFields(s);
    EXPECT_EQ(Sent("10 5"), 1u);
    EXPECT_TRUE(s["shopnotice"] == "购买香烟成功" || s["shopnotice"] == "操作太频繁！！") << s["shopnotice"];
    EXPECT_EQ(s["bagslots"], "999999|1|15|21|3");
    Shot("shop_notice.png");

    // Shop button 2: the reclaim window at the shop's place; sell the first goods.
    const std::string shopPlace = s["shopplace"];
    ClickAt(s, "shopbtn2at");
    s = Until([](const DemoState& st) { return st["reclaimshown"] == "1"; });
    EXPECT_EQ(s["shopshown"], "0");
    EXPECT_EQ(s["reclaimplace"], shopPlace);
    EXPECT_EQ(s["reclaimids"], "1|302|4") << AllFields(s);
    EXPECT_EQ(s["reclaimslots"], "21|0|15");
    Shot("reclaim.png");
    ClickAt(s, "reclaimbtn23at");
    s = Until([](const DemoState& st) { return st["reclaimnotice"] == "卖出香烟成功" && st["gold"] == "49980"; });
    EXPECT_EQ(s["reclaimnotice"], "卖出香烟成功") << AllFields(s);
    EXPECT_EQ(s["reclaimslots"], "20|0|15");
    ClickAt(s, "reclaimbtn1at");

    // A right click on the million pieces: the synthesis of 1000 of them.
    ClickAt(s, "pic2at");
    s = Until([](const DemoState& st) { return st["bagshown"] == "1"; });
    const std::vector<int> slot = s.Numbers("bagslot1at");
    ASSERT_EQ(slot.size(), 2u);
    MoveMain(s, slot[0], slot[1]);
    session_.Xdotool({"mousedown", "3"});
    session_.Xdotool({"mouseup", "3"});
    s = Until([](const DemoState& st) { return st["bagnotice"] == "合成成功！！" && st["bagslots"] == "999000|15|20|3|1"; });
    EXPECT_EQ(s["bagnotice"], "合成成功！！") << AllFields(s);
    EXPECT_EQ(Sent("10 15"), 1u);

    // Pictures 5 and 6 ("公告", "活动") only look pressed; then 1 and 4 ("官网", "兑换") open the
    // site's root and exchange pages, each once the one before it has been opened. The two pages
    // are all that was asked for.
    ClickAt(s, "pic5at");
    ClickAt(s, "pic6at");
    const std::vector<std::string> pages = {"http://site.example/", "http://site.example/duihuan/"};
    std::vector<std::string> opened;
    for (const char* picture : {"pic1at", "pic4at"}) {
        ClickAt(s, picture);
        const size_t want = opened.size() + 1;
        // The opener is a program the hall starts: what it wrote is waited for.
        s = Until([&](const DemoState&) {
            opened.clear();
            std::ifstream in(dir_ / "opened.txt");
            for (std::string line; std::getline(in, line);) opened.push_back(line);
            return opened.size() >= want;
        });
    }
    EXPECT_EQ(s["pages"], "2");
    EXPECT_EQ(opened, pages);
    EXPECT_EQ(session_.Stop(), 0);
}

// The shop's quantity box, Esc over two windows and the rose donation under real input, the hall
// server in this process so that it can hold the donation's reply back until the test has seen
// the window wait for it. With 250 gold and a price of 100, "3" typed into the shop's first box
// leaves "2" and "200金"; emptied, the box refuses "12a" pasted and takes "1". Esc with the draw
// window and the shop shown closes both; Esc again asks "是否退出大厅？". The user's rose petals
// come from the bag's (10,7) (15 of goods 4): the rose tile's window shows them, 10 donated
// send (10,16), and button 4 stays disabled (a press sends nothing) until the reply's "捐献成功!".
TEST_F(HallGoodsSession, ShopBoxTypingEscOverTwoWindowsAndTheRoseDonationUnderRealInput) {
    platform::sys::TerminateProcess(peer_);
    peer_ = -1;
    WriteState(250, {});
    AddGoods();
    HallPeer peer;
    ASSERT_TRUE(peer.LoadState((dir_ / "hall.state").string()));
    peer.SetDraws(1, 5);
    peer.On(10, 16, {});  // answered below, by the test
    ASSERT_TRUE(peer.Start(port_));
    const auto received = [&](int big, int small) {
        std::vector<std::string> bodies;
        for (const PeerPacket& p : peer.Received())
            if (p.header.cmdBType == big && p.header.cmdSType == small) bodies.push_back(p.body);
        return bodies;
    };
    ASSERT_TRUE(session_.StartProgram({(dir_ / "install" / "wendrel-session").string(), "1.0.0.1"}))
        << session_.Error();
    DemoState s = LogIn("250");
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["draw"] == "1" && st["shoppage"] == "1/2" && !st["pic2at"].empty(); });
    ASSERT_EQ(s["draw"], "1") << AllFields(s);

    // The bag's (10,7) brings the petals; its button 1 closes it.
    ClickAt(s, "pic2at");
    s = Until([](const DemoState& st) { return st["bagshown"] == "1" && !st["bagslots"].empty(); });
    ClickAt(s, "bagbtn1at");
    s = Until([](const DemoState& st) { return st["bagshown"] == "0"; });
    ASSERT_EQ(s["bagshown"], "0");

    // The shop's first box: "3" typed after the "1" is more than 250 gold buy: 2 for 200.
    ClickAt(s, "pic3at");
    s = Until([](const DemoState& st) { return st["shopshown"] == "1" && st["shopbox1"] == "1"; });
    ASSERT_EQ(s["shopids"].substr(0, 2), "1|") << AllFields(s);
    ClickAt(s, "shopbox1at");
    session_.Type("3");
    s = Until([](const DemoState& st) { return st["shopbox1"] == "2" && st["shoptotal1"] == "200金"; });
    EXPECT_EQ(s["shopbox1"], "2") << AllFields(s);
    EXPECT_EQ(s["shoptotal1"], "200金");
    // Emptied (the caret before or after the digit), "12a" pasted is refused, "1" is taken.
    session_.Keys({"Delete", "BackSpace"});
    s = Until([](const DemoState& st) { return st["shopbox1"].empty(); });
    ASSERT_TRUE(session_.SetClipboard("12a")) << session_.Error();
    session_.Keys({"ctrl+v"});
    s = session_.Sync();  // the paste read the clipboard before it changes
    EXPECT_EQ(s["shopbox1"], "");
    ASSERT_TRUE(session_.SetClipboard("1")) << session_.Error();
    session_.Keys({"ctrl+v"});
    s = Until([](const DemoState& st) { return !st["shopbox1"].empty(); });
    EXPECT_EQ(s["shopbox1"], "1") << "\"12a\" taken would have left 2";
    EXPECT_EQ(s["shoptotal1"], "100金");

    // Esc: the draw window and the shop close together; Esc again asks, and once more closes the
    // prompt.
    ASSERT_EQ(s["draw"], "1");
    session_.Keys({"Escape"});
    s = Until([](const DemoState& st) { return st["draw"] == "0" && st["shopshown"] == "0"; });
    EXPECT_EQ(s["draw"], "0") << AllFields(s);
    EXPECT_EQ(s["shopshown"], "0");
    EXPECT_EQ(s["exitprompt"], "0");
    session_.Keys({"Escape"});
    s = Until([](const DemoState& st) { return st["exitprompt"] == "1"; });
    EXPECT_EQ(s["exitprompttext"], "是否退出大厅？");
    session_.Keys({"Escape"});
    s = Until([](const DemoState& st) { return st["exitprompt"] == "0"; });

    // The rose tile: the window with the bag's 15 petals; 10 typed and donated.
    ClickAt(s, "cat12at");
    s = Until([](const DemoState& st) { return st["tiles"] == "11"; });
    ClickAt(s, "tile11at");
    s = Until([](const DemoState& st) { return st["rose"] == "1"; });
    ASSERT_EQ(s["rose"], "1") << AllFields(s);
    EXPECT_EQ(s["rosepetals"], "15");
    EXPECT_EQ(s["rosegiven"], "0/200");
    ClickAt(s, "roseboxat");
    session_.Keys({"Delete", "BackSpace"});
    session_.Type("10");
    s = Until([](const DemoState& st) { return st["rosebox"] == "10"; });
    ASSERT_EQ(s["rosebox"], "10") << AllFields(s);
    ClickAt(s, "rosedonateat");
    s = Until([&](const DemoState&) { return !received(10, 16).empty(); });
    s = session_.Sync();
    EXPECT_EQ(received(10, 16), std::vector<std::string>{"\x04\0\0\0\x0a\0"s});
    EXPECT_EQ(s["rosedonate"], "0") << AllFields(s);
    // Pressed again 10 pixels aside, so that the press is no double click's second.
    const std::vector<int> donate = s.Numbers("rosedonateat");
    ASSERT_EQ(donate.size(), 2u);
    ClickMain(s, donate[0] + 10, donate[1]);
    for (int i = 0; i < 5; ++i) s = session_.Sync();
    EXPECT_EQ(received(10, 16).size(), 1u);
    EXPECT_EQ(s["rosedonate"], "0");
    // The reply: success, and the server's rose number.
    peer.Push({PeerAction::Send(10, 16, "\0\0"s), PeerAction::Send(10, 17, "\x0a\0\0\0"s)});
    s = Until([](const DemoState& st) { return st["notice"] == "1" && st["rosedonate"] == "1"; });
    EXPECT_NE(s["noticetext"].find(">捐献成功!<"), std::string::npos) << s["noticetext"];
    EXPECT_EQ(s["rosedonate"], "1");
    EXPECT_EQ(s["rosegiven"], "10/200");
    EXPECT_EQ(session_.Stop(), 0);
}

}  // namespace
