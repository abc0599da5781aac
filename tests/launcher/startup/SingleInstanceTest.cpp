// The launcher program itself: one launcher per target, and the process-id form. A launcher
// that won its target holds it while a test pipe stays open (QX_LAUNCH_TEST_HOLD of the test
// build launch-test), so the tests see who holds what without timing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/system/Clock.h"
#include "platform/system/Process.h"
#include "tests/PlatformLibraries.h"

namespace {

namespace sys = platform::sys;
constexpr uint32_t kBound = 60000;  // ms; a bound on waits that end much sooner (a loaded machine)

// A temporary installation with the built launcher and the platform library beside it.
struct Installation {
    qxtest::TempFolder dir;
    std::string launch;
    explicit Installation(int hallId) {
        const std::string bin = QX_BIN_DIR;
        std::filesystem::copy_file(bin + "/launch-test", dir / "launch");  // with the test hooks
        for (const char* lib : qxtest::kPlatformLibraries) std::filesystem::copy_file(bin + "/" + lib, dir / lib);
        qxtest::WriteFile(dir / "Hall.ini", "[Hall]\r\nID=" + std::to_string(hallId) + "\r\nName=wendrel\r\n");
        // Update servers where nothing listens: a launcher that goes on ends after its retries,
        // on the headless display (its failure box answers itself).
        std::string servers = "[Update]\r\nPort=9\r\n";
        for (int i = 1; i <= 10; ++i) servers += "Server" + std::to_string(i) + "=127.0.0.250\r\n";
        qxtest::WriteFile(dir / "update.ini", servers);
        launch = dir / "launch";
        hold = dir / "hold";
        ::mkfifo(hold.c_str(), 0600);
    }
    int Start(const std::vector<std::string>& args, bool holding) {
        if (holding) {
            ::setenv("QX_LAUNCH_TEST_HOLD", hold.c_str(), 1);
        } else {
            ::unsetenv("QX_LAUNCH_TEST_HOLD");
        }
        ::setenv("QX_HEADLESS", "1", 1);
        const int pid = sys::StartProcess(launch, args, dir.Path());
        ::unsetenv("QX_LAUNCH_TEST_HOLD");
        if (pid > 0) started.push_back(pid);
        return pid;
    }
    // Lets the holding launcher go on: it reads the pipe to its end. Fails (instead of waiting
    // for ever) when no launcher holds the pipe open for reading within the bound.
    bool Release() {
        for (uint32_t waited = 0; waited < kBound; waited += 10) {
            const int fd = ::open(hold.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                return true;
            }
            if (errno != ENXIO) return false;
            sys::Sleep(10);
        }
        return false;
    }
    // A launcher left running by a failed expectation would keep the test's output open.
    ~Installation() {
        for (int pid : started) {
            if (sys::IsProcessAlive(pid)) sys::TerminateProcess(pid);
        }
    }
    std::string hold;
    std::vector<int> started;
};

// Waits until one of the two ends; answers which (0 or 1), -1 when neither does in time.
int FirstToEnd(int a, int b) {
    for (uint32_t waited = 0; waited < kBound; waited += 100) {
        if (sys::WaitForProcessEnd(a, 50) != sys::WaitResult::Timeout) return 0;
        if (sys::WaitForProcessEnd(b, 50) != sys::WaitResult::Timeout) return 1;
    }
    return -1;
}

}  // namespace

TEST(LauncherProgram, TwoLaunchersOnOneTargetExactlyOneGoesOn) {
    Installation inst(881001);
    const int a = inst.Start({}, true);
    const int b = inst.Start({}, true);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int ended = FirstToEnd(a, b);
    ASSERT_NE(ended, -1);
    const int survivor = ended == 0 ? b : a;
    EXPECT_TRUE(sys::IsProcessAlive(survivor));  // it holds the target while the pipe is open
    ASSERT_TRUE(inst.Release());
    EXPECT_EQ(sys::WaitForProcessEnd(survivor, kBound), sys::WaitResult::Ended);

    // Launchers of different targets run side by side: a game launcher and the platform's.
    const int hall = inst.Start({}, true);
    const int game = inst.Start({"655-tolmar-9"}, false);
    EXPECT_EQ(sys::WaitForProcessEnd(game, kBound), sys::WaitResult::Ended);
    EXPECT_TRUE(sys::IsProcessAlive(hall));
    ASSERT_TRUE(inst.Release());
    EXPECT_EQ(sys::WaitForProcessEnd(hall, kBound), sys::WaitResult::Ended);
}

TEST(LauncherProgram, ProcessIdFormWaitsForALauncherOnly) {
    Installation inst(881002);
    // Not a launcher: left alone, and the new launcher ends.
    const int other = sys::StartProcess("sleep", {"60"});
    ASSERT_GT(other, 0);
    const int refused = inst.Start({std::to_string(other)}, false);
    EXPECT_EQ(sys::WaitForProcessEnd(refused, kBound), sys::WaitResult::Ended);
    EXPECT_TRUE(sys::IsProcessAlive(other));
    sys::TerminateProcess(other);

    // The launcher it replaces: waited for until it ends, then the new one goes on.
    const int old = inst.Start({"655-tolmar-9"}, true);  // a game target, held
    const int successor = inst.Start({std::to_string(old)}, false);
    EXPECT_EQ(sys::WaitForProcessEnd(successor, 300), sys::WaitResult::Timeout);  // still waiting
    ASSERT_TRUE(inst.Release());
    EXPECT_EQ(sys::WaitForProcessEnd(old, kBound), sys::WaitResult::Ended);
    EXPECT_EQ(sys::WaitForProcessEnd(successor, kBound), sys::WaitResult::Ended);

    // A process id that no longer runs: nothing to wait for.
    const int gone = inst.Start({std::to_string(old)}, false);
    EXPECT_EQ(sys::WaitForProcessEnd(gone, kBound), sys::WaitResult::Ended);
}

// The 30 s wait counts on the test clock: a replaced launcher that keeps running is ended.
TEST(LauncherProgram, ReplacedLauncherThatKeepsRunningIsEnded) {
    Installation inst(881004);
    Mod_Function::SetAppPath(inst.dir.Path());
    const int old = inst.Start({"655-tolmar-9"}, true);  // holds its target until released
    const int other = sys::StartProcess("sleep", {"60"});
    ASSERT_GT(old, 0);
    ASSERT_GT(other, 0);

    platform::sys::TestClock clock(1000);
    EXPECT_FALSE(Mod_Main::AwaitPredecessor(other));  // not a launcher: neither waited for nor ended
    EXPECT_EQ(platform::sys::timeGetTime(), 1000u);
    EXPECT_TRUE(sys::IsProcessAlive(other));

    EXPECT_TRUE(Mod_Main::AwaitPredecessor(old));
    EXPECT_GE(platform::sys::timeGetTime() - 1000, Mod_Main::kPredecessorWaitMs);
    EXPECT_FALSE(sys::IsProcessAlive(old));
    sys::TerminateProcess(other);
}
