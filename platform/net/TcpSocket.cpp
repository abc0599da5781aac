/*
 * Runs a TCP connection as a state machine that moves on when its owner calls Poll(). Connect
 * starts a non-blocking connect, and a later Poll learns the outcome and raises the event. Arrived
 * bytes gather in in_ until the caller takes them; bytes to send wait in out_ until the system
 * accepts them. Failures go through Fail, which closes the descriptor and marks an error event as
 * due. Handlers run inside Poll and may close or reconnect the socket, so Poll looks at the state
 * again after calling them.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {
namespace {

bool ResolveIpv4(const std::string& host, in_addr* out) {
    // A dotted address is taken as it is, without a name lookup.
    if (inet_pton(AF_INET, host.c_str(), out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return false;
    *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

void SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // Turns off Nagle's algorithm, so that small writes are not held back to be joined with later
    // ones.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::string Describe(int number) {
    switch (number) {
    case sckConnectionRefused: return "Connection is forcefully rejected";
    case sckConnectionReset: return "Connection is reset by remote side";
    case sckTimedout: return "Connection timed out";
    case sckHostNotFound: return "Authoritative answer: Host not found";
    case sckAddressInUse: return "Address in use";
    default: return "Socket error";
    }
}

}  // namespace

TcpSocket::TcpSocket() = default;

TcpSocket::~TcpSocket() {
    if (fd_ >= 0)
        ::close(fd_);
}

TcpSocket* TcpSocket::FromAccepted(int fd) {
    // The caller owns the object, and the object from now on owns the descriptor.
    auto* s = new TcpSocket();
    SetNonBlocking(fd);
    s->fd_ = fd;
    s->state_ = sckConnected;
    return s;
}

void TcpSocket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = sckClosed;
    errorPending_ = false;
    in_.clear();
    out_.clear();
}

void TcpSocket::Abort() {
    if (fd_ >= 0) {
        // Lingering with a time of zero makes close() send a reset and discard unsent bytes.
        linger l{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    Close();
}

// Leaves in_ alone, so bytes that arrived before the failure can still be read. The error event
// waits for the next Poll() unless the caller clears errorPending_ and raises it itself.
void TcpSocket::Fail(int number) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    out_.clear();  // nothing can send them any more
    state_ = sckError;
    lastError_ = number;
    errorPending_ = true;
}

void TcpSocket::Connect(const std::string& host, uint32_t port) {
    Close();
    lastError_ = 0;
    in_addr addr{};
    if (port == 0 || port > 65535) {
        Fail(sckInvalidArg);
        return;
    }
    if (!ResolveIpv4(host, &addr)) {
        Fail(sckHostNotFound);
        return;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        Fail(ErrorFromErrno(errno));
        return;
    }
    SetNonBlocking(fd_);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = addr;
    state_ = sckConnecting;
    // EINPROGRESS is the usual answer here. Even a connect that succeeds at once stays in
    // sckConnecting until Poll() raises onConnect.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS)
        Fail(ErrorFromErrno(errno));
}

bool TcpSocket::SendData(std::string_view bytes) {
    if (state_ != sckConnected)
        return false;
    out_.append(bytes);
    // The result is not needed: what the system does not take stays queued, and a failed write
    // brings its error event at the next Poll().
    FlushOut();
    return true;
}

bool TcpSocket::FlushOut() {
    while (!out_.empty() && fd_ >= 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; otherwise SIGPIPE could
        // end the program.
        ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (n < 0 && errno == EINTR)
            continue;
        Fail(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

std::string TcpSocket::GetData(size_t maxBytes) {
    // Taking everything swaps the buffer out instead of copying it.
    if (maxBytes >= in_.size()) {
        std::string all;
        all.swap(in_);
        return all;
    }
    size_t n = maxBytes < in_.size() ? maxBytes : in_.size();
    std::string r = in_.substr(0, n);
    in_.erase(0, n);
    return r;
}

void TcpSocket::TakeData(std::string& into) {
    into.clear();
    into.swap(in_);
}

std::string TcpSocket::PeekData(size_t maxBytes) const {
    return in_.substr(0, maxBytes < in_.size() ? maxBytes : in_.size());
}

uint16_t TcpSocket::LocalPort() const {
    if (fd_ < 0)
        return 0;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

bool TcpSocket::Poll(int waitMs) {
    if (errorPending_) {
        // Cleared before the handler runs, so that a new failure from a Connect() inside it is
        // still reported by the next Poll().
        errorPending_ = false;
        if (onError)
            onError(lastError_, Describe(lastError_));
        return true;
    }
    if (fd_ < 0 || (state_ != sckConnecting && state_ != sckConnected))
        return false;

    pollfd p{};
    p.fd = fd_;
    p.events = POLLIN;
    // Asked for only when there is something to write or a connect to finish. An idle connection
    // is nearly always writable, and poll would return at once instead of waiting.
    if (state_ == sckConnecting || !out_.empty())
        p.events |= POLLOUT;
    int r = ::poll(&p, 1, waitMs < 0 ? 0 : waitMs);
    if (r <= 0)
        return false;

    if (state_ == sckConnecting) {
        int err = 0;
        socklen_t len = sizeof err;
        // The outcome of a non-blocking connect is kept in SO_ERROR; 0 means success.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            Fail(ErrorFromErrno(err));
            // The event is raised right here, so the next Poll() must not raise it again.
            errorPending_ = false;
            if (onError)
                onError(lastError_, Describe(lastError_));
            return true;
        }
        if (!(p.revents & (POLLOUT | POLLIN)))
            return false;
        state_ = sckConnected;
        if (onConnect)
            onConnect();
        if (state_ != sckConnected)
            return true;
    }

    if (!out_.empty())
        FlushOut();

    bool peerClosed = false;
    int readError = 0;
    size_t before = in_.size();
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                in_.append(buf, static_cast<size_t>(n));
                // Tested after each read of up to 65536 bytes, so the limit can be passed: with
                // 100000, two full reads bring 131072 bytes before the loop ends.
                if (readLimit_ != 0 && in_.size() - before >= readLimit_) break;  // the rest next poll
                continue;
            }
            if (n == 0) {
                peerClosed = true;
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                readError = errno;
            }
            break;
        }
    }
    size_t added = in_.size() - before;
    // Data is announced before a close or an error found in the same poll, so the last bytes reach
    // the handler first.
    if (added > 0 && onDataArrival)
        onDataArrival(added);
    if (fd_ < 0 || state_ != sckConnected)
        return true;  // the handler closed or reconnected the socket
    if (readError != 0) {
        std::string keep = in_;
        Fail(ErrorFromErrno(readError));
        in_ = keep;
        errorPending_ = false;
        if (onError)
            onError(lastError_, Describe(lastError_));
    } else if (peerClosed) {
        // The descriptor stays open and in_ stays readable until Close() or Connect(), but
        // SendData refuses and Poll() does nothing more.
        state_ = sckClosing;
        if (onClose)
            onClose();
    }
    return true;
}

}  // namespace platform::net
