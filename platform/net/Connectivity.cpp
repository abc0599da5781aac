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

bool IsLoopbackHost(std::string_view host) {
    if (host == "::1") return true;
    if (host.size() == 9) {
        bool same = true;
        for (size_t i = 0; i < 9 && same; ++i) {
            const char c = host[i] >= 'A' && host[i] <= 'Z' ? char(host[i] - 'A' + 'a') : host[i];
            same = c == "localhost"[i];
        }
        if (same) return true;
    }
    // Four numbers of 0 to 255 parted by dots, the first 127.
    int parts = 0;
    size_t i = 0;
    unsigned first = 0;
    while (parts < 4) {
        const size_t from = i;
        unsigned value = 0;
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - from < 3) value = value * 10 + unsigned(host[i++] - '0');
        if (i == from || value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        if (parts < 4) {
            if (i >= host.size() || host[i] != '.') return false;
            ++i;
        }
    }
    return i == host.size() && first == 127;
}

}  // namespace platform::net
