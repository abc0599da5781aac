#include "platform/net/Connectivity.h"

#include <fstream>
#include <sstream>
#include <string>

namespace platform::net {
namespace {

std::optional<bool>& Override() {
    static std::optional<bool> answer;
    return answer;
}

}  // namespace

bool IsInternetConnected() {
    if (Override()) return *Override();
    // /proc/net/route: "Iface Destination Gateway Flags ..." in hexadecimal; a destination of
    // 00000000 with the flag RTF_UP (1) is a default route.
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        if (destination == "00000000" && (std::stoul(flags, nullptr, 16) & 1u) != 0) return true;
    }
    return false;
}

void SetInternetConnectedForTest(std::optional<bool> answer) { Override() = answer; }

}  // namespace platform::net
