/*
 * Exchanges datagrams with other sockets on this computer's loopback address. Bind replaces any
 * earlier socket, SendTo binds to a free port by itself when none is open, and Receive takes at
 * most one datagram per call.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

SocketError UdpSocket::Bind(uint16_t port) {
    Close();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return ErrorFromErrno(errno);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // Saved before close(), which may change errno.
        SocketError e = ErrorFromErrno(errno);
        ::close(fd);
        return e;
    }
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    // Stored only after the bind has succeeded, so a failed Bind leaves the object closed.
    fd_ = fd;
    port_ = ntohs(sa.sin_port);
    return sckNoError;
}

bool UdpSocket::SendTo(uint16_t port, std::string_view bytes) {
    if (fd_ < 0 && Bind(0) != sckNoError)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // An empty datagram counts as sent, since 0 equals its size.
    return n == static_cast<ssize_t>(bytes.size());
}

bool UdpSocket::Receive(std::string& datagram, uint16_t* fromPort, int waitMs, uint32_t* fromAddress) {
    // Reset on each call, so that after a false result sckNoError means that nothing arrived and
    // another value that receiving failed.
    receiveError_ = sckNoError;
    if (fd_ < 0)
        return false;
    pollfd p{};
    p.fd = fd_;
    p.events = POLLIN;
    if (::poll(&p, 1, waitMs < 0 ? 0 : waitMs) <= 0)
        return false;
    // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut.
    char buf[65536];
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    int err = n < 0 ? errno : 0;
    // A set failNext_ turns a successful read into that errno, once; the datagram just read is
    // lost.
    if (failNext_ != 0 && n >= 0) {
        err = failNext_;
        n = -1;
    }
    failNext_ = 0;
    if (n < 0) {
        if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR)
            receiveError_ = ErrorFromErrno(err);
        return false;
    }
    datagram.assign(buf, static_cast<size_t>(n));
    if (fromPort)
        *fromPort = ntohs(sa.sin_port);
    if (fromAddress)
        *fromAddress = ntohl(sa.sin_addr.s_addr);
    return true;
}

}  // namespace platform::net
