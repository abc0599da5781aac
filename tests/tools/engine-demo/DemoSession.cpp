#include "tests/tools/engine-demo/DemoSession.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace qxtest {
namespace {

// Bounds of the waits: generous, only there so that a hung program fails the test.
constexpr int kAnswerBoundMs = 60000;
constexpr int kToolBoundMs = 120000;  // displays starting at once, tools and ends on a loaded machine

using SteadyClock = std::chrono::steady_clock;

int MsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the child's end at most until `deadline`; kills it past that. Its exit code, or -1.
int ReapChild(int pid, SteadyClock::time_point deadline) {
    int status = 0;
    for (;;) {
        const int r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        if (MsLeft(deadline) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 2);  // the child has no descriptor that tells of its end
    }
}

// Starts `argv` with `env`; the given descriptors become its standard input, output and error
// (-1: /dev/null; 2 for err: the test's own).
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in, int out, int err) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(in >= 0 ? in : null, 0);
    dup2(out >= 0 ? out : null, 1);
    if (err != 2) dup2(err >= 0 ? err : null, 2);
    const long maxFd = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < maxFd && fd < 4096; ++fd)
        close(fd);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

std::string Unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char c = v[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The code points of a UTF-8 text (malformed bytes are skipped).
std::vector<uint32_t> CodePoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > utf8.size()) {
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

}  // namespace

std::string DemoState::operator[](const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

std::vector<int> DemoState::Numbers(const std::string& name) const {
    std::vector<int> out;
    std::stringstream in((*this)[name]);
    std::string n;
    while (std::getline(in, n, ',')) out.push_back(std::atoi(n.c_str()));
    return out;
}

DemoSession::~DemoSession() {
    Stop();
    std::error_code ec;
    if (!logDir_.empty()) std::filesystem::remove_all(logDir_, ec);
}

std::vector<std::string> DemoSession::Environment() const {
    std::vector<std::string> env;
    auto replaced = [](const std::string& entry) {
        for (const char* name : {"DISPLAY=", "XAUTHORITY=", "XMODIFIERS=", "GTK_IM_MODULE=", "WAYLAND_DISPLAY="})
            if (entry.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display_);
    // GTK's own input method (also Ctrl+Shift+U), whatever the machine has set up.
    env.push_back("GTK_IM_MODULE=gtk-im-context-simple");
    env.push_back("NO_AT_BRIDGE=1");
    env.push_back("GDK_BACKEND=x11");
    return env;
}

bool DemoSession::Start(const std::string& window, const std::vector<std::string>& extraArgs) {
    signal(SIGPIPE, SIG_IGN);  // a demo that ended shows as a failed write
    if (!StartDisplay() || !StartDemo(window, extraArgs)) return false;
    // Without a window manager the keyboard follows the pointer.
    return MoveTo(4, 4).ok;
}

bool DemoSession::StartDisplay() {
    if (!server_.Start(1280, 1024, kToolBoundMs)) {
        error_ = server_.Error();
        return false;
    }
    display_ = server_.Name();
    return true;
}

bool DemoSession::StartDemo(const std::string& window, const std::vector<std::string>& extraArgs) {
    // The engine's logs in a folder of the session's own, not in the installation.
    logDir_ = (std::filesystem::temp_directory_path() / ("qx-demo-logs-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(logDir_);
    std::vector<std::string> argv = {std::string(QX_BIN_DIR) + "/qx-engine-demo", "--install", QX_INSTALL_DIR,
                                     "--logs", logDir_, "--clock", "100000", "--session"};
    if (!window.empty()) argv.insert(argv.end(), {"--window", window});
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    settles_ = true;
    return Launch(argv);
}

bool DemoSession::StartProgram(const std::vector<std::string>& argv) {
    signal(SIGPIPE, SIG_IGN);
    return StartDisplay() && Launch(argv) && MoveTo(4, 4).ok;
}

bool DemoSession::Launch(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        error_ = "no pipe";
        return false;
    }
    demoPid_ = startedPid_ = Spawn(argv, Environment(), in[0], out[1], 2);
    close(in[0]);
    close(out[1]);
    toDemo_ = in[1];
    fromDemo_ = out[0];
    std::string line;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readyBoundMs_);
    while (ReadLine(line, MsLeft(deadline))) {
        if (line.rfind("ready ", 0) != 0) continue;
        if (std::sscanf(line.c_str() + 6, "%d %d", &originX_, &originY_) != 2) break;
        return true;
    }
    error_ = "the program did not get ready on " + display_ + (error_.empty() ? "" : ": " + error_);
    KillProgram();
    return false;
}

bool DemoSession::ProgramEnded(int waitMs) {
    if (demoPid_ <= 0) return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        if (waitpid(demoPid_, &status, WNOHANG) == demoPid_) {
            demoPid_ = -1;
            error_ = "the demo ended" + (WIFEXITED(status) ? " with exit code " + std::to_string(WEXITSTATUS(status))
                                                           : std::string(" by a signal"));
            return true;
        }
        if (MsLeft(deadline) == 0) return false;
        poll(nullptr, 0, 2);
    }
}

void DemoSession::KillProgram() {
    if (demoPid_ > 0) {
        kill(demoPid_, SIGKILL);
        int status = 0;
        while (waitpid(demoPid_, &status, 0) < 0 && errno == EINTR) {
        }
        demoPid_ = -1;
    }
    if (toDemo_ >= 0) close(toDemo_);
    if (fromDemo_ >= 0) close(fromDemo_);
    toDemo_ = fromDemo_ = -1;
    pending_.clear();
}

bool DemoSession::Send(const std::string& line) {
    if (toDemo_ < 0) return false;
    const std::string out = line + "\n";
    return write(toDemo_, out.data(), out.size()) == static_cast<ssize_t>(out.size());
}

bool DemoSession::ReadLine(std::string& line, int boundMs) {
    if (fromDemo_ < 0) return false;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(boundMs >= 0 ? boundMs : kAnswerBoundMs);
    for (;;) {
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        // A short wait at a time: a program that ended is noticed at once, though a child of its
        // own (a browser engine's helper) may still hold its output open.
        pollfd p{fromDemo_, POLLIN, 0};
        const int ready = poll(&p, 1, std::min(MsLeft(deadline), 100));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && ProgramEnded(0)) return false;
        if (ready == 0 && MsLeft(deadline) > 0) continue;
        if (ready <= 0) {
            error_ = "no answer from the demo";
            return false;
        }
        char buffer[4096];
        const ssize_t n = read(fromDemo_, buffer, sizeof buffer);
        if (n <= 0) {
            // Its output closed: it is ending (told with its exit code when it ends soon).
            if (!ProgramEnded(1000)) error_ = "the demo ended";
            return false;
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

int DemoSession::Run(const std::vector<std::string>& argv, std::string* output, const std::string& input) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if ((!input.empty() && pipe(in) != 0) || (output && pipe(out) != 0)) return -1;
    const int pid = Spawn(argv, Environment(), in[0], out[1], 2);
    if (in[0] >= 0) close(in[0]);
    if (out[1] >= 0) close(out[1]);
    if (in[1] >= 0) {
        if (pid > 0 && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            error_ = "the input did not all reach " + argv[0];
        close(in[1]);
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kToolBoundMs);
    if (out[0] >= 0) {
        output->clear();
        for (;;) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, MsLeft(deadline)) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output->append(buffer, static_cast<size_t>(n));
        }
        close(out[0]);
    }
    return pid > 0 ? ReapChild(pid, deadline) : -1;
}

DemoState DemoSession::Sync() {
    DemoState state;
    std::string line;
    if (!Send("sync")) {
        error_ = "the demo takes no commands";
        return state;
    }
    while (ReadLine(line)) {
        if (line.rfind("handled ", 0) != 0) continue;
        size_t at = line.find('\t');
        state.frame = std::strtol(line.c_str() + 8, nullptr, 10);
        while (at != std::string::npos) {
            const size_t next = line.find('\t', at + 1);
            const std::string field = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (const auto eq = field.find('='); eq != std::string::npos)
                state.fields[field.substr(0, eq)] = Unescape(field.substr(eq + 1));
            at = next;
        }
        state.ok = true;
        break;
    }
    return state;
}

bool DemoSession::RunXdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (const std::string& a : args)
        if (a.rfind("mousemove", 0) == 0) pointerAt_ = false;  // MoveTo records where it went
    if (Run(argv) == 0) return true;
    error_ = "xdotool failed";
    return false;
}

DemoState DemoSession::Xdotool(const std::vector<std::string>& args) {
    return RunXdotool(args) ? Sync() : DemoState{};
}

bool DemoSession::Settle() {
    if (!Send("settle")) {
        error_ = "the demo takes no commands";
        return false;
    }
    std::string line;
    while (ReadLine(line))
        if (line == "settled") return true;
    error_ = "the demo did not settle";
    return false;
}

DemoState DemoSession::SyncUntil(DemoState state, const std::function<bool(const DemoState&)>& done, int frames) {
    for (int i = 0; i < frames && state.ok && !done(state); ++i) state = Sync();
    return state;
}

DemoState DemoSession::SyncUntilWithin(DemoState state, const std::function<bool(const DemoState&)>& done,
                                       std::chrono::milliseconds bound) {
    using std::chrono::milliseconds;
    const auto until = std::chrono::steady_clock::now() + bound;
    // Between two syncs the session waits as long as the last one took (2 to 100 ms): each sync
    // has the program take in the display and answer, and on a busy machine the watching would
    // otherwise take the processor time of the programs it waits for.
    milliseconds pause(2);
    while (state.ok && !done(state) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(pause);
        const auto asked = std::chrono::steady_clock::now();
        state = Sync();
        pause = std::clamp(std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - asked),
                           milliseconds(2), milliseconds(100));
    }
    return state;
}

DemoState DemoSession::MoveTo(int x, int y) {
    // xdotool's --sync waits for the pointer to move, which it never does when it is already
    // there: the wait would run into its bound.
    if (pointerAt_ && pointerX_ == x && pointerY_ == y) return Sync();
    if (!RunXdotool({"mousemove", "--sync", std::to_string(originX_ + x), std::to_string(originY_ + y)})) return {};
    // The demo takes the move in before the frame that shows it: GTK holds a lone motion back
    // until a frame of the window, and a press or release sent after the frame could otherwise
    // reach the demo with the move, in one frame.
    if (settles_ && !Settle()) return {};
    DemoState state = Sync();
    pointerAt_ = state.ok;
    pointerX_ = x;
    pointerY_ = y;
    return state;
}

DemoState DemoSession::Press() { return Xdotool({"mousedown", "1"}); }

DemoState DemoSession::Release() { return Xdotool({"mouseup", "1"}); }

DemoState DemoSession::Click(int x, int y) {
    MoveTo(x, y);
    Press();
    return Release();
}

DemoState DemoSession::Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--clearmodifiers"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Xdotool(args);
}

bool DemoSession::BindKeysyms(const std::string& utf8) {
    std::vector<KeySym> wanted;
    for (uint32_t cp : CodePoints(utf8))
        if (cp >= 0x80) wanted.push_back(cp < 0x100 ? cp : 0x1000000 | cp);
    if (wanted.empty()) return true;
    ::Display* display = XOpenDisplay(display_.c_str());
    if (!display) return false;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    auto at = [&](int code, int k) { return map[(code - minCode) * perCode + k]; };
    bool bound = true;
    for (KeySym sym : wanted) {
        int spare = 0;
        bool present = false;
        for (int code = minCode; code <= maxCode && !present; ++code) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k) {
                present = present || at(code, k) == sym;
                empty = empty && at(code, k) == NoSymbol;
            }
            if (empty && spare == 0) spare = code;
        }
        if (present) continue;
        if (spare == 0) {
            bound = false;
            break;
        }
        XChangeKeyboardMapping(display, spare, 1, &sym, 1);
        map[(spare - minCode) * perCode] = sym;
    }
    XSync(display, False);
    XFree(map);
    XCloseDisplay(display);
    return bound;
}

DemoState DemoSession::Type(const std::string& utf8) {
    if (!BindKeysyms(utf8)) {
        error_ = "no free key code for the text's characters";
        return {};
    }
    return Xdotool({"type", "--delay", "20", utf8});
}

std::string DemoSession::Clipboard() {
    std::string text;
    if (Run({"xclip", "-selection", "clipboard", "-o"}, &text) != 0) return {};
    return text;
}

bool DemoSession::SetClipboard(const std::string& utf8) {
    // xclip stays in the background to serve the text until another program takes the clipboard
    // (or the display server ends). Its background part may claim the clipboard only after the
    // foreground part has ended: the text is read back until it is there.
    if (Run({"xclip", "-selection", "clipboard", "-i"}, nullptr, utf8) != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt)
        if (Clipboard() == utf8) return true;
    error_ = "xclip did not take the clipboard";
    return false;
}

bool DemoSession::SaveFrame(const std::string& path) {
    // An earlier picture under the name is never taken for this one.
    std::remove(path.c_str());
    std::string line;
    if (!Send("shot " + path)) return false;
    while (ReadLine(line)) {
        if (line.rfind("shot ", 0) != 0) continue;
        if (line != "shot saved") return false;
        // The program renames the whole picture to its name before it answers.
        if (access(path.c_str(), R_OK) == 0) return true;
        error_ = "the program answered \"shot saved\" but wrote no " + path;
        return false;
    }
    return false;
}

int DemoSession::Stop() {
    int exitCode = -1;
    if (demoPid_ > 0) {
        std::string line;
        if (Send("quit"))
            while (ReadLine(line) && line != "bye") {
            }
        if (toDemo_ >= 0) close(toDemo_);
        toDemo_ = -1;
        exitCode = ReapChild(demoPid_, SteadyClock::now() + std::chrono::milliseconds(kToolBoundMs));
        demoPid_ = -1;
    }
    if (toDemo_ >= 0) close(toDemo_);
    if (fromDemo_ >= 0) close(fromDemo_);
    toDemo_ = fromDemo_ = -1;
    server_.Stop();
    return exitCode;
}

}  // namespace qxtest
