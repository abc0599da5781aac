// qx-fakeowner: the platform client's side of the launcher messages, for tests. It makes a
// window, starts the launcher for one game with "<window>-<game>-<id>", records every message
// that reaches its window (one line "message wParam lParam", hexadecimal message), answers
// offers as told and echoes or withholds heartbeats. It ends when the launcher has ended and its
// last messages are in, or after the time limit.
//
//   qx-fakeowner --log FILE [--answer 1|2|3|never] [--heartbeat echo|withhold] [--limit MS]
//                LAUNCHER GAME ID
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/Clock.h"
#include "platform/system/Process.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace win = platform::window;

namespace {

constexpr win::UINT kOffer = 0x506, kAnswer = 0x507, kHeartbeat = 0x509, kLauncherHwnd = 0x500;

std::FILE* g_log = nullptr;
std::string g_answer = "1";
bool g_echo = true;
win::HWND g_self = 0;
win::HWND g_launcher = 0;

win::LRESULT Proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg >= 0x500 && msg <= 0x600) {
        std::fprintf(g_log, "%x %lld %lld\n", msg, static_cast<long long>(wParam), static_cast<long long>(lParam));
        std::fflush(g_log);
    }
    if (msg == kLauncherHwnd) g_launcher = lParam;
    if (msg == kOffer && g_answer != "never" && g_launcher)
        win::PostMessage(g_launcher, kAnswer, wParam, std::stoi(g_answer));
    if (msg == kHeartbeat && lParam != g_self && g_echo) win::PostMessage(lParam, kHeartbeat, wParam, lParam);
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    std::string logPath;
    uint32_t limit = 60000;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (i + 1 >= argc) return 2;
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--log") logPath = value;
        else if (key == "--answer") g_answer = value;
        else if (key == "--heartbeat") g_echo = value == "echo";
        else if (key == "--limit") limit = static_cast<uint32_t>(std::stoul(value));
        else return 2;
    }
    if (argc - i != 3 || logPath.empty()) {
        std::fprintf(stderr, "usage: qx-fakeowner --log FILE [--answer A] [--heartbeat H] [--limit MS] LAUNCHER GAME ID\n");
        return 2;
    }
    g_log = std::fopen(logPath.c_str(), "w");
    if (!g_log) return 1;
    win::CreateParams p;
    p.title = u"qx-fakeowner";
    p.proc = Proc;
    g_self = win::CreateWindow(p);
    if (!g_self) return 1;
    const std::string line = std::to_string(static_cast<long long>(g_self)) + "-" + argv[i + 1] + "-" + argv[i + 2];
    const int pid = platform::sys::StartProcess(argv[i], {line});
    if (pid < 0) return 1;
    const uint32_t start = platform::sys::timeGetTime();
    bool ended = false;
    while (platform::sys::timeGetTime() - start < limit) {
        win::WaitMessage(20);
        win::PumpMessages();
        if (ended) break;  // one more pass after the launcher ended takes in its last messages
        ended = platform::sys::WaitForProcessEnd(pid, 0) == platform::sys::WaitResult::Ended;
    }
    if (!ended) platform::sys::TerminateProcess(pid);
    std::fclose(g_log);
    return ended ? 0 : 3;
}
