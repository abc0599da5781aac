// The installer stopped at each of its steps (a child process killed there, as by a power cut
// of the program), then the next start's recovery: the installation is always the old one or
// the new one, never a mix.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "launcher/installer/InstallerFixture.h"
#include "platform/system/Process.h"
#include "tests/PlatformLibraries.h"

using qxtest::InstallerTest;

namespace {

// Runs the installer in a child process that kills itself at step `stopAt` (0: never).
// Answers whether the child was killed.
bool InstallStoppedAt(const std::string& package, int stopAt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        Mod_AutoRelease::SetStepHook([stopAt](int step) {
            if (step == stopAt) ::raise(SIGKILL);
        });
        std::u16string version;
        Mod_AutoRelease::Init_f(platform::text::FromUtf8(package), u"/", version);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

}  // namespace

TEST_F(InstallerTest, StoppedAtEveryStepLeavesOldOrNew) {
    const std::string package = Package(FullContents());
    const auto oldTree = Tree();
    const std::string saved = dir / "saved";
    std::filesystem::copy(root, saved, std::filesystem::copy_options::recursive);

    // The new installation, from a run that is not stopped, and the number of its steps.
    int steps = 0;
    Mod_AutoRelease::SetStepHook([&steps](int step) { steps = step; });
    std::u16string version;
    ASSERT_EQ(Install(package, version), Mod_AutoRelease::kInstalledWithLauncher);
    Mod_AutoRelease::SetStepHook(nullptr);
    Mod_Main::DeleteOldFiles();
    const auto newTree = Tree();
    ASSERT_GT(steps, 10);

    int sawOld = 0, sawNew = 0;
    for (int stopAt = 1; stopAt <= steps; ++stopAt) {
        std::filesystem::remove_all(root);
        std::filesystem::copy(saved, root, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(InstallStoppedAt(package, stopAt)) << stopAt;
        // The next start.
        EXPECT_TRUE(Mod_AutoRelease::RecoverInterruptedInstall()) << stopAt;
        Mod_Main::DeleteOldFiles();
        const auto tree = Tree();
        if (tree == oldTree) {
            ++sawOld;
        } else if (tree == newTree) {
            ++sawNew;
        } else {
            ADD_FAILURE() << "a mix after a stop at step " << stopAt;
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    // Installing after a stop works as ever.
    std::filesystem::remove_all(root);
    std::filesystem::copy(saved, root, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(InstallStoppedAt(package, steps / 2));
    EXPECT_EQ(Install(package, version), Mod_AutoRelease::kInstalledWithLauncher);
    Mod_Main::DeleteOldFiles();
    EXPECT_EQ(Tree(), newTree);
}

TEST_F(InstallerTest, TheLauncherProgramRecoversAtItsStart) {
    // The launcher program in the installation, stopped in the middle of swapping files in.
    const std::string bin = QX_BIN_DIR;
    std::filesystem::remove(root + "/launch");
    std::filesystem::copy_file(bin + "/launch", root + "/launch");
    for (const char* lib : qxtest::kPlatformLibraries) std::filesystem::copy_file(bin + "/" + lib, root + "/" + lib);
    qxtest::WriteFile(root + "/Hall.ini", "[Hall]\r\nID=881003\r\n");
    // Update servers where nothing listens: after its recovery the launcher's run ends after its
    // retries, on the headless display (its failure box answers itself).
    std::string servers = "[Update]\r\nPort=9\r\n";
    for (int i = 1; i <= 10; ++i) servers += "Server" + std::to_string(i) + "=127.0.0.250\r\n";
    qxtest::WriteFile(root + "/update.ini", servers);
    ::setenv("QX_HEADLESS", "1", 1);
    Mod_Main::GameID = 881003;
    patchpack::Contents contents = FullContents();
    std::erase_if(contents.files, [](const patchpack::Member& m) { return m.target == "launch"; });  // keeps the real one
    const std::string package = Package(contents);
    const std::string saved = dir / "saved";
    std::filesystem::copy(root, saved, std::filesystem::copy_options::recursive);

    std::vector<int> steps;
    Mod_AutoRelease::SetStepHook([&steps](int step) { steps.push_back(step); });
    std::u16string version;
    ASSERT_EQ(Install(package, version), Mod_AutoRelease::kInstalled);
    Mod_AutoRelease::SetStepHook(nullptr);
    const auto newTree = Tree();

    std::filesystem::remove_all(root);
    std::filesystem::copy(saved, root, std::filesystem::copy_options::recursive);
    // Late in the run: the journal says "finish", some files are swapped, ver.ini is old.
    ASSERT_TRUE(InstallStoppedAt(package, static_cast<int>(steps.size()) - 3));
    ASSERT_TRUE(std::filesystem::exists(Mod_AutoRelease::JournalPath()));
    EXPECT_EQ(*qxtest::ReadFile(root + "/ver.ini"), "[ver]\r\nver=1.0.0.1\r\n");

    const int pid = platform::sys::StartProcess(root + "/launch", {}, root);
    ASSERT_GT(pid, 0);
    // The run takes a few seconds (its update retries run on the launcher's timer); the bound is
    // for a machine under heavy load. A launcher still running then is ended, so that it does not
    // keep the test's output open.
    const auto ended = platform::sys::WaitForProcessEnd(pid, 60000);
    if (ended == platform::sys::WaitResult::Timeout) platform::sys::TerminateProcess(pid);
    ASSERT_EQ(ended, platform::sys::WaitResult::Ended);
    EXPECT_EQ(Tree(), newTree);
}
