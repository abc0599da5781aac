#include "platform/system/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "platform/system/Folders.h"

using namespace platform::sys;
namespace fs = std::filesystem;

namespace {

// Programs started by a test, ended when the test ends whatever its outcome.
class Started {
public:
    ~Started() {
        for (int pid : pids_) TerminateProcess(pid);
    }
    int Add(int pid) {
        if (pid > 0) pids_.push_back(pid);
        return pid;
    }

private:
    std::vector<int> pids_;
};

class ProcessTest : public ::testing::Test {
protected:
    // A copy of sleep under a name no other process has.
    std::string Program(const std::string& name) {
        const std::string path = dir / name;
        fs::copy_file("/bin/sleep", path);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::string Unique(const std::string& stem) {
        return stem + std::to_string(CurrentProcessId());
    }

    qxtest::TempDir dir;
    Started started;
};

TEST_F(ProcessTest, ProgramNamesCompareWithoutExeAndCase) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {{"Tolmar.EXE", "tolmar"}, {"tolmar", "tolmar"}, {"launch.exe", "launch"},
                 {".exe", ".exe"},         {"a.exe.exe", "a.exe"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ProgramName(c.in), c.want) << c.in;
}

TEST_F(ProcessTest, CountsRunningCopiesByProgramName) {
    const std::string name = Unique("QxNap");
    const std::string program = Program(name);
    EXPECT_FALSE(IsProgramRunning(name + ".exe"));

    const int a = started.Add(StartProcess(program, {"30"}));
    const int b = started.Add(StartProcess(program, {"30"}, dir.Path(), ShowHint::Hidden));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(IsProcessAlive(a));
    EXPECT_TRUE(IsProgramRunning(name + ".EXE"));
    EXPECT_EQ(CountProgramProcesses(name), 2);
    EXPECT_EQ(CountProgramProcesses(ProgramName(name)), 2);
    EXPECT_FALSE(IsProgramRunning(program));  // a path is not a program file name
    EXPECT_EQ(CountProgramProcesses(""), 0);

    const auto list = ListProcesses();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [a](const ProcessInfo& p) { return p.pid == a; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->name, name);
    EXPECT_EQ(it->exePath, program);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](auto& x, auto& y) {
        return x.pid < y.pid;
    }));

    EXPECT_TRUE(TerminateProcess(a));
    EXPECT_FALSE(IsProcessAlive(a));
    EXPECT_EQ(CountProgramProcesses(name), 1);
    EXPECT_TRUE(TerminateProcess(b));
    EXPECT_FALSE(IsProgramRunning(name));
    EXPECT_FALSE(TerminateProcess(b));
}

// Copies run by a session with a runtime folder of its own (another login's tests, say) are
// not this session's: only those sharing this process's runtime folder count.
TEST_F(ProcessTest, CopiesOfAnotherSessionDoNotCount) {
    const std::string name = Unique("QxOther");
    const std::string program = Program(name);
    const char* ownValue = std::getenv("XDG_RUNTIME_DIR");
    const std::string own = ownValue ? ownValue : "";
    const struct {
        const char* runtime;  // nullptr: unset
        int counted;
    } cases[] = {{nullptr, own.empty() ? 1 : 0}, {"/nowhere/other-session", 0}, {own.c_str(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime ? c.runtime : "(unset)");
        int pid = 0;
        {
            qxtest::ScopedEnv session("XDG_RUNTIME_DIR", c.runtime);
            pid = started.Add(StartProcess(program, {"30"}));
        }
        ASSERT_GT(pid, 0);
        EXPECT_EQ(CountProgramProcesses(name), c.counted);
        EXPECT_EQ(IsProgramRunning(name), c.counted == 1);
        EXPECT_TRUE(TerminateProcess(pid));
    }
}

TEST_F(ProcessTest, NamesLongerThanTheKernelShortNameAndScripts) {
    const std::string longName = Unique("qx_long_program_name_");
    const int a = started.Add(StartProcess(Program(longName), {"30"}));
    ASSERT_GT(a, 0);
    EXPECT_EQ(CountProgramProcesses(longName + ".exe"), 1);
    EXPECT_EQ(CountProgramProcesses(longName.substr(0, 15)), 0);

    // A script runs under its own name, and its file counts among the process's modules.
    const std::string script = dir / Unique("fakegame");
    qxtest::WriteFile(script, "#!/usr/bin/tail -f\n");
    fs::permissions(script, fs::perms::owner_all);
    const int s = started.Add(StartProcess(script, {}));
    ASSERT_GT(s, 0);
    EXPECT_TRUE(IsProgramRunning(Unique("FakeGame") + ".exe"));
    const auto modules = ProcessModules(s);
    EXPECT_NE(std::find(modules.begin(), modules.end(), script), modules.end());
}

TEST_F(ProcessTest, OwnProcessIsListedWithItsModules) {
    const std::string self = ProgramFile();
    const std::string selfName = fs::path(self).filename().string();
    EXPECT_GE(CountProgramProcesses(selfName + ".exe"), 1);
    EXPECT_TRUE(IsProcessAlive(CurrentProcessId()));
    EXPECT_EQ(CurrentProcessId(), static_cast<int>(::getpid()));

    const auto modules = ProcessModules(CurrentProcessId());
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front(), self);
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), [](const std::string& m) {
        return fs::path(m).filename() == "libplatform_base.so";
    }));
    EXPECT_TRUE(ProcessModules(-1).empty());
}

TEST_F(ProcessTest, ArgumentsArriveAsGivenWithoutAShell) {
    // A descriptor that a careless start would hand on to the new program.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    const std::string fd = std::to_string(leaky);
    const std::vector<std::string> args = {
        "-c",
        "pwd > out; for a in \"$@\"; do printf '<%s>' \"$a\" >> out; done; "
        "[ -e /proc/self/fd/" + fd + " ] && echo leaked >> out; true",
        "sh", "two words", "$(rm -rf x)", "*", ""};
    const int pid = started.Add(StartProcess("sh", args, dir.Path()));
    ::close(leaky);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForProcessEnd(pid, 10000), WaitResult::Ended);
    EXPECT_EQ(qxtest::ReadFile(dir / "out").value_or(""),
              dir.Path() + "\n<two words><$(rm -rf x)><*><>");
    EXPECT_FALSE(IsProcessAlive(pid));
}

TEST_F(ProcessTest, StartFailuresAndWaits) {
    errno = 0;
    EXPECT_EQ(StartProcess(dir / "no-such-program", {}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(StartProcess("qx-no-such-program-on-path", {}), -1);
    EXPECT_EQ(StartProcess("/bin/true", {}, dir / "no-such-folder"), -1);
    EXPECT_EQ(StartProcess("", {}), -1);

    const int pid = started.Add(StartProcess("/bin/sleep", {"30"}));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForProcessEnd(pid, 0), WaitResult::Timeout);
    EXPECT_TRUE(TerminateProcess(pid));
    EXPECT_EQ(WaitForProcessEnd(pid, 0), WaitResult::Ended);  // ended by us, still ended
    EXPECT_EQ(WaitForProcessEnd(-5, 0), WaitResult::NotFound);
    EXPECT_EQ(WaitForProcessEnd(0, 0), WaitResult::NotFound);
}

// Blocks until the kernel shows `pid` as ended (a zombie not yet collected), so that the
// look that follows always comes after the end, never before it.
void WaitUntilZombie(int pid) {
    for (int i = 0; i < 10000; ++i) {
        const auto stat = qxtest::ReadFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') return;
        ::usleep(1000);
    }
}

TEST_F(ProcessTest, AProgramThatEndedBeforeTheWaitIsEnded) {
    // Whatever looked at the process list between its end and the wait, a program this process
    // started and that has ended is reported as ended, never as unknown.
    const struct {
        const char* name;
        void (*look)(int pid);
    } looks[] = {
        {"nothing", [](int) {}},
        {"alive check", [](int pid) { EXPECT_FALSE(IsProcessAlive(pid)); }},
        {"process list", [](int) { ListProcesses(); }},
        {"program count", [](int) { IsProgramRunning("true"); }},
        {"an earlier wait", [](int pid) { EXPECT_EQ(WaitForProcessEnd(pid, 1000), WaitResult::Ended); }},
        {"a terminate", [](int pid) { TerminateProcess(pid); }},
    };
    for (const auto& l : looks) {
        const int pid = started.Add(StartProcess("/bin/true", {}));
        ASSERT_GT(pid, 0) << l.name;
        WaitUntilZombie(pid);
        l.look(pid);
        EXPECT_EQ(WaitForProcessEnd(pid, 0), WaitResult::Ended) << l.name;
        EXPECT_EQ(WaitForProcessEnd(pid, 1000), WaitResult::Ended) << l.name;
        EXPECT_FALSE(IsProcessAlive(pid)) << l.name;
    }
}

// The state letter of /proc/<pid>/stat, 0 when the process is gone.
char ProcessState(int pid) {
    const auto stat = qxtest::ReadFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

TEST_F(ProcessTest, AnEndedChildIsCollectedWithoutAnyoneLookingOrWaiting) {
    // Nothing of this process looks at the process list or waits after the start: the ended
    // program must not stay behind as a zombie ("<defunct>") for as long as its starter runs.
    // The kernel keeps a child's id until it is collected, so the id names no other process
    // until then.
    const int pid = StartProcess("/bin/true", {});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 10000 && ProcessState(pid) != 0; ++i) ::usleep(1000);
    EXPECT_EQ(ProcessState(pid), 0) << "still listed by the kernel";
    EXPECT_EQ(WaitForProcessEnd(pid, 0), WaitResult::Ended);

    // A child started by other means keeps its exit status for the code that waits on it.
    const pid_t own = ::fork();
    if (own == 0) _exit(7);
    ASSERT_GT(own, 0);
    ASSERT_GT(StartProcess("/bin/true", {}), 0);  // its collection must not take `own`'s status
    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A folder of /proc's shape: each process a folder with its stat, status (the user), cmdline
// and executable link.
class FakeProcessList {
public:
    FakeProcessList() { SetProcessFolderForTest(dir_.Path()); }
    ~FakeProcessList() { SetProcessFolderForTest(""); }
    void Add(int pid, const std::string& name, int uid, char state = 'S') {
        const std::string folder = dir_ / std::to_string(pid);
        fs::create_directory(folder);
        qxtest::WriteFile(folder + "/stat", std::to_string(pid) + " (" + name + ") " + state +
                                                " 1 1 1 0 -1 4194560 0 0 0 0 1 1 0 0 20 0 1 0 100\n");
        const std::string id = std::to_string(uid);
        qxtest::WriteFile(folder + "/status", "Name:\t" + name + "\nUmask:\t0022\nState:\tS (sleeping)\n"
                                              "Uid:\t" + id + "\t" + id + "\t" + id + "\t" + id + "\n");
        qxtest::WriteFile(folder + "/cmdline", "/opt/qx/" + name + std::string(1, '\0'));
        fs::create_symlink("/opt/qx/" + name, folder + "/exe");
    }

private:
    qxtest::TempDir dir_{"qx-fake-proc"};
};

TEST_F(ProcessTest, OnlyTheUsersOwnCopiesCount) {
    // Another account on the machine runs the platform client and its session program: the
    // single-copy checks of this user's programs must not see them.
    const int me = static_cast<int>(::getuid());
    const int other = me == 1001 ? 1002 : 1001;
    FakeProcessList procs;
    procs.Add(100, "wendrel", other);
    procs.Add(101, "wendrel-session", other);
    procs.Add(102, "wendrel", me);
    procs.Add(103, "tolmar", other);
    procs.Add(104, "tolmar", me, 'Z');
    const struct {
        const char* program;
        int count;
    } cases[] = {{"wendrel", 1}, {"Wendrel.exe", 1}, {"wendrel-session", 0}, {"tolmar.exe", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CountProgramProcesses(c.program), c.count) << c.program;
        EXPECT_EQ(IsProgramRunning(c.program), c.count > 0) << c.program;
    }
    // The list itself shows every user's processes, each with its user.
    const auto list = ListProcesses();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "wendrel");
    EXPECT_EQ(list[0].uid, other);
    EXPECT_EQ(list[2].uid, me);
    EXPECT_EQ(list[3].name, "tolmar");
}

}  // namespace
