/*
 * Sends one PUT request and waits for the status line of the answer. ParseAddress splits the
 * address first, so a bad one fails before a connection is tried. Connecting and waiting then poll
 * the same socket against a single shared time budget.
 */
#include "tools/reporter/HttpPut.h"

#include <cstdlib>

#include "platform/net/TcpSocket.h"
#include "platform/system/Clock.h"

namespace reporter {

namespace {

struct Address {
    std::string host;
    uint32_t port = 80;
    std::string path;
};

bool ParseAddress(const std::string& url, Address& a) {
    static const std::string kScheme = "http://";
    if (url.rfind(kScheme, 0) != 0) return false;
    const std::string rest = url.substr(kScheme.size());
    const size_t slash = rest.find('/');
    const std::string hostPort = rest.substr(0, slash);
    a.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = hostPort.find(':');
    a.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
        char* end = nullptr;
        const unsigned long port = std::strtoul(hostPort.c_str() + colon + 1, &end, 10);
        // Text after the digits is refused, and so is an empty port, for which strtoul gives 0:
        // "h:80x" and "h:" both fail.
        if (*end != '\0' || port == 0 || port > 65535) return false;
        a.port = static_cast<uint32_t>(port);
    }
    return !a.host.empty();
}

}  // namespace

int HttpPut(const std::string& url, const std::string& body, uint32_t timeoutMs) {
    Address a;
    if (!ParseAddress(url, a)) return -1;
    platform::net::TcpSocket socket;
    socket.Connect(a.host, a.port);
    const uint32_t start = platform::sys::timeGetTime();
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps round
    // to 0.
    auto timeLeft = [&] { return platform::sys::timeGetTime() - start < timeoutMs; };
    while (socket.State() != platform::net::sckConnected && socket.State() != platform::net::sckError && timeLeft())
        socket.Poll(20);
    if (socket.State() != platform::net::sckConnected) return -1;
    socket.SendData("PUT " + a.path + " HTTP/1.1\r\nHost: " + a.host + ":" + std::to_string(a.port) +
                    "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
    std::string answer;
    while (answer.find("\r\n") == std::string::npos && timeLeft()) {
        socket.Poll(20);
        answer += socket.GetData();
        // Once the connection has ended, the loop goes on while received bytes are waiting, so a
        // status line that arrived just before the close is still read.
        if (socket.State() != platform::net::sckConnected && socket.BytesReceived() == 0) break;
    }
    socket.Close();
    // "HTTP/1.1 201 Created"
    const size_t sp = answer.find(' ');
    if (answer.rfind("HTTP/", 0) != 0 || sp == std::string::npos || answer.find("\r\n") == std::string::npos) return -1;
    return std::atoi(answer.c_str() + sp + 1);
}

}  // namespace reporter
