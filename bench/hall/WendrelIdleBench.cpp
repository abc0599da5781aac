// The installed platform client at rest, as a user leaves it: `wendrel` in a fixture installation
// on a display server of its own (Xvfb), the hall server played by qx-hallpeer. First the login
// window with nothing typed, then, logged in through real X input (xdotool), the hall with
// nothing to do (its prize pool shown, as `make run` has it), the hall minimised through its
// title bar's button (as the hall minimises itself when a game it started runs), then the login
// window again a minute after the hall's exit question was answered with "重新登录" (the server
// ends the connection on the exit request, as qx-hallpeer does). For each: the CPU seconds the
// process takes per wall second, over three seconds (ten for the minimised hall; goals: the
// login window under 1 % of a core, both times, the hall under 3 %, the minimised hall under
// 1 %), beside the same with every frame drawn as before (QX_FRAME_REST=0). Then two logins that
// go wrong, each in a client of its own: the tip box "用户名或者密码错误" a wrong password brings
// up over the login window (goal under 1 %), and the login window of a login that hangs, the
// hall server (a second qx-hallpeer) ending the connection as the login request arrives and never
// answering (goal under 3 %), once closing it in order and once resetting it (a third one; goal
// under 3 % too).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Process.h"
#include "tools/hallpeer/HallState.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// User and system time of a process in seconds; below 0 when it has ended.
double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return -1;
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stod(f);
        if (i == 15) stime = std::stod(f);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds per wall second of `pid` over `seconds`.
double CpuPerSecond(int pid, double seconds) {
    const double cpu0 = ProcessCpuSeconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu1 = ProcessCpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return cpu0 < 0 || cpu1 < 0 ? -1 : (cpu1 - cpu0) / wall;
}

// Runs a tool to its end, at most `boundMs`.
bool Run(const std::string& program, const std::vector<std::string>& args, uint32_t boundMs = 10000) {
    const int pid = platform::sys::StartProcess(program, args);
    if (pid <= 0) return false;
    if (platform::sys::WaitForProcessEnd(pid, boundMs) == platform::sys::WaitResult::Ended) return true;
    platform::sys::TerminateProcess(pid);
    return false;
}

// What a tool writes to its standard output (run through the shell), at most `boundMs`.
std::string Output(const fs::path& dir, const std::string& command, uint32_t boundMs = 10000) {
    const fs::path file = dir / "output.txt";
    if (!Run("sh", {"-c", command + " > '" + file.string() + "'"}, boundMs)) return {};
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Done>
bool WaitFor(Done done, int boundMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The client started in `install`, ended (and waited for) when this goes.
struct ClientProcess {
    int pid = 0;
    ~ClientProcess() {
        if (pid <= 0) return;
        platform::sys::TerminateProcess(pid);
        platform::sys::WaitForProcessEnd(pid, 5000);
    }
};

// Starts the client in `install` and waits for its login window. Null, or what failed.
const char* StartAtLoginWindow(const fs::path& install, ClientProcess& client) {
    client.pid = platform::sys::StartProcess((install / "wendrel-rest").string(), {"1.0.0.1"}, install.string());
    if (client.pid <= 0) return "wendrel did not start";
    if (!Run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^ Wendrel$"}, 30000)) return "no login window";
    return nullptr;
}

// The requests (big, small) in a qx-hallpeer log.
int Requests(const fs::path& log, const std::string& pair) {
    std::ifstream in(log);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.rfind(pair + " ", 0) == 0;
    return n;
}

// xdotool's arguments for a click at (x, y) in the client's shown window.
std::vector<std::string> ClickAt(int x, int y) {
    return {"search", "--onlyvisible", "--name", "^ Wendrel$", "mousemove", "--window", "%1",
            std::to_string(x), std::to_string(y), "click", "1"};
}

// Logs in from the login window as a user does: the account box, player1, the password box,
// `password`, Enter.
void TypeLogin(const std::string& password) {
    Run("xdotool", ClickAt(170, 187));
    Run("xdotool", {"type", "player1"});
    Run("xdotool", ClickAt(170, 225));
    Run("xdotool", {"type", password});
    Run("xdotool", {"key", "Return"});
}

struct Figures {
    double login = 0, hall = 0, hidden = 0, relogin = 0;  // CPU seconds per wall second
    double tip = 0, hung = 0, reset = 0;
};

struct Rest;
const char* MeasureClient(Rest& rest, const fs::path& install, Figures& out);

struct Rest {
    fs::path dir;
    std::vector<int> pids;  // ended in reverse order
    ~Rest() {
        for (auto it = pids.rbegin(); it != pids.rend(); ++it) platform::sys::TerminateProcess(*it);
        fs::remove_all(dir);
    }
};

// Starts the client in `install`, measures its idle login window, logs in as a user does (the
// account box, the password box, Enter), waits for the hall to come to rest (built, the prize
// pool shown) and measures it; minimises it and measures it again (no window manager runs: the
// window stays where it is, the program's own state is minimised); leaves the hall through its
// exit question (Esc, "重新登录"),
// waits for the login window to stand again and measures it a minute later; then ends the
// client. Null, or what failed.
const char* MeasureClient(Rest& rest, const fs::path& install, Figures& out) {
    ClientProcess client;
    if (const char* failed = StartAtLoginWindow(install, client)) return failed;
    const std::string xdotool = "xdotool";
    // The windows shown under the program's caption: the login window alone now, the hall later.
    const std::string shown = "xdotool search --onlyvisible --name '^ Wendrel$'";
    const std::string loginWindow = Output(rest.dir, shown);
    if (loginWindow.empty()) return "the login window not found";
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the notice page loaded and drawn
    out.login = CpuPerSecond(client.pid, 3.0);

    const fs::path peerLog = rest.dir / "peer.log";
    auto logins = [&] { return Requests(peerLog, "10 1"); };
    const int before = logins();
    const int exits = Requests(peerLog, "10 2");
    TypeLogin("123456");
    if (!WaitFor([&] { return logins() > before; }, 30000)) return "no login reached the hall server";
    std::this_thread::sleep_for(std::chrono::seconds(5));  // the hall built, its prize pool shown
    out.hall = CpuPerSecond(client.pid, 3.0);
    Run(xdotool, ClickAt(891, 12));  // the title bar's minimise button
    std::this_thread::sleep_for(std::chrono::seconds(3));
    out.hidden = CpuPerSecond(client.pid, 10.0);

    // Esc asks whether to leave the hall; its third button, "重新登录", sends the exit request
    // and brings the login window back two seconds later.
    Run(xdotool, {"key", "--clearmodifiers", "Escape"});
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the question drawn
    Run(xdotool, ClickAt(622, 411));
    if (!WaitFor([&] { return Requests(peerLog, "10 2") > exits; }, 30000)) return "no exit request reached the hall server";
    if (!WaitFor([&] { return Output(rest.dir, shown) == loginWindow; }, 30000)) return "the login window did not come back";
    std::this_thread::sleep_for(std::chrono::seconds(60));
    out.relogin = CpuPerSecond(client.pid, 3.0);
    return nullptr;
}

// The setting.ini of the installation, naming the hall server on `port`.
void WriteSetting(const fs::path& dir, const fs::path& install, int port) {
    std::ofstream(install / "setting.ini") << "[server]\r\nnum=1\r\nip1=127.0.0.1\r\nport=" << port
                                           << "\r\n[notice]\r\nurl=file://" << (dir / "notice.html").string() << "\r\n";
}

// A client of its own in `install`, with no login remembered, logs in as `password` to the hall
// server the installation names (whose requests go to `peerLog`); once the login request has
// reached it and `settleS` seconds have passed, the client's CPU seconds per wall second over
// three seconds go to `figure`. Null, or what failed.
const char* MeasureLogin(const fs::path& install, const fs::path& peerLog, const std::string& password,
                         int settleS, double& figure) {
    fs::remove_all(install / "user");
    ClientProcess client;
    if (const char* failed = StartAtLoginWindow(install, client)) return failed;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int before = Requests(peerLog, "10 1") + Requests(peerLog, "10 21");
    TypeLogin(password);
    if (!WaitFor([&] { return Requests(peerLog, "10 1") + Requests(peerLog, "10 21") > before; }, 30000))
        return "no login reached the hall server";
    std::this_thread::sleep_for(std::chrono::seconds(settleS));
    figure = CpuPerSecond(client.pid, 3.0);
    return nullptr;
}

void BM_WendrelAtRestCpuPerSecond(benchmark::State& state) {
    Rest rest;
    rest.dir = fs::temp_directory_path() / ("qx_bench_rest_" + std::to_string(getpid()));
    fs::remove_all(rest.dir);
    const fs::path install = rest.dir / "install";
    fs::create_directories(install);

    // A display server of its own.
    const std::string display = ":" + std::to_string(600 + getpid() % 300);
    const int xvfb = platform::sys::StartProcess("Xvfb", {display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (xvfb <= 0) return state.SkipWithError("Xvfb did not start");
    rest.pids.push_back(xvfb);
    if (!WaitFor([&] { return fs::exists("/tmp/.X11-unix/X" + display.substr(1)); }, 10000))
        return state.SkipWithError("no display");
    setenv("DISPLAY", display.c_str(), 1);

    // The hall server with the demo account.
    const int port = 20000 + getpid() % 20000;
    {
        std::ofstream(rest.dir / "hall.state")
            << HallState::AccountLine({"player1", "Player", 1234567, 50000, 1, false, "s1", ""}, "123456") << "\n";
    }
    const int peer = platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-hallpeer",
                                                 {"--port", std::to_string(port), "--state", (rest.dir / "hall.state").string(),
                                                  "--log", (rest.dir / "peer.log").string(), "--pool", "1888888"});
    if (peer <= 0) return state.SkipWithError("qx-hallpeer did not start");
    rest.pids.push_back(peer);

    // The installation: the program copied (its folder is the installation), the rest linked.
    // Under a name of its own, so that a wendrel of another session on this machine does not
    // count as a copy already running.
    const fs::path sample = QX_INSTALL_DIR;
    fs::copy_file(sample / "wendrel", install / "wendrel-rest");
    for (const auto& entry : fs::directory_iterator(sample)) {
        const std::string part = entry.path().filename().string();
        if (entry.path().extension() == ".so" || part == "data" || part == "ini" || part == "fonts" || part == "UI")
            fs::create_symlink(entry.path(), install / part);
    }
    std::ofstream(install / "launch") << "";
    std::ofstream(install / "ver.ini") << "[ver]\r\nver=1.0.0.1\r\n";
    std::ofstream(rest.dir / "notice.html") << "<html><body><p>Notice</p></body></html>\n";
    WriteSetting(rest.dir, install, port);
    setenv("XDG_DOCUMENTS_DIR", (rest.dir / "docs").c_str(), 1);
    // Hall servers that end the connection as a login request arrives and answer nothing: one
    // closes it (the client reads its end), one resets it (the client's read fails).
    auto startEnding = [&](int at, const std::string& name, const char* how) {
        std::ofstream(rest.dir / (name + ".script")) << "on 10 1: " << how << "\non 10 21: " << how << "\n";
        const int pid = platform::sys::StartProcess(
            std::string(QX_BIN_DIR) + "/qx-hallpeer",
            {"--port", std::to_string(at), "--script", (rest.dir / (name + ".script")).string(), "--log",
             (rest.dir / (name + ".log")).string()});
        if (pid > 0) rest.pids.push_back(pid);
        return pid > 0;
    };
    const int hangPort = port + 1, resetPort = port + 2;
    if (!startEnding(hangPort, "hang", "close")) return state.SkipWithError("the second qx-hallpeer did not start");
    if (!startEnding(resetPort, "reset", "reset")) return state.SkipWithError("the third qx-hallpeer did not start");
    // The logins that go wrong: a wrong password (its tip box), then a login that hangs, its
    // connection closed, then one whose connection is reset.
    auto trouble = [&](Figures& out) -> const char* {
        WriteSetting(rest.dir, install, port);
        const char* failed = MeasureLogin(install, rest.dir / "peer.log", "654321", 2, out.tip);
        WriteSetting(rest.dir, install, hangPort);
        if (!failed) failed = MeasureLogin(install, rest.dir / "hang.log", "123456", 5, out.hung);
        WriteSetting(rest.dir, install, resetPort);
        if (!failed) failed = MeasureLogin(install, rest.dir / "reset.log", "123456", 5, out.reset);
        WriteSetting(rest.dir, install, port);
        return failed;
    };
    // Today's frame loop (every frame drawn, QX_FRAME_REST=0) and the resting one, one after
    // the other against the same peer and display.
    Figures old, now;
    for (auto _ : state) {
        setenv("QX_FRAME_REST", "0", 1);
        const char* failed = MeasureClient(rest, install, old);
        if (!failed) failed = trouble(old);
        unsetenv("QX_FRAME_REST");
        if (!failed) failed = MeasureClient(rest, install, now);
        if (!failed) failed = trouble(now);
        if (failed) return state.SkipWithError(failed);
    }
    state.counters["login_window_cpu_s_per_s"] = now.login;
    state.counters["hall_cpu_s_per_s"] = now.hall;
    state.counters["hall_minimised_cpu_s_per_s"] = now.hidden;
    state.counters["login_window_after_hall_cpu_s_per_s"] = now.relogin;
    state.counters["tip_box_cpu_s_per_s"] = now.tip;
    state.counters["login_hung_cpu_s_per_s"] = now.hung;
    state.counters["login_reset_cpu_s_per_s"] = now.reset;
    state.counters["login_window_every_frame"] = old.login;
    state.counters["hall_every_frame"] = old.hall;
    state.counters["hall_minimised_every_frame"] = old.hidden;
    state.counters["login_window_after_hall_every_frame"] = old.relogin;
    state.counters["tip_box_every_frame"] = old.tip;
    state.counters["login_hung_every_frame"] = old.hung;
    state.counters["login_reset_every_frame"] = old.reset;
    std::printf("wendrel at rest: login window %.1f %% of a core (goal < 1 %%: %s; every frame drawn %.1f %%), "
                "hall %.1f %% (goal < 3 %%: %s; every frame drawn %.1f %%), "
                "hall minimised %.1f %% (goal < 1 %%: %s; every frame drawn %.1f %%), "
                "login window a minute after the hall %.1f %% (goal < 1 %%: %s; every frame drawn %.1f %%)\n",
                100.0 * now.login, now.login < 0.01 ? "met" : "missed", 100.0 * old.login, 100.0 * now.hall,
                now.hall < 0.03 ? "met" : "missed", 100.0 * old.hall, 100.0 * now.hidden,
                now.hidden < 0.01 ? "met" : "missed", 100.0 * old.hidden, 100.0 * now.relogin,
                now.relogin < 0.01 ? "met" : "missed", 100.0 * old.relogin);
    std::printf("wendrel at rest: tip box after a wrong password %.1f %% of a core (goal < 1 %%: %s; every frame "
                "drawn %.1f %%), login window while a login hangs %.1f %% (goal < 3 %%: %s; every frame drawn "
                "%.1f %%), login whose connection is reset %.1f %% (goal < 3 %%: %s; every frame drawn %.1f %%)\n",
                100.0 * now.tip, now.tip < 0.01 ? "met" : "missed", 100.0 * old.tip, 100.0 * now.hung,
                now.hung < 0.03 ? "met" : "missed", 100.0 * old.hung, 100.0 * now.reset,
                now.reset < 0.03 ? "met" : "missed", 100.0 * old.reset);
}
BENCHMARK(BM_WendrelAtRestCpuPerSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
