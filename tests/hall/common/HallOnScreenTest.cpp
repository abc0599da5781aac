// The hall on screen through the program's own code: the sample installation's engine, skin
// and UI description, the hall session logging in to the hall-server test peer on 127.0.0.1
// from its state file, and hall frames (the frame loop's, on the test clock) drawing the hall:
// nickname, gold and id after the login, a notice and a gold change written to the state
// file, and the forced logout when the account logs in from another client. Frames are
// compared with committed pictures (QX_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "netclient/Mod_MD5.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/hall/common/HallSetFixture.h"
#include "tests/hall/common/TempFolder.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

namespace eo = Mod_EngineOper;
namespace win = platform::window;
using namespace std::string_literals;

constexpr char16_t kScreenMachineCode[] = u"0123456789abcdef0123456789abcdef";

class HallOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_unique<platform::sys::TestClock>(400000);
        dir_ = ProcessTempPath("qx_hall_on_screen");
        std::filesystem::create_directories(dir_);
        mod_QuillonEx::ResetExports();
        window_ = qxtest::HeadlessClientWindow(1024, 768, u"wendrel");
        const std::string install = QX_INSTALL_DIR;
        ASSERT_TRUE(eo::EngineInit(window_, platform::text::FromUtf8(install + "/data/"),
                                   platform::text::FromUtf8(dir_.string())));
        ASSERT_TRUE(eo::InitD3D());
        eo::ResetLoopState();
        Mod_Room::ResetSession();
        Mod_Room::ResetMailbox();
        ResetServices();
        init_.InitDX(mod_QuillonEx::EngineDevice(), window_, install + "/fonts/msyh.ttf", u"", "");
        init_.CreateFont(install + "/fonts/msyh.ttf", u"雅黑");
        ASSERT_TRUE(toolkit::test::LoadSampleSkin(init_, install, u"dating"));
        eo::SetUiToolkit(&init_);
        programFolder_ = Mod_Form::ProgramFolder();
        Mod_Form::SetProgramFolder(install);
        Mod_Form::InitFormTable();
        Mod_Game::DataPath = platform::text::FromUtf8(install + "/data/");
        ASSERT_TRUE(Mod_Game::LoadHallUi(Mod_Game::DataPath + u"UI/dating.xml"));

        NW_CmdTables::Clear();
        myinfo = MyInfoRecord{};
        myinfo.machineCode = kScreenMachineCode;
        net_ = std::make_unique<NW_clsNetWork>();
        BindMsgRecvEx(net_.get());
        Mod_MsgFunc::initMSG(*net_);
        login_.visible = true;
        login_.userName = u"demo01";
        login_.userPwd = u"demo123";
        SetLoginWindows(&login_);
        WriteState(8800, {});
        ASSERT_TRUE(peer_.LoadState((dir_ / "state.txt").string()));
        ASSERT_TRUE(peer_.Start());
        Mod_Room::ServerIp = u"127.0.0.1";
        Mod_Room::ServerPort = peer_.Port();
    }
    void TearDown() override {
        SetLoginWindows(nullptr);
        BindMsgRecvEx(nullptr);
        net_.reset();
        peer_.Stop();
        NW_CmdTables::Clear();
        eo::SetUiToolkit(nullptr);
        Mod_Form::InitFormTable();
        Mod_Form::SetProgramFolder(programFolder_);
        Mod_Game::HallUiRoot = {};
        init_.Unload();
        toolkit::UI().Device = nullptr;
        ResetServices();
        eo::ResetLoopState();
        Mod_Room::ResetSession();
        eo::ReleaseD3D();
        if (mod_QuillonEx::EngineInitialised()) mod_QuillonEx::EndEngine();
        mod_QuillonEx::ResetExports();
        win::DestroyWindow(window_);
        win::headless::Reset();
        std::filesystem::remove_all(dir_);
    }
    // The state file the peer reloads, written beside and renamed over the old one, as the tools
    // write it: the peer, which looks at the file on its own thread, never reads it half written
    // (emptied, it would lose the account, and the account back would be no change of gold).
    void WriteState(int gold, const std::vector<std::string>& notices) {
        HallAccount a{"demo01", "快乐的牌友", 1234567, static_cast<double>(gold), 1, false, "s1", ""};
        {
            std::ofstream out(dir_ / "state.txt.new", std::ios::trunc);
            out << HallState::AccountLine(a, "demo123") << "\n";
            for (const auto& n : notices) out << "notice " << n << "\n";
        }
        std::filesystem::rename(dir_ / "state.txt.new", dir_ / "state.txt");
    }
    // Hall frames until `done`, bounded in real time (tests/WaitBound.h): the peer answers on its
    // own thread and in its own time (it looks at the state file every 100 ms), and a sanitized
    // build on a busy machine draws a frame in a tenth of a second or more. Before each frame it
    // waits a little for the peer's next packet (not for the clock). The failure names what was
    // awaited and what the hall showed.
    template <class Pred>
    ::testing::AssertionResult FramesUntil(const char* awaited, Pred done) {
        int frames = 0;
        const bool seen = qxtest::StepUntil(done, [&] {
            const int fd = net_->Winsock2().Descriptor();
            if (fd >= 0) win::WaitMessageOrInput(10, {fd});
            eo::HallFrame();
            ++frames;
        });
        if (seen) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << awaited << " after " << frames << " frames in "
                                             << qxtest::kAnswerBound.count() << " s; seen: " << Seen();
    }
    // What the hall shows of the session: online, the connection's state, the gold, the labels of
    // nickname and gold, the notice and its text.
    std::string Seen() {
        auto& notice = Mod_Form::Forms(eo::RoomMsgForm);
        return "online " + std::to_string(Mod_Room::HallOnline) + ", connection " + std::to_string(net_->GetConnectState()) +
               ", gold " + std::to_string(static_cast<int64_t>(myinfo.gold)) + ", nickname label \"" +
               platform::text::ToUtf8(Hall().Labels(18).caption()) + "\", gold label \"" +
               platform::text::ToUtf8(Hall().Labels(22).caption()) + "\", notice " +
               std::to_string(notice.DxForm().Visible() != 0) + " \"" + platform::text::ToUtf8(notice.Labels(2).caption()) +
               "\"";
    }
    // The next frame's picture against data/<name>.
    void ExpectFrame(const std::string& name) {
        eo::MouseX = 600;
        eo::MouseY = 500;
        FIBITMAP* shot = nullptr;
        Services().UIRender = [&] {
            eo::UIRender();
            shot = toolkit::test::BackBuffer(mod_QuillonEx::EngineDevice(), 1024, 728);
        };
        eo::HallFrame();
        Services().UIRender = eo::UIRender;
        ASSERT_NE(shot, nullptr);
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + name;
        if (toolkit::test::UpdatingGolden()) {
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0));
        } else {
            // The prize pool's digits roll until the hall server sends a figure, at the pace of
            // the frames' waits: their row is left out.
            toolkit::test::GoldenTolerance tolerance;
            tolerance.skip = [](int x, int y, const BYTE*) { return x >= 700 && x < 980 && y >= 614 && y < 660; };
            EXPECT_EQ(toolkit::test::CompareWithGolden(shot, golden, tolerance), 0) << "pixels differ from " << golden;
        }
        FreeImage_Unload(shot);
    }
    static Mod_Form::FormRecord& Hall() { return Mod_Form::Forms(eo::RoomForm); }

    std::unique_ptr<platform::sys::TestClock> clock_;
    std::filesystem::path dir_;
    win::HWND window_ = 0;
    toolkit::UI_clsInit init_;
    std::string programFolder_;
    std::unique_ptr<NW_clsNetWork> net_;
    hall_test::StubLoginWindows login_;
    HallPeer peer_;
};

TEST_F(HallOnScreen, TheDemoAccountLogsInAndTheHallShowsItsNoticesAndTheForcedLogout) {
    // The login button: the connection, the window lock and the hall's windows.
    Mod_Room::BeginLoginRoom();
    Mod_Room::LockLoginForm();
    ASSERT_TRUE(Mod_Game::CreateHallForms());
    Mod_Room::HallMode = true;
    ASSERT_TRUE(FramesUntil("login with 8800 gold", [] { return Mod_Room::HallOnline && myinfo.gold == 8800; }));
    ASSERT_TRUE(FramesUntil("nickname on the hall", [] { return Hall().Labels(18).caption() == u"快乐的牌友"; }));
    EXPECT_FALSE(login_.visible);
    EXPECT_NE(Hall().DxForm().Visible(), 0);
    EXPECT_EQ(Hall().Labels(22).caption(), u"8800");
    EXPECT_EQ(Hall().Labels(26).caption(), u"1234567");
    ExpectFrame("hall_login.png");

    // A notice and a gold change written to the state file.
    WriteState(250000, {"维护通知：今晚零点停机维护一小时"});
    toolkit::UI_clsForm& notice = Mod_Form::Forms(eo::RoomMsgForm).DxForm();
    ASSERT_TRUE(FramesUntil("gold label 250000 and the notice shown",
                            [&] { return Hall().Labels(22).caption() == u"250000" && notice.Visible(); }));
    EXPECT_NE(Mod_Form::Forms(eo::RoomMsgForm).Labels(2).caption().find(u"维护通知"), std::u16string::npos);
    // Its button closes it.
    Mod_Events::ClearRecorded();
    Mod_Room::RoomMsg_ButtonClick(1);
    EXPECT_EQ(notice.Visible(), 0);

    // The same account from another client: this one is logged out and told so.
    NW_clsNetWork other;
    other.ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    for (int i = 0; i < 1000 && other.GetConnectState() != 7; ++i) other.Poll(5);
    ASSERT_EQ(other.GetConnectState(), 7);
    other.SendMessage(10, 1, 0,
                      u"1\0"s u"1\0"s u"demo01\0"s + Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"demo123")) + u"\0"s +
                          kScreenMachineCode,
                      0);
    ASSERT_TRUE(FramesUntil("the forced logout's notice", [&] {
        other.Poll(0);
        return notice.Visible() != 0;
    }));
    EXPECT_EQ(Mod_Form::Forms(eo::RoomMsgForm).Labels(2).caption(), u"<c:255,255,255,0>您的账号在其它地方登陆了！</c>");
    EXPECT_EQ(notice.Tag(), u"被挤下线");
    EXPECT_FALSE(Mod_Room::HallOnline);
    // No reconnection follows.
    for (int i = 0; i < 60; ++i) eo::HallFrame();
    EXPECT_FALSE(Mod_Room::HallReconnecting);
    EXPECT_EQ(eo::ReconnectTries, 0);
    ExpectFrame("hall_pushed_out.png");
}

}  // namespace
