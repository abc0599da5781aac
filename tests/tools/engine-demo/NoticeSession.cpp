/*
 * Runs a private Xvfb server and the engine demo as child processes, plays the user through
 * short-lived xdotool processes and reads what the demo prints through a pipe. The display must
 * come up first, since its number goes into the environment of each later child. The demo's output
 * gathers in one buffer, from which the start-up and the later waits take whole lines in order.
 * Deadlines run on the steady clock and are turned into poll timeouts. Shutdown goes the other way
 * round: demo, pipe, server.
 */
#include "tests/tools/engine-demo/NoticeSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace qxtest {
namespace {

// Bounds of the waits: generous, only there so that a hung program fails the test.
constexpr int kNoticeStartBoundMs = 60000;
constexpr int kNoticeLineBoundMs = 20000;
constexpr int kNoticeToolBoundMs = 20000;

using NoticeClock = std::chrono::steady_clock;

// Never below 0, because poll takes a negative timeout as "wait forever". With 0 it still reports
// data that is already there.
int NoticeMsLeft(NoticeClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - NoticeClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the child's end at most until `deadline`; kills it past that. Its exit code, or -1.
int NoticeReap(int pid, NoticeClock::time_point deadline) {
    int status = 0;
    for (;;) {
        const int r = waitpid(pid, &status, WNOHANG);
        // A child ended by a signal has no exit code and also counts as -1.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        if (NoticeMsLeft(deadline) == 0) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon, and it leaves no zombie
            // behind.
            waitpid(pid, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 2);  // the child has no descriptor that tells of its end
    }
}

// Starts `argv` with `env`; `out` becomes its standard output (-1: /dev/null), its standard error
// stays the test's. `keep` stays open in the child too.
int NoticeSpawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out, int keep = -1) {
    // The pointers refer into the caller's strings, which outlive the call; exec needs both arrays
    // closed by a null.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int pid = fork();
    // The parent leaves here, with -1 when fork failed; the lines below run in the child alone.
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out >= 0 ? out : null, 1);
    const long maxFd = sysconf(_SC_OPEN_MAX);
    // A pipe's write end left open in a child would keep its reader from ever seeing the end of
    // the data. `keep` is spared because Xvfb is told that descriptor by number.
    for (int fd = 3; fd < maxFd && fd < 4096; ++fd)
        if (fd != keep) close(fd);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
}

}  // namespace

NoticeSession::~NoticeSession() { Stop(); }

std::vector<std::string> NoticeSession::Environment() const {
    std::vector<std::string> env;
    // The inherited entries must go, not just be followed by new ones: a lookup usually takes the
    // first match, which would send input to the user's own display.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("XAUTHORITY=", 0) != 0 &&
            entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display_);
    env.push_back("NO_AT_BRIDGE=1");
    env.push_back("GDK_BACKEND=x11");
    return env;
}

bool NoticeSession::Start() {
    // Holds for the whole test process, and an ignored signal stays ignored in the children across
    // exec.
    signal(SIGPIPE, SIG_IGN);
    return StartDisplay() && StartDemo();
}

bool NoticeSession::StartDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return false;
    }
    serverPid_ = NoticeSpawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp"},
                             Environment(), -1, fds[1]);
    // With the parent's copy closed, a server that dies early ends the read below instead of using
    // up the whole bound.
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    const auto deadline = NoticeClock::now() + std::chrono::milliseconds(kNoticeStartBoundMs);
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so only the newline marks it complete: "99\n" becomes ":99".
    while (number.find('\n') == std::string::npos && poll(&p, 1, NoticeMsLeft(deadline)) > 0) {
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (serverPid_ < 0 || number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start";
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

bool NoticeSession::StartDemo() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return false;
    }
    demoPid_ = NoticeSpawn({std::string(QX_BIN_DIR) + "/qx-engine-demo", "--install", QX_INSTALL_DIR}, Environment(),
                           fds[1]);
    close(fds[1]);
    fromDemo_ = fds[0];
    // The places, then "ready".
    std::string line;
    // The bound applies to each line, not to the whole start. A line such as "notice: place claim
    // 10 20 30 40" fills places_["claim"] with those four numbers; others are passed over.
    while (ReadLine(line, kNoticeStartBoundMs)) {
        if (line == "notice: ready") break;
        std::istringstream in(line);
        std::string notice, word, name;
        std::vector<int> place(4);
        if (in >> notice >> word >> name >> place[0] >> place[1] >> place[2] >> place[3] && word == "place")
            places_[name] = place;
    }
    if (line != "notice: ready") {
        error_ = "the demo did not say it was ready";
        return false;
    }
    std::string found;
    if (Xdotool({"search", "--sync", "--onlyvisible", "--name", "Quillon"}, &found) != 0 || found.empty()) {
        error_ = "no demo window on " + display_;
        return false;
    }
    // The search may print several ids, one a line; the first is taken.
    window_ = found.substr(0, found.find('\n'));
    return true;
}

std::vector<int> NoticeSession::Place(const std::string& name) const {
    const auto it = places_.find(name);
    return it == places_.end() ? std::vector<int>() : it->second;
}

int NoticeSession::Xdotool(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    int fds[2] = {-1, -1};
    if (output && pipe(fds) != 0) return -1;
    const int pid = NoticeSpawn(argv, Environment(), output ? fds[1] : -1);
    const auto deadline = NoticeClock::now() + std::chrono::milliseconds(kNoticeToolBoundMs);
    // The output is drained before the child is reaped, since a child blocked on a full pipe would
    // never end. Both share one deadline.
    if (output) {
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buffer[256];
        while (poll(&p, 1, NoticeMsLeft(deadline)) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output->append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
    }
    return pid < 0 ? -1 : NoticeReap(pid, deadline);
}

bool NoticeSession::ReadLine(std::string& line, int boundMs) {
    const auto deadline = NoticeClock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        // One read may bring several lines: from "a\nb\nc" this returns "a" and leaves "b\nc" for
        // later calls. A last piece without a newline is never returned.
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        pollfd p{fromDemo_, POLLIN, 0};
        if (fromDemo_ < 0 || poll(&p, 1, NoticeMsLeft(deadline)) <= 0) return false;
        char buffer[512];
        const ssize_t n = read(fromDemo_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::string NoticeSession::Await(const std::string& start) {
    const std::string wanted = "notice: " + start;
    std::string line;
    // Skipped lines are used up, so waits must follow the order in which the demo prints. Each
    // line read starts the bound anew. 8 is the length of "notice: ".
    while (ReadLine(line, kNoticeLineBoundMs))
        if (line.rfind(wanted, 0) == 0) return line.substr(8);
    return {};
}

bool NoticeSession::MoveTo(int x, int y) {
    return Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)}) == 0;
}

// Clicks wherever the pointer stands, so MoveTo comes first.
bool NoticeSession::Click() { return Xdotool({"click", "1"}) == 0; }

// May be called again, as the destructor does after an explicit call: each pid and the descriptor
// are reset once dealt with. It also clears up after a start that failed halfway.
void NoticeSession::Stop() {
    if (demoPid_ > 0) {
        // Needs the server still running. Without a known window no key is sent, and the demo is
        // killed once the bound is over.
        if (!window_.empty()) Xdotool({"key", "Escape"});  // the pointer is on the window: it has the keyboard
        NoticeReap(demoPid_, NoticeClock::now() + std::chrono::milliseconds(kNoticeToolBoundMs));
        demoPid_ = -1;
    }
    if (fromDemo_ >= 0) close(fromDemo_);
    fromDemo_ = -1;
    if (serverPid_ > 0) {
        kill(serverPid_, SIGTERM);
        NoticeReap(serverPid_, NoticeClock::now() + std::chrono::milliseconds(kNoticeToolBoundMs));
        serverPid_ = -1;
    }
}

}  // namespace qxtest
