// The launcher program itself against nginx: the platform brought up to date and started, and a
// game installed for the fake owner program, with the messages it saw; a failed update's box on a
// display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/system/Process.h"
#include "tests/PlatformLibraries.h"
#include "tests/WaitBound.h"
#include "tests/launcher/common/NginxServer.h"
#include "tests/launcher/update/UpdateTrees.h"

namespace qxtest {
namespace {

namespace sys = platform::sys;
constexpr uint32_t kBound = 60000;  // ms; runs end much sooner
// Target ids of these tests alone: launchers for one target exclude each other machine-wide, and
// the tests may run side by side.
constexpr int32_t kHall = 8824001;
constexpr int32_t kGameYes = 8824002;
constexpr int32_t kGameNo = 8824003;
constexpr int32_t kHallFails = 8824013;

class LauncherProgram : public ::testing::Test {
protected:
    void SetUp() override {
        root = inst.Path();
        const std::string bin = QX_BIN_DIR;
        for (const char* f : qxtest::kPlatformLibraries) std::filesystem::copy_file(bin + "/" + f, root + "/" + f);
        std::filesystem::copy_file(bin + "/libDorv.so", root + "/libDorv.so");
        std::filesystem::copy_file(bin + "/launch-test", root + "/launch");  // with the test hooks
        WriteFile(root + "/Hall.ini", "[Hall]\r\nID=" + std::to_string(kHall) + "\r\nName=wendrel\r\n");
        std::vector<std::string> hosts;
        for (int i = 1; i <= 10; ++i) hosts.push_back("127.0.0." + std::to_string(i));
        std::string error;
        ASSERT_TRUE(nginx.Start(srv.Path(), hosts, &error)) << error;
        std::string ini = "[Update]\r\nPort=" + std::to_string(nginx.Port()) + "\r\n";
        for (int i = 1; i <= 10; ++i) ini += "Server" + std::to_string(i) + "=" + hosts[i - 1] + "\r\n";
        WriteFile(root + "/update.ini", ini);
        ::setenv("QX_HEADLESS", "1", 1);
        ::setenv("QX_LAUNCH_TEST_LOG", (root + "/run.log").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("QX_LAUNCH_TEST_LOG"); }

    std::vector<int> States() const { return LoggedStates(root + "/run.log"); }

    // The owner's record: message numbers in order.
    std::vector<unsigned> Messages(const std::string& file) const {
        std::vector<unsigned> m;
        std::istringstream in(ReadFile(file).value_or(""));
        for (std::string line; std::getline(in, line);) m.push_back(std::stoul(line.substr(0, line.find(' ')), nullptr, 16));
        return m;
    }

    TempFolder inst;
    TempDir srv{"qx-srv"};
    std::string root;
    NginxServer nginx;
    UpdateTree tree;
};

TEST_F(LauncherProgram, HallModeWithNothingToInstallStartsThePlatformClientWithItsVersion) {
    tree.WritePlatform(srv.Path(), kHall);
    WriteFile(root + "/ver.ini", "[ver]\r\nver=1.0.0.5\r\n");
    WriteFile(root + "/wendrel", "#!/bin/sh\nd=\"$(dirname \"$0\")\"; echo \"$@\" > \"$d/started.tmp\" && mv \"$d/started.tmp\" \"$d/started.txt\"\n");
    std::filesystem::permissions(root + "/wendrel", std::filesystem::perms::owner_all);
    const int pid = sys::StartProcess(root + "/launch", {}, root);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(sys::WaitForProcessEnd(pid, kBound), sys::WaitResult::Ended);
    EXPECT_EQ(States(), (std::vector<int>{2, 7, 8, 9, 10}));
    // The started program writes it.
    qxtest::SleepUntil([&] { return ReadFile(root + "/started.txt").has_value(); }, std::chrono::milliseconds(10),
                       qxtest::kStartBound);
    EXPECT_EQ(ReadFile(root + "/started.txt"), "1.0.0.5\n");
    EXPECT_EQ(ReadFile(root + "/ini/room_info.xml"), tree.room);
}

TEST_F(LauncherProgram, FreshGameInstallForTheOwnerAnsweringYes) {
    tree.WriteGame(srv.Path(), {"http://127.0.0.3:" + std::to_string(nginx.Port()) + "/packages/tolmar_1005.pkg"}, kGameYes);
    const std::string record = root + "/owner.txt";
    const int owner = sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-fakeowner",
                                        {"--log", record, "--answer", "1", "--limit", "50000", root + "/launch", "tolmar", std::to_string(kGameYes)});
    ASSERT_GT(owner, 0);
    ASSERT_EQ(sys::WaitForProcessEnd(owner, kBound), sys::WaitResult::Ended);
    EXPECT_EQ(States(), (std::vector<int>{1, 4, 5, 6, 2, 10}));
    // 0x500, 0x506, 0x501, 0x502..., 0x504..., 0x505, each kind in one run.
    std::vector<unsigned> kinds;
    for (unsigned m : Messages(record))
        if (kinds.empty() || kinds.back() != m) kinds.push_back(m);
    EXPECT_EQ(kinds, (std::vector<unsigned>{0x500, 0x506, 0x501, 0x502, 0x504, 0x505}));
    EXPECT_EQ(ReadFile(root + "/games/tolmar/tolmar"), "#!/bin/sh\nexit 0\n");
}

TEST_F(LauncherProgram, AnOwnerThatSaysNoEndsTheRunWithoutAReport) {
    tree.WriteGame(srv.Path(), {"http://127.0.0.3:" + std::to_string(nginx.Port()) + "/packages/tolmar_1005.pkg"}, kGameNo);
    const std::string record = root + "/owner.txt";
    const int owner = sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-fakeowner",
                                        {"--log", record, "--answer", "2", "--limit", "50000", root + "/launch", "tolmar", std::to_string(kGameNo)});
    ASSERT_GT(owner, 0);
    ASSERT_EQ(sys::WaitForProcessEnd(owner, kBound), sys::WaitResult::Ended);
    EXPECT_EQ(States(), (std::vector<int>{1, 12}));
    EXPECT_EQ(Messages(record), (std::vector<unsigned>{0x500, 0x506}));
    EXPECT_FALSE(std::filesystem::exists(root + "/patch/tolmar_1005.pkg"));
}

// The platform's update fails (the servers know no descriptor: ten retries) while the update
// window is still hidden: the box with the error number shows in the middle of the screen (of a
// display server of its own), and answering it ends the launcher, with that code as its exit status.
TEST_F(LauncherProgram, AFailedUpdatesBoxShowsInTheMiddleOfTheScreen) {
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no xvfb-run or xdotool";
    WriteFile(root + "/Hall.ini", "[Hall]\r\nID=" + std::to_string(kHallFails) + "\r\nName=wendrel\r\n");
    WriteFile(root + "/ver.ini", "[ver]\r\nver=1.0.0.5\r\n");
    WriteFile(root + "/wendrel", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(root + "/wendrel", std::filesystem::perms::owner_all);
    // The box's place and size and the screen's size to "box.txt"; then Return answers it.
    const std::string script =
        "unset QX_HEADLESS\n"
        "cd \"$1\" && ./launch &\n"
        "launcher=$!\n"
        "i=0; w=\n"
        "while [ -z \"$w\" ] && [ $i -lt 600 ]; do\n"
        "  w=$(xdotool search --onlyvisible --name 'Wendrel启动程序' 2>/dev/null | head -n 1)\n"
        "  [ -n \"$w\" ] || sleep 0.1; i=$((i + 1))\n"
        "done\n"
        "[ -n \"$w\" ] || exit 3\n"
        "eval \"$(xdotool getwindowgeometry --shell \"$w\")\"\n"
        "echo \"$X $Y $WIDTH $HEIGHT $(xdotool getdisplaygeometry)\" >\"$1/box.txt\"\n"
        "xdotool windowfocus --sync \"$w\" key Return\n"
        "wait $launcher\n"
        "echo $? >\"$1/status.txt\"\n";
    const int run = sys::StartProcess("/bin/sh", {"-c", "xvfb-run -a -s '-screen 0 1280x1024x24' sh -c \"$0\" qx-box \"$1\"",
                                                  script, root});
    ASSERT_GT(run, 0);
    ASSERT_EQ(sys::WaitForProcessEnd(run, 2 * kBound), sys::WaitResult::Ended);
    EXPECT_EQ(States().back(), 12);
    // The launcher's exit status is the failure code the box showed (0x00000002).
    EXPECT_EQ(ReadFile(root + "/status.txt"), "2\n");
    int x = -1, y = -1, w = 0, h = 0, sw = 0, sh = 0;
    ASSERT_EQ(std::sscanf(ReadFile(root + "/box.txt").value_or("").c_str(), "%d %d %d %d %d %d", &x, &y, &w, &h, &sw, &sh), 6)
        << ReadFile(root + "/box.txt").value_or("no box.txt");
    ASSERT_GT(w, 0);
    EXPECT_LE(std::abs(x + w / 2 - sw / 2), 1) << x << "," << y << " " << w << "x" << h << " on " << sw << "x" << sh;
    EXPECT_LE(std::abs(y + h / 2 - sh / 2), 1) << x << "," << y << " " << w << "x" << h << " on " << sw << "x" << sh;
}

}  // namespace
}  // namespace qxtest
