// qx-fakelauncher: the launcher's side of the launcher messages, for the platform client's
// tests. Installed as `launch` in a test installation, it is started with "<window>-<game>-<id>"
// like the launcher, makes a window of its own and plays the script fakelauncher.txt that lies
// beside it, one step a line:
//
//   hwnd              post LM_LAUNCHER_HWND with its own window
//   post MSG VALUE    post message MSG (hexadecimal) with wParam the game id and lParam VALUE
//                     ("self": its own window)
//   wait MSG          wait until message MSG (hexadecimal) has arrived as often as it was
//                     waited for
//   end               stop (also the end of the script)
//
// It writes its argument to fakelauncher.args and every message that reaches its window, one
// line "MSG wParam lParam" (hexadecimal message), to fakelauncher.log, both beside it. A wait
// longer than the time limit (10 s, or --limit MS) ends it with exit code 3.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/system/Folders.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace win = platform::window;

namespace {

std::FILE* g_log = nullptr;
std::map<win::UINT, int> g_seen, g_waited;

win::LRESULT Proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg >= 0x500 && msg <= 0x600) {
        std::fprintf(g_log, "%x %lld %lld\n", msg, static_cast<long long>(wParam), static_cast<long long>(lParam));
        std::fflush(g_log);
        ++g_seen[msg];
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string Beside(const std::string& self, const char* name) {
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t limit = 10000;
    int i = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--limit") == 0) {
        limit = static_cast<uint32_t>(std::stoul(argv[2]));
        i = 3;
    }
    if (argc - i != 1) {
        std::fprintf(stderr, "usage: launch [--limit MS] <window>-<game>-<id>\n");
        return 2;
    }
    const std::string self = platform::sys::ProgramFile();
    const std::string line = argv[i];
    std::ofstream(Beside(self, "fakelauncher.args")) << line << "\n";
    // "<window>-<game>-<id>": the window first, the id last.
    const size_t first = line.find('-'), last = line.rfind('-');
    if (first == std::string::npos || last == first) return 2;
    const win::HWND owner = static_cast<win::HWND>(std::stoll(line.substr(0, first)));
    const long long gameId = std::stoll(line.substr(last + 1));

    g_log = std::fopen(Beside(self, "fakelauncher.log").c_str(), "w");
    if (!g_log) return 1;
    win::CreateParams p;
    p.title = u"qx-fakelauncher";
    p.proc = Proc;
    const win::HWND own = win::CreateWindow(p);
    if (!own) return 1;

    std::ifstream script(Beside(self, "fakelauncher.txt"));
    std::string step;
    int code = 0;
    while (std::getline(script, step)) {
        std::istringstream in(step);
        std::string verb, msgText, valueText;
        in >> verb >> msgText >> valueText;
        if (verb.empty() || verb[0] == '#') continue;
        if (verb == "end") break;
        if (verb == "hwnd") {
            win::PostMessage(owner, 0x500, static_cast<win::WPARAM>(gameId), own);
        } else if (verb == "post") {
            const win::UINT msg = static_cast<win::UINT>(std::stoul(msgText, nullptr, 16));
            const win::LPARAM value = valueText == "self" ? own : static_cast<win::LPARAM>(std::stoll(valueText));
            win::PostMessage(owner, msg, static_cast<win::WPARAM>(gameId), value);
        } else if (verb == "wait") {
            const win::UINT msg = static_cast<win::UINT>(std::stoul(msgText, nullptr, 16));
            const int want = ++g_waited[msg];  // the n-th wait for MSG: its n-th arrival
            const uint32_t start = platform::sys::timeGetTime();
            while (g_seen[msg] < want && platform::sys::timeGetTime() - start < limit) {
                win::WaitMessage(20);
                win::PumpMessages();
            }
            if (g_seen[msg] < want) {
                code = 3;
                break;
            }
        }
    }
    win::PumpMessages();
    win::DestroyWindow(own);
    std::fclose(g_log);
    return code;
}
