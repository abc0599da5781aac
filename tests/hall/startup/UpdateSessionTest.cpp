// A platform update as a user publishes and meets it: a package made with qx-patchpack that moves
// the hall server (a new setting.ini) at version 1.0.0.2, published with tools/publish-update.sh
// to the update server stand-in (qx-httppeer's folder route); the user starts the installation's
// own launcher `launch`, which offers, downloads and installs it, starts itself again and then
// the platform client (`wendrel-session`) at 1.0.0.2 on a display server of its own; the demo
// account logs in with real X input and reaches the hall on the hall server the update named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/Md5.h"
#include "platform/system/Process.h"
#include "tests/TestPaths.h"
#include "tests/hall/startup/SessionInstall.h"
#include "tests/platform/system/TempDir.h"
#include "tests/tools/engine-demo/DemoSession.h"
#include "tools/hallpeer/HallState.h"
#include "tools/httppeer/HttpPeer.h"

namespace {

namespace fs = std::filesystem;
using qxtest::DemoSession;
using qxtest::DemoState;

// The platform's id of this test alone (launchers for one target exclude each other machine-wide).
constexpr int kPlatform = 8824012;

// Runs a program to its end (at most a minute); whether it ended.
bool RunToEnd(const std::string& program, const std::vector<std::string>& args) {
    const int pid = platform::sys::StartProcess(program, args);
    return pid > 0 && platform::sys::WaitForProcessEnd(pid, 60000) == platform::sys::WaitResult::Ended;
}

class UpdateSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qx_update_session_" + std::to_string(platform::sys::CurrentProcessId()));
        const uint16_t oldPort = qxtest::FreeTcpPort();
        ASSERT_NE(oldPort, 0);
        // Nothing answers on the hall server the installation names before the update.
        install_ = qxtest::MakeSessionInstall(dir_, oldPort, "file://" + (dir_ / "none.html").string());
        fs::remove(install_ / "launch");
        fs::copy_file(fs::path(QX_INSTALL_DIR) / "launch", install_ / "launch");
        fs::copy_file(fs::path(QX_BIN_DIR) / "libDorv.so", install_ / "libDorv.so");
        qxtest::WriteFile((install_ / "Hall.ini").string(),
                          "[Hall]\r\nID=" + std::to_string(kPlatform) + "\r\nName=wendrel-session\r\n");
        // The update server stand-in on its site, which update.ini names; the site as make run
        // prepares it: the installed version current, the room list and its MD5.
        site_ = dir_ / "site";
        const fs::path publish = site_ / "quarn_manage" / "xml" / "publish";
        fs::create_directories(publish / std::to_string(kPlatform));
        qxtest::WriteFile((publish / std::to_string(kPlatform) / "1.0.0.1.xml").string(),
                          "<?xml version=\"1.0\"?>\r\n<info na=\"\" n=\"0\"/>\r\n");
        const std::string rooms = qxtest::ReadFile((install_ / "ini" / "room_info.xml").string()).value_or("");
        ASSERT_FALSE(rooms.empty());
        qxtest::WriteFile((publish / "room_info.xml").string(), rooms);
        qxtest::WriteFile((publish / "newinfo.xml").string(),
                          "<?xml version=\"1.0\"?>\r\n<info c=\"" + platform::sys::Md5::Hex(rooms) + "\"/>\r\n");
        httppeer::Route files;
        files.act = httppeer::Act::Files;
        files.folder = site_.string();
        server_.SetRoute("/", files);
        ASSERT_TRUE(server_.Start("127.0.0.1"));
        std::string ini = "[Update]\r\nPort=" + std::to_string(server_.Port()) + "\r\n";
        for (int i = 1; i <= 10; ++i) ini += "Server" + std::to_string(i) + "=127.0.0.1\r\n";
        qxtest::WriteFile((install_ / "update.ini").string(), ini);
        // The hall server the update moves to.
        do newPort_ = qxtest::FreeTcpPort();
        while (newPort_ == oldPort);
        HallAccount demo{"player1", "快乐的牌友", 1234567, 50000, 1, false, "s1", ""};
        std::ofstream(dir_ / "hall.state") << HallState::AccountLine(demo, "123456") << "\n";
        peer_ = qxtest::StartHallPeer(newPort_, dir_ / "hall.state", dir_ / "peer.log");
        ASSERT_GT(peer_, 0);
        ::setenv("XDG_DOCUMENTS_DIR", (dir_ / "docs").c_str(), 1);
    }
    void TearDown() override {
        session_.Stop();
        if (peer_ > 0) platform::sys::TerminateProcess(peer_);
        server_.Stop();
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(dir_);
    }
    DemoState Click(int x, int y) { return session_.Click(x, y); }
    DemoState Until(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilAnswered(session_, done); }
    // The packets the hall server got, "B S HEXBODY" each.
    std::vector<std::string> PeerLog() const {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / "peer.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_, install_, site_;
    uint16_t newPort_ = 0;
    int peer_ = -1;
    httppeer::HttpPeer server_;
    DemoSession session_;
};

TEST_F(UpdateSession, APublishedUpdateIsInstalledByTheLauncherAndTheNewPlatformLogsInUnderRealInput) {
    // The package: setting.ini naming the new hall server, at 1.0.0.2.
    const fs::path src = dir_ / "pkgsrc";
    fs::create_directories(src);
    const std::string setting = "[server]\r\nnum=1\r\nip1=127.0.0.1\r\nport=" + std::to_string(newPort_) +
                                "\r\n[notice]\r\nurl=file://" + (dir_ / "none.html").string() + "\r\n";
    qxtest::WriteFile((src / "setting.ini").string(), setting);
    const std::string package = (src / "platform_1002.pkg").string();
    ASSERT_TRUE(RunToEnd(std::string(QX_BIN_DIR) + "/qx-patchpack",
                         {package, "--ver", "1.0.0.2", "--file", (src / "setting.ini").string() + "=setting.ini"}));
    ASSERT_TRUE(RunToEnd("/bin/sh", {std::string(qx::test::SourceDir()) + "/tools/publish-update.sh", "--build",
                                     std::string(QX_BIN_DIR) + "/..", "--install", install_.string(), "--site",
                                     site_.string(), package}));
    ASSERT_TRUE(fs::exists(site_ / "packages" / "platform_1002.pkg"));

    // The user starts the launcher. The session's program is a shell that starts it and lasts
    // while a launcher or the platform client of the installation runs (the launcher ends once
    // it started the next program, which keeps the session's input and output).
    const std::string wrapper =
        "cd \"$1\" && ./launch\n"
        "while :; do\n"
        "  found=\n"
        "  for p in /proc/[0-9]*; do\n"
        "    case \"$(readlink \"$p/exe\" 2>/dev/null)\" in \"$1/launch\" | \"$1/wendrel-session\") found=1; break ;; esac\n"
        "  done\n"
        "  [ -n \"$found\" ] || exit 0\n"
        "  sleep 0.2\n"
        "done\n";
    ASSERT_TRUE(session_.StartProgram({"/bin/sh", "-c", wrapper, "update-session", fs::canonical(install_).string()}))
        << session_.Error();
    DemoState s = session_.Sync();
    ASSERT_TRUE(s.ok) << session_.Error();
    // Started by the launcher at the installed update's version.
    EXPECT_EQ(s["startline"], "1.0.0.2");
    EXPECT_EQ(qxtest::ReadFile((install_ / "ver.ini").string()), "[ver]\r\nver=1.0.0.2\r\n");
    EXPECT_EQ(qxtest::ReadFile((install_ / "setting.ini").string()), setting);
    bool fetched = false;
    for (const std::string& head : server_.Requests())
        fetched = fetched || head.rfind("GET /packages/platform_1002.pkg ", 0) == 0;
    EXPECT_TRUE(fetched);

    // The demo account logs in with real input on the hall server the update named.
    qxtest::TypeDemoLogin(session_);
    s = qxtest::UntilStarted(session_, [](const DemoState& st) { return st["hall"] == "1" && st["gold"] == "50000"; });
    ASSERT_TRUE(s.ok) << session_.Error();
    bool loggedIn = false;
    for (const std::string& line : PeerLog()) loggedIn = loggedIn || line.rfind("10 1 ", 0) == 0;
    EXPECT_TRUE(loggedIn);
}

}  // namespace
