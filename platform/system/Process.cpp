#include "platform/system/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/system/AsciiCase.h"
#include "platform/system/ChildReaper.h"

extern char** environ;

namespace platform::sys {

namespace {

constexpr unsigned long kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr size_t kCommLength = 15;                      // the kernel's short name length

// Where the process list is read: /proc, or a folder of its shape that a test gives.
std::string g_procFolder = "/proc";

std::string ReadSmallFile(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string ReadLink(const std::string& path) {
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (std::string_view(buf).ends_with(kDeleted)) buf.resize(buf.size() - kDeleted.size());
    return buf;
}

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct StatLine {
    bool ok = false;
    std::string comm;
    char state = 0;
    unsigned long flags = 0;
};

StatLine ReadStat(int pid) {
    StatLine s;
    const std::string text = ReadSmallFile(g_procFolder + "/" + std::to_string(pid) + "/stat");
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= text.size()) {
        return s;
    }
    s.comm = text.substr(open + 1, close - open - 1);
    s.state = text[close + 2];
    // Fields after the state: ppid pgrp session tty_nr tpgid flags.
    size_t pos = close + 3;
    for (int field = 0; field < 6 && pos != std::string::npos; ++field) {
        pos = text.find(' ', pos);
        if (pos != std::string::npos) ++pos;
    }
    if (pos != std::string::npos) s.flags = std::strtoul(text.c_str() + pos, nullptr, 10);
    s.ok = true;
    return s;
}

// The real user id from the process's status ("Uid:" real, effective, saved, file system); -1
// when unreadable. The owner of the process's folder is not it: a process that may not be
// inspected (a set-user-id program) shows a folder owned by root.
int RealUserId(const std::string& dir) {
    const std::string status = ReadSmallFile(dir + "/status");
    const size_t at = status.find("\nUid:");
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    const long uid = std::strtol(status.c_str() + at + 5, &end, 10);
    return end == status.c_str() + at + 5 ? -1 : static_cast<int>(uid);
}

bool Ended(const StatLine& s) { return s.state == 'Z' || s.state == 'X' || s.state == 'x'; }

// Name, executable and, for a script, the script's path of one process. False when the
// process is gone, has ended or is a kernel thread.
bool Inspect(int pid, ProcessInfo& info, std::string* scriptPath) {
    const StatLine st = ReadStat(pid);
    if (!st.ok || Ended(st) || (st.flags & kKernelThreadFlag) != 0) return false;
    const std::string dir = g_procFolder + "/" + std::to_string(pid);
    info.pid = pid;
    info.uid = RealUserId(dir);
    info.exePath = ReadLink(dir + "/exe");
    const std::string_view exeBase = BaseName(info.exePath);
    if (!exeBase.empty() && exeBase.substr(0, kCommLength) == st.comm) {
        info.name = std::string(exeBase);
        return true;
    }
    // A script (the executable is its interpreter) or a program started through a link:
    // the kernel's short name comes from the file that was started, which is argument 0
    // or, for a script, argument 1 (2 when the script's first line gives the interpreter
    // an option).
    const std::string cmdline = ReadSmallFile(dir + "/cmdline");
    std::vector<std::string_view> argv;
    for (size_t pos = 0; pos < cmdline.size() && argv.size() < 3;) {
        size_t end = cmdline.find('\0', pos);
        if (end == std::string::npos) end = cmdline.size();
        argv.push_back(std::string_view(cmdline).substr(pos, end - pos));
        pos = end + 1;
    }
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string_view base = BaseName(argv[i]);
        if (st.comm.empty() || base.substr(0, kCommLength) != st.comm) continue;
        info.name = std::string(base);
        if (scriptPath && i >= 1) {
            std::string path(argv[i]);
            if (!path.empty() && path.front() != '/') path = ReadLink(dir + "/cwd") + "/" + path;
            *scriptPath = path;
        }
        return true;
    }
    info.name = exeBase.empty() ? st.comm : std::string(exeBase);
    return true;
}

// Whether the process `pid` belongs to this process's session: the same runtime folder
// (XDG_RUNTIME_DIR, both unset counting as the same). The user's programs all share one; a
// session given a runtime folder of its own (as each test process is) keeps its programs apart.
// This process, and one whose environment cannot be read, count as ours (the environment read is
// the one a process started with).
bool InOwnSession(int pid) {
    if (pid == static_cast<int>(::getpid())) return true;
    const std::string env = ReadSmallFile(g_procFolder + "/" + std::to_string(pid) + "/environ");
    if (env.empty()) return true;
    constexpr std::string_view kKey = "XDG_RUNTIME_DIR=";
    std::string_view theirs;
    for (size_t pos = 0; pos < env.size();) {
        size_t end = env.find('\0', pos);
        if (end == std::string::npos) end = env.size();
        const std::string_view entry = std::string_view(env).substr(pos, end - pos);
        if (entry.starts_with(kKey)) theirs = entry.substr(kKey.size());
        pos = end + 1;
    }
    const char* ours = std::getenv("XDG_RUNTIME_DIR");
    return theirs == std::string_view(ours ? ours : "");
}

bool HasFolderPart(std::string_view name) {
    return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos;
}

int PidfdOpen(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Waits until the process behind `pidfd` has ended or `timeoutMs` has passed.
bool PollEnded(int pidfd, uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now());
        pollfd p{pidfd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::string ProgramName(std::string_view fileName) {
    std::string name(fileName);
    std::transform(name.begin(), name.end(), name.begin(), LowerAscii);
    if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
    return name;
}

std::vector<ProcessInfo> ListProcesses() {
    children::CollectEnded();
    std::vector<ProcessInfo> list;
    DIR* proc = ::opendir(g_procFolder.c_str());
    if (!proc) return list;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        ProcessInfo info;
        if (Inspect(static_cast<int>(pid), info, nullptr)) list.push_back(std::move(info));
    }
    ::closedir(proc);
    std::sort(list.begin(), list.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return list;
}

int CountProgramProcesses(std::string_view fileName) {
    if (fileName.empty() || HasFolderPart(fileName)) return 0;
    const std::string wanted = ProgramName(fileName);
    const int user = static_cast<int>(::getuid());
    int count = 0;
    for (const ProcessInfo& p : ListProcesses()) {
        if (p.uid == user && ProgramName(p.name) == wanted && InOwnSession(p.pid)) ++count;
    }
    return count;
}

bool IsProgramRunning(std::string_view fileName) { return CountProgramProcesses(fileName) > 0; }

void SetProcessFolderForTest(const std::string& folder) { g_procFolder = folder.empty() ? "/proc" : folder; }

std::vector<std::string> ProcessModules(int pid) {
    std::vector<std::string> modules;
    ProcessInfo info;
    std::string script;
    if (pid <= 0 || !Inspect(pid, info, &script)) return modules;
    auto add = [&modules](std::string path) {
        if (!path.empty() && std::find(modules.begin(), modules.end(), path) == modules.end()) {
            modules.push_back(std::move(path));
        }
    };
    add(info.exePath);
    add(script);
    const std::string maps = ReadSmallFile(g_procFolder + "/" + std::to_string(pid) + "/maps");
    size_t pos = 0;
    while (pos < maps.size()) {
        size_t end = maps.find('\n', pos);
        if (end == std::string::npos) end = maps.size();
        const std::string_view line = std::string_view(maps).substr(pos, end - pos);
        const size_t path = line.find('/');
        if (path != std::string_view::npos) {
            std::string_view p = line.substr(path);
            constexpr std::string_view kDeleted = " (deleted)";
            if (p.ends_with(kDeleted)) p.remove_suffix(kDeleted.size());
            add(std::string(p));
        }
        pos = end + 1;
    }
    return modules;
}

bool IsProcessAlive(int pid) {
    if (pid <= 0) return false;
    children::CollectEnded();
    const StatLine st = ReadStat(pid);
    return st.ok && !Ended(st);
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

namespace {

// The spawning call returns as soon as the child has let go of our memory, a moment before the
// kernel gives it the new program's short name and arguments; until then it would be missing
// from the process list. Waits (briefly, bounded) until both are in place.
void WaitUntilProgramShows(int pid, const std::string& program) {
    const std::string_view base = BaseName(program);
    const std::string expected(base.substr(0, kCommLength));
    const std::string dir = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 500; ++i) {
        std::string comm = ReadSmallFile(dir + "/comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm.empty()) return;  // gone already
        if (comm == expected && !ReadSmallFile(dir + "/cmdline").empty()) return;
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

int StartProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDir, ShowHint /*hint*/) {
    children::CollectEnded();
    if (program.empty()) {
        errno = ENOENT;
        return -1;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Registered as it starts, so that its end is collected however soon it comes.
    int rc = 0;
    const int pid = children::StartRegistered([&] {
        pid_t started = -1;
        rc = program.find('/') != std::string::npos
                 ? ::posix_spawn(&started, program.c_str(), &actions, &attr, argv.data(), environ)
                 : ::posix_spawnp(&started, program.c_str(), &actions, &attr, argv.data(), environ);
        return rc == 0 ? static_cast<int>(started) : -1;
    });
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    WaitUntilProgramShows(pid, program);
    return pid;
}

WaitResult WaitForProcessEnd(int pid, uint32_t timeoutMs) {
    if (pid <= 0) return WaitResult::NotFound;
    // A child of ours keeps its id until it is collected (by the watcher or below), so the
    // descriptor below finds it; one collected already has ended.
    if (!children::IsUncollected(pid)) {
        if (children::WasCollected(pid)) return WaitResult::Ended;
        if (!IsProcessAlive(pid)) return WaitResult::NotFound;
    }
    const int pidfd = PidfdOpen(pid);
    if (pidfd < 0) {
        if (children::WasCollected(pid)) return WaitResult::Ended;  // collected meanwhile
        return errno == ESRCH ? WaitResult::NotFound : WaitResult::Failed;
    }
    const bool ended = PollEnded(pidfd, timeoutMs);
    ::close(pidfd);
    if (!ended) return WaitResult::Timeout;
    children::Collect(pid);
    return WaitResult::Ended;
}

bool TerminateProcess(int pid) {
    if (pid <= 0 || !IsProcessAlive(pid)) return false;
    const int pidfd = PidfdOpen(pid);
    if (pidfd < 0) return false;
    // Signalled through the descriptor, so a recycled process id is never hit.
    if (::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) != 0) {
        ::close(pidfd);
        return false;
    }
    const bool ended = PollEnded(pidfd, 5000);
    ::close(pidfd);
    if (ended) children::Collect(pid);
    return true;
}

}  // namespace platform::sys
