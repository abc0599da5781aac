/*
 * Hands an address to an opener program. The command is chosen anew on each call, and the mutex
 * guards the one set by the setter, which may run on another thread.
 */
#include "platform/system/WebPage.h"

#include <cstdlib>
#include <mutex>

#include "platform/system/Process.h"

namespace platform::sys {

namespace {

std::mutex g_openerMutex;
std::vector<std::string> g_opener;

}  // namespace

void SetWebPageOpener(std::vector<std::string> command) {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = std::move(command);
}

std::vector<std::string> WebPageOpener() {
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        if (!g_opener.empty()) return g_opener;
    }
    const char* env = std::getenv("QX_WEB_OPENER");
    if (env && *env) return {env};
    return {"xdg-open"};
}

bool OpenWebPage(std::string_view url) {
    if (url.empty()) return false;
    // WebPageOpener gives at least one element, so front() and begin() + 1 are valid.
    std::vector<std::string> command = WebPageOpener();
    std::vector<std::string> args(command.begin() + 1, command.end());
    args.emplace_back(url);
    return StartProcess(command.front(), args) > 0;
}

}  // namespace platform::sys
