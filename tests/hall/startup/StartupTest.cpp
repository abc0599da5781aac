// The platform client's start in fixture installations, run in this process on the headless
// display and the test clock: the launcher gate and single-copy checks with their messages, the
// server list, the remark number, the game path record, the ANSI length, the local port, and a
// whole start through the frame loop to the end. Also the installed programs started on a display
// that cannot be opened, `make run`'s peers started and ended by tools/run-main.sh in its check
// mode, and how its launchers ended told by tools/run-launch.sh.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hall/GameLink.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "client/Mod_GameLog.h"
#include "client/mod_QuillonEx.h"
#include "netclient/MachineCode.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "tests/hall/session/SessionFixture.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/tools/display/DisplayServer.h"

namespace {

namespace fs = std::filesystem;
using platform::text::FromUtf8;
using platform::text::ToUtf8;

// The login window's recorder; the login button's first picture ends the frame loop before
// its first pass, so that a whole start returns.
class StartLoginWindows : public FakeLoginWindows {
public:
    void LoadLoginButtonPicture(int id) override {
        FakeLoginWindows::LoadLoginButtonPicture(id);
        engineUp = mod_QuillonEx::EngineInitialised() && Mod_EngineOper::UiDevice() != nullptr;
        Mod_EngineOper::ExitRequested = true;
    }
    bool engineUp = false;
};

class WendrelStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::window::SelectBackend(platform::window::BackendKind::Headless));
        platform::window::headless::Reset();
        clock_ = std::make_unique<platform::sys::TestClock>(100000);
        dir_ = fs::temp_directory_path() /
               ("qx_wendrel_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "install");
        fs::create_directories(dir_ / "docs");
        ::setenv("XDG_DOCUMENTS_DIR", (dir_ / "docs").c_str(), 1);
        MachineCode::SetBoardSerialProvider([] { return std::u16string(u"BOARD"); });
        MachineCode::SetMacAddressProvider([] { return std::u16string(u"00:11:22:33:44:55"); });
        Mod_Room::ResetSession();
        Mod_EngineOper::ResetLoopState();
        myinfo = MyInfoRecord{};
        SetLoginWindows(&windows_);
    }
    void TearDown() override {
        SetLoginWindows(nullptr);
        for (int pid : pids_) platform::sys::TerminateProcess(pid);
        Mod_Game::CloseTraceLog();
        Mod_Game::LogFolder.clear();
        platform::sys::SetTrapSink(nullptr);
        Mod_Function::WinsockGoldS().Close();
        MachineCode::SetBoardSerialProvider(nullptr);
        MachineCode::SetMacAddressProvider(nullptr);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(dir_);
        clock_.reset();
    }

    std::string Install() const { return (dir_ / "install").string(); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "install" / name, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // An installation the gate lets through for "1.0.0.1".
    void Installed() {
        Write("launch", "");
        Write("ver.ini", "[ver]\r\nver=1.0.0.1\r\n");
    }
    // The sample installation's fonts in the fixture's data folder.
    void WithFonts() {
        fs::create_directories(dir_ / "install" / "data");
        fs::create_symlink(fs::path(QX_INSTALL_DIR) / "fonts", dir_ / "install" / "data" / "fonts");
    }
    Mod_Game::ProgramPlace Place(const std::string& fileName = "wendrel-fixture") const {
        return {Install(), fileName};
    }
    std::vector<std::u16string> Messages() {
        std::vector<std::u16string> texts;
        for (const auto& box : platform::window::headless::TakeMessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    fs::path dir_;
    std::unique_ptr<platform::sys::TestClock> clock_;
    StartLoginWindows windows_;
    std::vector<int> pids_;
};

TEST_F(WendrelStart, LauncherGateRefusesWithItsMessages) {
    struct Case {
        const char* what;
        bool launcher;
        const char* launcherName;
        const char* verIni;  // null: no ver.ini
        std::u16string cmdLine;
        std::u16string message;  // "" lets the start go on
    };
    const std::u16string fromLauncher = u"请从launch.exe启动游戏！";
    const Case cases[] = {
        {"empty line", true, "launch", "[ver]\nver=1.0.0.1\n", u"", fromLauncher},
        {"blanks only", true, "launch", "[ver]\nver=1.0.0.1\n", u"   ", fromLauncher},
        {"no launcher", false, "", "[ver]\nver=1.0.0.1\n", u"1.0.0.1", u"anch.exe丢失，启动游戏失败！"},
        {"no ver.ini", true, "launch", nullptr, u"1.0.0.1", u"缺少配置文件，无法启动Wendrel！"},
        {"extra zero", true, "launch", "[ver]\nver=1.0.0.1\n", u"1.0.0.01", fromLauncher},
        {"other version", true, "launch", "[ver]\nver=1.0.0.1\n", u"1.0.0.2", fromLauncher},
        {"same version, blanks", true, "launch", "[ver]\nver=1.0.0.1\n", u"  1.0.0.1 ", u""},
        {"letter case", true, "Launch", "[ver]\nver=1.0.0.b\n", u"1.0.0.B", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Install());
        fs::create_directories(Install());
        if (c.launcher) Write(c.launcherName, "");
        if (c.verIni) Write("ver.ini", c.verIni);
        EXPECT_EQ(Mod_Game::StartRefusal(Place(), c.cmdLine), c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(Mod_Game::MainAt(Place(), c.cmdLine), 1);
            EXPECT_EQ(Messages(), std::vector<std::u16string>{c.message});
            EXPECT_FALSE(fs::exists(dir_ / "docs" / "Wendrel")) << "nothing prepared before the gate";
            EXPECT_FALSE(fs::exists(dir_ / "install" / "log"));
        }
    }
}

TEST_F(WendrelStart, SecondCopyRefusedByProcessCountAndByCaption) {
    Installed();
    // Two processes of the program's own file name: this start is one too many.
    const std::string name = "wendrelcopy" + std::to_string(platform::sys::CurrentProcessId());
    const fs::path program = dir_ / name;
    fs::copy_file("/bin/sleep", program);
    for (int i = 0; i < 2; ++i) {
        int pid = platform::sys::StartProcess(program.string(), {"60"});
        ASSERT_GT(pid, 0);
        pids_.push_back(pid);
    }
    qxtest::SleepUntil([&] { return platform::sys::CountProgramProcesses(name) >= 2; }, std::chrono::milliseconds(1),
                       qxtest::kStartBound);
    ASSERT_EQ(platform::sys::CountProgramProcesses(name), 2);
    EXPECT_EQ(Mod_Game::MainAt(Place(name + ".exe"), u"1.0.0.1"), 1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"大厅 " + FromUtf8(name) + u".exe已启动！"});

    // A copy under another name is found by its window caption, which comes back restored.
    platform::window::CreateParams p;
    p.title = u" Wendrel";
    platform::window::HWND other = platform::window::CreateWindow(p);
    ASSERT_NE(other, 0);
    platform::window::ShowWindow(other, platform::window::SW_SHOWMINIMIZED);
    ASSERT_TRUE(platform::window::IsIconic(other));
    EXPECT_EQ(Mod_Game::MainAt(Place(), u"1.0.0.1"), 1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u" Wendrel 已启动！"});
    EXPECT_FALSE(platform::window::IsIconic(other));
    EXPECT_TRUE(platform::window::IsWindowVisible(other));
    platform::window::DestroyWindow(other);
}

TEST_F(WendrelStart, ServerListFromSettingIni) {
    struct Case {
        const char* setting;  // null: no setting.ini
        std::vector<std::u16string> list;
        std::u16string ip;
    };
    const std::u16string fallback = Mod_Game::kDefaultServerIp;
    const Case cases[] = {
        {nullptr, {fallback}, fallback},
        {"[server]\nnum=2\nip1=10.0.0.7\n", {u"10.0.0.7", u""}, u"10.0.0.7"},
        {"[server]\nnum=x\nip1=10.0.0.7\n", {fallback}, fallback},
        {"[server]\nnum=0\nip1=10.0.0.7\n", {fallback}, fallback},
        {"[server]\nip1=10.0.0.7\n", {fallback}, fallback},
        {"[server]\nnum=-1\nip1=10.0.0.7\n", {fallback}, fallback},
        {"[server]\nnum=99999\nip1=10.0.0.7\n", {fallback}, fallback},
        {"[server]\nnum=2.6\nip1=a\nip2=b\nip3=c\nip4=d\n", {u"a", u"b", u"c"}, u"a"},
        {"[server]\nnum=2.5\nip1=a\nip2=b\nip3=c\n", {u"a", u"b"}, u"a"},
    };
    Mod_Game::ProgramFolder = Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        fs::remove(dir_ / "install" / "setting.ini");
        if (c.setting) Write("setting.ini", c.setting);
        Mod_Game::LoadServerList();
        EXPECT_EQ(Mod_Game::ServerList, c.list);
        EXPECT_EQ(Mod_Game::ServerIp, c.ip);
        EXPECT_EQ(Mod_Room::ServerIp, c.ip.empty() ? fallback : c.ip);
    }
}

TEST_F(WendrelStart, RemarkNumberAnsiLengthAndGamePath) {
    Mod_Game::ProgramFolder = Install();
    EXPECT_EQ(Mod_Game::GetRemarkSeq(), 0);
    Write("remark.ini", "[mark]\nseq=12abc\n");
    EXPECT_EQ(Mod_Game::GetRemarkSeq(), 12);
    Write("remark.ini", "[mark]\nseq=99999999999\n");
    EXPECT_EQ(Mod_Game::GetRemarkSeq(), 0);

    EXPECT_EQ(Mod_Game::AnsiLen(u"abc"), 3);
    EXPECT_EQ(Mod_Game::AnsiLen(u"中文1"), 5);
    EXPECT_EQ(Mod_Game::AnsiLen(u""), 0);

    Mod_Game::WriteGamePath();
    EXPECT_NE(Read(dir_ / "docs" / "Wendrel" / "Path.ini").find("GamePath=" + Install()), std::string::npos);
    // Without a documents folder nothing is written and nothing fails.
    fs::remove_all(dir_ / "docs");
    EXPECT_EQ(Mod_Game::GetMyDocumentsPath(), u"");
    Mod_Game::WriteGamePath();
    EXPECT_FALSE(fs::exists(dir_ / "docs"));
}

TEST_F(WendrelStart, LocalPortIsTheFirstFreeOneAndNoneEndsTheStart) {
    // Ports 9000-9009 are the machine's: this program holds the lock of them while it runs.
    std::vector<std::unique_ptr<platform::net::UdpSocket>> held;
    int firstFree = 0;
    for (uint16_t port = 9000; port <= 9009; ++port) {
        auto s = std::make_unique<platform::net::UdpSocket>();
        if (s->Bind(port) != platform::net::sckNoError) continue;
        if (!firstFree) {
            firstFree = port;
            continue;  // left free
        }
        held.push_back(std::move(s));
    }
    ASSERT_NE(firstFree, 0);
    EXPECT_EQ(Mod_Function::BindLocalPort(), firstFree);
    EXPECT_EQ(Mod_Function::WinsockGoldS().LocalPort(), firstFree);
    Mod_Function::WinsockGoldS().Close();
    held.push_back(std::make_unique<platform::net::UdpSocket>());
    ASSERT_EQ(held.back()->Bind(static_cast<uint16_t>(firstFree)), platform::net::sckNoError);

    // Every port taken: the start ends with its message after the engine came up.
    Installed();
    WithFonts();
    EXPECT_EQ(Mod_Game::MainAt(Place(), u"1.0.0.1"), 1);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"查找端口失败"});
    EXPECT_TRUE(windows_.pictures.empty()) << "the login window never got ready";
    EXPECT_EQ(Mod_Game::MainWindow, 0);
    EXPECT_FALSE(mod_QuillonEx::EngineInitialised()) << "the engine ended with the start";
}

TEST_F(WendrelStart, WholeStartReachesTheLoginWindowAndEnds) {
    Installed();
    WithFonts();
    Write("setting.ini", "[server]\nnum=1\nip1=127.0.0.1\nport=9531\n");
    Write("remark.ini", "[mark]\nseq=7\n");

    EXPECT_EQ(Mod_Game::MainAt(Place(), u"1.0.0.1"), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(windows_.caption, u" Wendrel");
    EXPECT_TRUE(windows_.loginVisible);
    EXPECT_EQ(windows_.pictures, std::vector<int>{301});
    EXPECT_TRUE(windows_.engineUp) << "the engine and its device binding run when the login window is ready";
    EXPECT_EQ(windows_.buttonTag, u"301");
    EXPECT_EQ(windows_.loginTag, u"1") << "emptied at the end of the start, set by the frame loop";
    EXPECT_TRUE(Mod_Game::ShuttingDown);
    EXPECT_TRUE(Mod_Game::ErrTrapOn);
    EXPECT_FALSE(Mod_Game::LogOn);
    EXPECT_EQ(Mod_Game::MainWindow, 0);
    EXPECT_FALSE(mod_QuillonEx::EngineInitialised());

    EXPECT_TRUE(fs::is_directory(dir_ / "install" / "user"));
    EXPECT_TRUE(fs::is_directory(dir_ / "install" / "log" / "Hall"));
    EXPECT_NE(Read(dir_ / "docs" / "Wendrel" / "Path.ini").find("GamePath=" + Install()), std::string::npos);
    EXPECT_EQ(Mod_Room::ServerIp, u"127.0.0.1");
    EXPECT_EQ(Mod_Room::ServerPort, 9531);
    EXPECT_EQ(myinfo.remarkSeq, 7);
    EXPECT_EQ(myinfo.machineCode.size(), 32u);
    // The local port is let go at the end.
    EXPECT_FALSE(Mod_Function::WinsockGoldS().IsBound());
}

// The network object the start binds hands the program's window messages on while a send waits
// for a connection that is not up: a message posted to the main window is handled during the
// send, not a second later.
TEST_F(WendrelStart, ASendWaitingForTheConnectionHandlesPostedWindowMessages) {
    class SendingLoginWindows final : public StartLoginWindows {
    public:
        void LoadLoginButtonPicture(int id) override {
            StartLoginWindows::LoadLoginButtonPicture(id);
            namespace win = platform::window;
            previous = win::SetWindowProc(Mod_Game::MainWindow, [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
                if (m == win::WM_APP + 7) handledDuringSend = sending;
                return win::CallWindowProc(previous, h, m, w, l);
            });
            platform::net::TcpListener gone;
            if (!gone.Listen(0)) return;
            const int port = gone.Port();
            gone.Close();  // nothing listens there: the connection never comes up
            NW_clsNetWork& net = MsgRecvEx();
            net.ConnectEx(u"127.0.0.1", port, 0);
            win::PostMessage(Mod_Game::MainWindow, win::WM_APP + 7, 0, 0);
            sending = true;
            net.SendMessage(10, 30, 0, u"0", 0);
            sending = false;
            win::RestoreWindowProc(previous);
        }
        platform::window::PreviousProc previous;
        bool sending = false;
        bool handledDuringSend = false;
    };
    SendingLoginWindows windows;
    SetLoginWindows(&windows);
    Installed();
    WithFonts();
    EXPECT_EQ(Mod_Game::MainAt(Place(), u"1.0.0.1"), 0);
    EXPECT_TRUE(windows.engineUp);
    EXPECT_TRUE(windows.handledDuringSend);
}

}  // namespace

namespace {

// The installed program itself: started without the launcher's line it refuses and ends
// (headless, its message box answers itself).
TEST(WendrelProgram, InstalledProgramRefusesAStartWithoutTheLaunchersLine) {
    const std::string program = std::string(QX_INSTALL_DIR) + "/wendrel";
    ASSERT_TRUE(std::filesystem::exists(program));
    ::setenv("QX_HEADLESS", "1", 1);
    const int pid = platform::sys::StartProcess(program, {});
    ::unsetenv("QX_HEADLESS");
    ASSERT_GT(pid, 0);
    const auto ended = platform::sys::WaitForProcessEnd(pid, 20000);
    if (ended != platform::sys::WaitResult::Ended) platform::sys::TerminateProcess(pid);
    EXPECT_EQ(ended, platform::sys::WaitResult::Ended);
}

// A display number no server holds in this test's world, kept so for the test's time by a lock
// file naming this process (/tmp/.X<n>-lock, which a starting X server respects), with the
// place of its socket.
class UnusedDisplay {
public:
    UnusedDisplay() {
        for (int n = 64; n < 1024 && number_ < 0; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0) continue;
            if (fs::exists(Socket(n))) {
                ::close(fd);
                ::unlink(lock.c_str());
                continue;
            }
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", platform::sys::CurrentProcessId());
            const bool written = ::write(fd, pid, static_cast<size_t>(length)) == length;
            ::close(fd);
            if (!written) {
                ::unlink(lock.c_str());
                continue;
            }
            number_ = n;
            lock_ = lock;
        }
    }
    ~UnusedDisplay() {
        if (stale_) ::unlink(Socket(number_).c_str());
        if (!lock_.empty()) ::unlink(lock_.c_str());
    }
    UnusedDisplay(const UnusedDisplay&) = delete;
    UnusedDisplay& operator=(const UnusedDisplay&) = delete;

    bool Held() const { return number_ >= 0; }
    std::string Name() const { return ":" + std::to_string(number_); }
    // The display's socket file with nobody listening on it, as a server that died leaves it.
    bool LeaveStaleSocket() {
        ::mkdir("/tmp/.X11-unix", 01777);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Socket(number_);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        stale_ = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return stale_;
    }

private:
    static std::string Socket(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

    int number_ = -1;
    std::string lock_;
    bool stale_ = false;
};

// Each installed program started on a display that cannot be opened (no server there, or only
// the socket file of one that died) or with no display named at all (neither DISPLAY nor
// WAYLAND_DISPLAY, as over ssh) ends at once, not going on without a window, and says so in one
// line on its standard error.
TEST(InstalledPrograms, ADisplayThatCannotBeOpenedIsNamedAndEndsTheProgram) {
    enum class Named { NoServer, StaleSocket, Nothing };
    struct Case {
        const char* program;  // in the installation
        const char* argument;
        Named display;
    };
    const Case cases[] = {
        {"wendrel", "1.0.0.1", Named::NoServer},
        {"wendrel", "1.0.0.1", Named::StaleSocket},
        {"wendrel", "1.0.0.1", Named::Nothing},
        {"launch", "", Named::NoServer},
        {"launch", "", Named::StaleSocket},
        {"launch", "", Named::Nothing},
        {"games/tolmar/tolmar", "", Named::NoServer},
        {"games/tolmar/tolmar", "", Named::StaleSocket},
        {"games/tolmar/tolmar", "", Named::Nothing},
    };
    const fs::path dir = fs::temp_directory_path() / ("qx_no_display_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::create_directories(dir);
    const std::string errors = (dir / "errors").string(), rcFile = (dir / "rc").string(), pidFile = (dir / "pid").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.display == Named::StaleSocket ? ", stale socket"
                                               : c.display == Named::NoServer  ? ", no server"
                                                                               : ", no display named"));
        UnusedDisplay display;
        ASSERT_TRUE(display.Held());
        if (c.display == Named::StaleSocket) ASSERT_TRUE(display.LeaveStaleSocket());
        fs::remove(errors);
        fs::remove(rcFile);
        const std::string program = (fs::path(QX_INSTALL_DIR) / c.program).string();
        // $0 is the display named, "" for none.
        const int pid = platform::sys::StartProcess(
            "/bin/sh", {"-c",
                        "unset DISPLAY WAYLAND_DISPLAY; [ -z \"$0\" ] || export DISPLAY=\"$0\"; "
                        "QX_HEADLESS= \"$1\" $2 2>\"$3\" & echo $! >\"$5\"; wait $!; echo $? >\"$4\"",
                        c.display == Named::Nothing ? std::string() : display.Name(), program, c.argument, errors,
                        rcFile, pidFile});
        ASSERT_GT(pid, 0);
        const auto ended = platform::sys::WaitForProcessEnd(pid, 20000);
        if (ended != platform::sys::WaitResult::Ended) {
            int started = 0;
            if (std::ifstream(pidFile) >> started && started > 0) platform::sys::TerminateProcess(started);
            platform::sys::TerminateProcess(pid);
        }
        ASSERT_EQ(ended, platform::sys::WaitResult::Ended) << "still running after 20 s";
        std::string rc;
        std::getline(std::ifstream(rcFile), rc);
        EXPECT_NE(rc, "0");
        EXPECT_NE(rc, "");
        std::ifstream in(errors);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string name = fs::path(c.program).filename().string();
        EXPECT_EQ(text.str(), name + (c.display == Named::Nothing ? ": no display: DISPLAY is not set"
                                                                  : ": cannot open display " + display.Name()) +
                                  "\n");
    }
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The build folder as the Makefile hands it to tools/run-main.sh: relative to the source folder,
// where make runs.
std::string AsTheMakefileSpellsIt(const fs::path& build) {
    return fs::relative(build, qx::test::SourceDir()).string();
}

// tools/run-main.sh BUILD --check as the Makefile runs the script (from the source folder, the
// build folder spelled relative to it), ended within three minutes: the first line it printed and
// its exit status; false when it did not end.
bool RunMainCheck(const fs::path& build, std::string* text, std::string* rc) {
    const std::string out = (build / "check.out").string(), rcFile = (build / "check.rc").string();
    const int pid = platform::sys::StartProcess(
        "/bin/sh", {"-c", "cd \"$0\" && sh tools/run-main.sh \"$1\" --check >\"$2\" 2>&1; echo $? >\"$3\"",
                    qx::test::SourceDir(), AsTheMakefileSpellsIt(build), out, rcFile});
    if (pid <= 0) return false;
    const auto ended = platform::sys::WaitForProcessEnd(pid, 180000);
    if (ended != platform::sys::WaitResult::Ended) {
        platform::sys::TerminateProcess(pid);
        return false;
    }
    std::getline(std::ifstream(out), *text);
    std::getline(std::ifstream(rcFile), *rc);
    return true;
}

// `make run`'s peers: tools/run-main.sh --check on a build folder of the test's own (the build's
// programs, an installation with the sample room list and, as the case says, the platform's and
// the card game's versions) starts the hall, update and game peers, fetches from the update peer
// what the platform's update (its version descriptor, newinfo.xml, the room list) and the card
// game's ask for, names the update peer in the run copy's update.ini and ends every peer again.
TEST(RunMain, TheCheckStartsThePeersServesTheCardGameAndEndsThem) {
    struct Case {
        const char* name;
        const char* platformVersion;  // "" = no platform installed (no Hall.ini, no ver.ini)
        const char* gameVersion;      // "" = no card game installed
        int rc;
    };
    for (const Case& c : {Case{"installed", "", "1.0.0.3", 0}, Case{"platform and game", "1.0.0.1", "1.0.0.3", 0},
                          Case{"platform alone", "1.0.0.1", "", 0}, Case{"nothing", "", "", 1}}) {
        SCOPED_TRACE(c.name);
        const fs::path build = fs::temp_directory_path() /
                               ("qx_run_main_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(build);
        fs::create_directories(build / "install");
        fs::create_directory_symlink(QX_BIN_DIR, build / "bin");
        fs::create_directory_symlink(fs::path(QX_INSTALL_DIR) / "ini", build / "install" / "ini");
        if (*c.platformVersion) {
            std::ofstream(build / "install" / "Hall.ini") << "[Hall]\r\nID=16777217\r\nName=wendrel\r\n";
            std::ofstream(build / "install" / "ver.ini") << "[ver]\r\nver=" << c.platformVersion << "\r\n";
        }
        if (*c.gameVersion) {
            fs::create_directories(build / "install" / "games" / "tolmar");
            std::ofstream(build / "install" / "games" / "tolmar" / "ver.ini") << "[ver]\r\nver=" << c.gameVersion << "\r\n";
        }
        std::string text, rc;
        ASSERT_TRUE(RunMainCheck(build, &text, &rc));
        EXPECT_EQ(rc, std::to_string(c.rc)) << text;
        if (c.rc == 0) {
            int hall = 0, update = 0, game = 0;
            ASSERT_EQ(std::sscanf(text.c_str(), "ready hall %d update %d game %d", &hall, &update, &game), 3) << text;
            std::string ini;
            // Written into the run's copy of the installation; the installation itself keeps none.
            std::getline(std::ifstream(build / "run" / "install" / "update.ini"), ini, '\0');
            EXPECT_FALSE(fs::exists(build / "install" / "update.ini"));
            EXPECT_NE(ini.find("Port=" + std::to_string(update) + "\r\n"), std::string::npos) << ini;
            EXPECT_NE(ini.find("Server10=127.0.0.1\r\n"), std::string::npos) << ini;
            // The site: the installed versions' descriptors naming no package.
            const fs::path publish = build / "update-site" / "quarn_manage" / "xml" / "publish";
            EXPECT_EQ(fs::exists(publish / "16777217" / (std::string(c.platformVersion) + ".xml")), *c.platformVersion != 0);
            EXPECT_EQ(fs::exists(publish / "16777218" / (std::string(c.gameVersion) + ".xml")), *c.gameVersion != 0);
            // The accounts' state made from the sample's in the build folder.
            EXPECT_TRUE(fs::exists(build / "hallpeer.state"));
            // Every peer ended: its port is free again.
            for (int port : {hall, update, game}) {
                platform::net::TcpListener l;
                EXPECT_TRUE(l.Listen(static_cast<uint16_t>(port))) << "port " << port;
            }
        } else {
            EXPECT_EQ(text, "no update peer (no installed platform or card game, or no qx-httppeer)");
        }
        fs::remove_all(build);
    }
}

}  // namespace

namespace {

// A peer that does not start is named with what it said, and the peers started before it are
// ended: the hall peer on a state file it cannot read, after the game peer had started.
TEST(RunMain, APeerThatDoesNotStartIsNamedAndTheOthersEnded) {
    const fs::path build = fs::temp_directory_path() / ("qx_run_main_bad_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(build);
    fs::create_directories(build / "install");
    fs::create_directory_symlink(fs::path(QX_INSTALL_DIR) / "ini", build / "install" / "ini");
    fs::create_directory_symlink(QX_BIN_DIR, build / "bin");
    std::ofstream(build / "hallpeer.state") << "account broken\n";
    std::string text, rc, gameOut;
    ASSERT_TRUE(RunMainCheck(build, &text, &rc));
    EXPECT_EQ(rc, "1");
    EXPECT_EQ(text, "the hall server (hallpeer) did not start (exit status 2): line 1: cannot read \"account broken\"");
    // The game peer had started (its port printed) and is ended: its port is free again.
    std::getline(std::ifstream(build / "run" / "gamepeer.out"), gameOut);
    int game = 0;
    ASSERT_EQ(std::sscanf(gameOut.c_str(), "port %d", &game), 1) << gameOut;
    platform::net::TcpListener l;
    EXPECT_TRUE(l.Listen(static_cast<uint16_t>(game))) << "port " << game;
    fs::remove_all(build);
}

// With no display named, make run says so before it builds, starts or copies anything: the launcher
// would end at once, and its exit would read as an update that found no server. Asked of the script
// and of `make run` itself, whose build folder is then not even configured.
TEST(RunMain, NoDisplayNamedIsToldBeforeAnythingStarts) {
    const fs::path build = fs::temp_directory_path() / ("qx_run_main_nodisplay_" + std::to_string(platform::sys::CurrentProcessId()));
    const std::string source = qx::test::SourceDir();
    struct Case {
        const char* name;
        std::string command;  // run from the source folder
        int rc;
        fs::path untouched;  // what nothing made
    };
    const Case cases[] = {
        {"the script", "sh tools/run-main.sh '" + build.string() + "'", 1, build / "run"},
        // A make of its own, not a job of the make that runs the tests.
        {"make run", "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory run BUILD='" + (build / "b").string() + "'",
         2, build / "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(build);
        fs::create_directories(build);
        const std::string out = (build / "out").string();
        const std::string line = "cd '" + source + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QX_HEADLESS " + c.command + " >'" +
                                 out + "' 2>&1 </dev/null";
        const int raw = std::system(line.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.rc);
        std::string said;
        std::getline(std::ifstream(out), said);
        EXPECT_EQ(said,
                  "make run: no display: DISPLAY is not set, and the platform's windows need one (run it in a desktop "
                  "session, or as xvfb-run make run)");
        EXPECT_FALSE(fs::exists(c.untouched));
    }
    fs::remove_all(build);
}

// The processes below `root` (its children, theirs, ...) as "pid name", read from /proc.
std::vector<std::pair<int, std::string>> ProcessesBelow(int root) {
    std::map<int, std::vector<std::pair<int, std::string>>> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%*c %d", &ppid) != 1) continue;
        children[ppid].emplace_back(std::stoi(name), stat.substr(open + 1, close - open - 1));
    }
    std::vector<std::pair<int, std::string>> below;
    std::vector<int> todo{root};
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        for (const auto& child : children[p]) {
            below.push_back(child);
            todo.push_back(child.first);
        }
    }
    return below;
}

// Ends what runs below the run's qx-runtree (the platform client and what it started, the web
// engine's helpers among them), so that the run's launcher script returns and make run ends its
// servers.
void EndThePlatform(int run) {
    for (const auto& [pid, name] : ProcessesBelow(run))
        if (name == "qx-runtree")
            for (const auto& below : ProcessesBelow(pid)) platform::sys::TerminateProcess(below.first);
}

// `make run` as the Makefile runs it, from the source folder with the build folder spelled as the
// Makefile spells it and a relative QX_RUN_STATE (read from the folder make runs in): the servers
// start, the launcher starts the platform client, and its login window opens on the display. The
// run uses make run's fixed ports, which are the test's own in a world of its own; on a shared
// machine where one is taken (a make run of the user's), the case is skipped.
TEST(RunMain, AsTheMakefileRunsItTheLoginWindowOpens) {
    for (int port : {9527, 9529, 8765, 8766}) {
        platform::net::TcpListener l;
        if (!l.Listen(static_cast<uint16_t>(port))) GTEST_SKIP() << "port " << port << " of make run is taken on this machine";
    }
    qxtest::DisplayServer display;
    ASSERT_TRUE(display.Start(1280, 1024, 60000)) << display.Error();
    const fs::path build = fs::temp_directory_path() / ("qx_run_main_make_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(build);
    fs::create_directories(build);
    fs::create_directory_symlink(QX_BIN_DIR, build / "bin");
    fs::create_directory_symlink(QX_INSTALL_DIR, build / "install");
    const std::string out = (build / "make-run.out").string();
    const std::string spelled = AsTheMakefileSpellsIt(build);
    const int pid = platform::sys::StartProcess(
        "/bin/sh", {"-c", "cd \"$0\" && DISPLAY=\"$1\" QX_RUN_STATE=\"$2\" exec sh tools/run-main.sh \"$3\" >\"$4\" 2>&1 </dev/null",
                    qx::test::SourceDir(), display.Name(), spelled + "/accounts.state", spelled, out});
    ASSERT_GT(pid, 0);
    // What make run printed so far, for a failure's message.
    const auto said = [&] {
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The login window (457 x 294), found by its name and size on the display, within three minutes
    // (a sanitizer build on two loaded cores takes most of a minute to start a program).
    const std::string find = "DISPLAY='" + display.Name() +
                             "' sh -c 'for w in $(xdotool search --onlyvisible --name Wendrel 2>/dev/null); do "
                             "xdotool getwindowgeometry --shell $w | grep -qx WIDTH=457 && echo $w; done'";
    std::string window;
    const auto start = std::chrono::steady_clock::now();
    while (window.empty() && platform::sys::IsProcessAlive(pid) &&
           std::chrono::steady_clock::now() - start < std::chrono::minutes(3)) {
        if (FILE* f = ::popen(find.c_str(), "r")) {
            char buf[64] = {};
            if (std::fgets(buf, sizeof buf, f)) window = std::string(buf, std::strcspn(buf, "\n"));
            ::pclose(f);
        }
        if (window.empty()) ::usleep(250000);
    }
    EXPECT_FALSE(window.empty()) << "awaited the login window of make run; make run said:\n" << said();
    // The accounts' state where the relative QX_RUN_STATE names it, and the servers listed.
    EXPECT_TRUE(fs::exists(build / "accounts.state"));
    EXPECT_NE(said().find("log in as player1, password 123456"), std::string::npos) << said();
    // The platform's end (its processes killed: a program still starting may not yet take a
    // close) ends the run and its servers.
    EndThePlatform(pid);
    const bool ended = platform::sys::WaitForProcessEnd(pid, 120000) == platform::sys::WaitResult::Ended;
    std::string left;
    if (!ended) {
        for (const auto& [p, name] : ProcessesBelow(pid)) left += " " + std::to_string(p) + " " + name;
        ::kill(pid, SIGTERM);
        platform::sys::WaitForProcessEnd(pid, 30000);
    }
    EXPECT_TRUE(ended) << "make run did not end with the platform; still running below it:" << left
                       << "; it said:\n"
                       << said();
    for (int port : {9527, 9529, 8765, 8766}) {
        platform::net::TcpListener l;
        EXPECT_TRUE(l.Listen(static_cast<uint16_t>(port))) << "port " << port << " still held after the run";
    }
    fs::remove_all(build);
}

}  // namespace

namespace {

// How make run tells the end of its launchers (tools/run-launch.sh BUILD, the launcher of the
// run's copy standing in as a script): a launcher that installed a new one starts it and ends,
// and the new one's failure is told as the first one's would be; a launcher ended by a signal is
// told so; a platform client's own exit status is no update's; launchers that end well without
// starting the platform client were cancelled.
TEST(RunMain, TheLaunchersChainIsToldByTheFirstThatFailed) {
    // A launcher started with no argument starts its successor (with its own pid, as the real one
    // does) and ends; the successor waits for that end, then does `then`.
    auto launcher = [](const std::string& then) {
        return "#!/bin/sh\nif [ -z \"$1\" ]; then ./launch $$ & exit 0; fi\n"
               "i=0; while kill -0 \"$1\" 2>/dev/null && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done\n" +
               then + "\n";
    };
    struct Case {
        const char* name;
        std::string launch;
        int rc;
        std::string said;  // the first line printed
    };
    const Case cases[] = {
        {"the launcher an update installed fails", launcher("exit 2"), 2,
         "make run: the update failed (the launcher the update installed ended with error 0x00000002: ten tries "
         "failed: a descriptor or the package not served, its MD5 not matching, or the package refused by the "
         "installer); the platform was not started"},
        {"the first launcher fails", "#!/bin/sh\nexit 1\n", 1,
         "make run: the update failed (launch ended with error 0x00000001: no connection to the update server); the "
         "platform was not started"},
        {"the launcher is killed", "#!/bin/sh\nkill -9 $$\n", 137,
         "make run: launch was ended by signal 9 (SIGKILL) before it was done; the platform was not started"},
        {"the platform client ends with its own status", launcher("./wendrel $$ & exit 0"), 0, ""},
        {"the update is cancelled in the launcher's window", "#!/bin/sh\nexit 0\n", 0,
         "make run: the update was cancelled (the launcher's window closed, or 您确定退出吗？ answered 是); the "
         "platform was not started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path build =
            fs::temp_directory_path() / ("qx_run_launch_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(build);
        fs::create_directories(build / "run" / "install");
        fs::create_directory_symlink(QX_BIN_DIR, build / "bin");
        const fs::path inst = build / "run" / "install";
        std::ofstream(inst / "launch") << c.launch;
        std::ofstream(inst / "wendrel") << "#!/bin/sh\ni=0; while kill -0 \"$1\" 2>/dev/null && [ $i -lt 200 ]; do "
                                           "sleep 0.05; i=$((i + 1)); done\nexit 5\n";
        fs::permissions(inst / "launch", fs::perms::owner_all);
        fs::permissions(inst / "wendrel", fs::perms::owner_all);
        const std::string out = (build / "out").string();
        const std::string line = "sh '" + std::string(qx::test::SourceDir()) + "/tools/run-launch.sh' '" + build.string() +
                                 "' >'" + out + "' 2>&1";
        const int raw = std::system(line.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.rc);
        std::string said;
        std::getline(std::ifstream(out), said);
        EXPECT_EQ(said, c.said);
        fs::remove_all(build);
    }
}

}  // namespace
