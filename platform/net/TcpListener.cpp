/*
 * Opens a listening socket on a loopback address and hands out accepted connections as connected
 * TcpSocket objects. Listen drops an earlier socket first; when it fails, the listener is left
 * closed with the reason in lastError_.
 */
#include "platform/net/TcpListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

TcpListener::~TcpListener() { Close(); }

void TcpListener::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

bool TcpListener::Listen(uint16_t port) { return Listen(port, "127.0.0.1"); }

bool TcpListener::Listen(uint16_t port, const std::string& address) {
    Close();
    in_addr addr{};
    if (inet_pton(AF_INET, address.c_str(), &addr) != 1 || (ntohl(addr.s_addr) >> 24) != 127) {
        lastError_ = sckInvalidArg;
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        lastError_ = ErrorFromErrno(errno);
        return false;
    }
    int one = 1;
    // Lets a port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, 16) != 0) {
        // Read before Close(), which may change errno.
        lastError_ = ErrorFromErrno(errno);
        Close();
        return false;
    }
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    lastError_ = 0;
    return true;
}

std::unique_ptr<TcpSocket> TcpListener::Accept(int waitMs) {
    if (fd_ < 0)
        return nullptr;
    pollfd p{};
    p.fd = fd_;
    p.events = POLLIN;
    // The listening descriptor blocks, so accept4 is called only after poll reports a connection.
    if (::poll(&p, 1, waitMs < 0 ? 0 : waitMs) <= 0)
        return nullptr;
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return nullptr;
    return std::unique_ptr<TcpSocket>(TcpSocket::FromAccepted(c));
}

}  // namespace platform::net
