// A listening TCP socket on 127.0.0.1, used by test peers.
#pragma once

#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on 127.0.0.1:port; port 0 takes a free port. False on failure (see LastError).
    bool Listen(uint16_t port = 0);
    // Listens on `address` (a dotted IPv4 loopback address such as 127.0.0.5):port.
    bool Listen(uint16_t port, const std::string& address);
    uint16_t Port() const { return port_; }
    int LastError() const { return lastError_; }
    void Close();

    // Waits up to `waitMs` for a connection; returns it connected, or null.
    std::unique_ptr<TcpSocket> Accept(int waitMs = 0);
    // The listening descriptor (-1 when not listening), for a loop that waits on several sockets.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    int lastError_ = 0;
};

}  // namespace platform::net
