/*
 * Spawns a program, then collects children until none remain, reporting each end through a
 * callback. The process becomes a subreaper before the spawn, so orphaned descendants are handed
 * to it and the same loop picks them up. Each round peeks at an ended child, reads its short name
 * from /proc, collects it and only then calls back.
 */
#include "platform/system/ProcessTree.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::sys {

namespace {

// The short name of process `pid` (readable while it waits to be collected), "" when none.
std::string ShortName(int pid) {
    std::string name;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return name;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n > 0) name.assign(buf, static_cast<size_t>(n));
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

}  // namespace

bool RunProcessTree(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                    const std::function<void(const ProcessEnd&)>& ended) {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t started = -1;
    const int rc = ::posix_spawnp(&started, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return false;
    }
    for (;;) {
        // Looked at before it is collected: its name is readable only until then.
        siginfo_t info{};
        // P_ALL matches every child of this process, so one started elsewhere in it is reported
        // too and keeps the loop waiting.
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            break;  // none left
        }
        ProcessEnd end;
        end.pid = info.si_pid;
        end.name = ShortName(end.pid);
        if (info.si_code == CLD_EXITED) {
            end.exitCode = info.si_status;
        } else {
            // For a child killed by a signal, si_status is the signal number: SIGKILL gives signal
            // 9 while exitCode stays -1.
            end.signal = info.si_status;
        }
        siginfo_t collected{};
        // WNOWAIT left the child waiting, so without this the next round could report it again.
        while (::waitid(P_PID, static_cast<id_t>(end.pid), &collected, WEXITED) != 0 && errno == EINTR) {
        }
        ended(end);
    }
    return true;
}

}  // namespace platform::sys
