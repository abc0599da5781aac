// Opening a web page in the user's browser: the opener program (xdg-open) is started with the
// address as its one argument, never through a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

// Starts the opener for `url` and returns at once; true when the opener could be started.
// An empty address opens nothing and gives false.
bool OpenWebPage(std::string_view url);

// The opener command, before the address: the one set here when not empty, else the program
// named by the environment variable QX_WEB_OPENER when set, else "xdg-open". Tests set it to
// a program of their own so that no browser opens.
void SetWebPageOpener(std::vector<std::string> command);
std::vector<std::string> WebPageOpener();

}  // namespace platform::sys
