#include "platform/net/Connectivity.h"

#include <arpa/inet.h>
#include <netinet/in.h>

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

bool IsLoopbackHost(std::string_view host) {
    if (host == "::1") return true;
    std::string lower(host);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower == "localhost") return true;
    // Only the dotted form of four numbers (inet_pton takes no other).
    in_addr address{};
    return inet_pton(AF_INET, lower.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace platform::net
