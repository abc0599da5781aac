#include "tests/tools/display/DisplayServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace qxtest {
namespace {

using Steady = std::chrono::steady_clock;

// How long the server has for its own clean end before it is killed.
constexpr int kCleanEndMs = 10000;
// How much of its errors a failed start reports.
constexpr size_t kErrorLines = 8;

int LeftMs(Steady::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

constexpr int kRunning = -1;  // Collect: still running at the deadline
constexpr int kGone = -2;     // Collect: no child of ours any more (collected elsewhere)

// Collects `pid` if it ends before `deadline`: its status, kRunning or kGone.
int Collect(int pid, Steady::time_point deadline) {
    for (;;) {
        int status = 0;
        const int r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0 && errno != EINTR) return kGone;
        if (LeftMs(deadline) == 0) return kRunning;
        poll(nullptr, 0, 5);  // a child has no descriptor that tells of its end
    }
}

}  // namespace

bool DisplayServer::Start(int width, int height, int boundMs) {
    Stop();
    error_.clear();
    int fds[2];
    errors_ = memfd_create("display-server-errors", MFD_CLOEXEC);
    if (errors_ < 0 || pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("no descriptors for the display server: ") + std::strerror(errno);
        return false;
    }
    // The server writes its number on descriptor 3 of its own.
    const std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0",
                                        std::to_string(width) + "x" + std::to_string(height) + "x24",
                                        "-nolisten", "tcp"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("XAUTHORITY=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);  // with the keymap compiler it starts, ended as one group
        const int number = fcntl(fds[1], F_DUPFD, 10);
        const int null = open("/dev/null", O_RDWR);
        if (number < 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(errors_, 2) < 0 ||
            dup2(number, 3) != 3)
            _exit(127);
        for (int fd = 4; fd < 4096; ++fd) close(fd);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        error_ = std::string("the display server could not be started: ") + std::strerror(errno);
        close(fds[0]);
        return false;
    }

    // Many displays starting at once on a loaded machine each take a while to say their number;
    // the bound is only there to end a server that never does.
    std::string number;
    const auto deadline = Steady::now() + std::chrono::milliseconds(boundMs);
    bool ended = false, line = false;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, LeftMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) {
            ended = true;  // the server closed its end without a number
            break;
        }
        if (c == '\n') {
            line = true;
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (line) {
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
            name_ = ":" + number;
            return true;
        }
        error_ = "the display server (Xvfb) named no display but \"" + number + "\"" + WhyEnded(kRunning);
        Stop();
        return false;
    }
    const int status = Collect(pid_, Steady::now() + std::chrono::milliseconds(ended ? kCleanEndMs : 0));
    if (status != kRunning) {
        pid_ = -1;
        error_ = "the display server (Xvfb) ended before naming its display: " + WhyEnded(status);
    } else {
        error_ = "the display server (Xvfb) named no display within " + std::to_string(boundMs) + " ms" + WhyEnded(kRunning);
        Stop();
    }
    return false;
}

std::string DisplayServer::WhyEnded(int status) const {
    std::string why = status == kGone ? "collected by another part of the test" : "";
    if (status >= 0)
        why = WIFEXITED(status)    ? "exit code " + std::to_string(WEXITSTATUS(status))
              : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "status " + std::to_string(status);
    // The last lines of what it wrote, without the empty ones of its error frames.
    std::string text;
    char block[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(errors_, block, sizeof block, at);
        if (n <= 0) break;
        text.append(block, static_cast<size_t>(n));
        at += n;
        if (text.size() > 65536) text.erase(0, text.size() - 16384);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find_first_not_of(" (EE)") != std::string::npos) lines.push_back(line);
    }
    if (lines.size() > kErrorLines) lines.erase(lines.begin(), lines.end() - kErrorLines);
    why += lines.empty() ? "; it wrote no errors" : "; its last errors:";
    for (const auto& line : lines) why += "\n  " + line;
    return why;
}

void DisplayServer::Stop() {
    if (pid_ > 0) {
        // Not collected yet, so the id and the group are still the server's own.
        kill(pid_, SIGTERM);
        if (Collect(pid_, Steady::now() + std::chrono::milliseconds(kCleanEndMs)) == kRunning) {
            kill(-pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }
    if (errors_ >= 0) close(errors_);
    errors_ = -1;
    name_.clear();
}

}  // namespace qxtest
