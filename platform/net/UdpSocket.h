// A UDP socket bound to 127.0.0.1, for the local link between the two clients.
#pragma once

#include "platform/net/SocketState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::net {

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to 127.0.0.1:port (0: a free port). sckAddressInUse when another socket holds it;
    // sckNoError on success.
    SocketError Bind(uint16_t port);
    uint16_t LocalPort() const { return port_; }
    bool IsBound() const { return fd_ >= 0; }
    // The socket's descriptor while bound (-1 otherwise), for a loop that waits on it.
    int Descriptor() const { return fd_; }
    void Close();

    // Sends one datagram to 127.0.0.1:port (binds a free port first when unbound).
    bool SendTo(uint16_t port, std::string_view bytes);

    // Takes one waiting datagram, waiting up to `waitMs`; false when none came. The sender's
    // port and IPv4 address (host order, 0x7F000001 for 127.0.0.1) when asked for.
    bool Receive(std::string& datagram, uint16_t* fromPort = nullptr, int waitMs = 0,
                 uint32_t* fromAddress = nullptr);
    // Why the last Receive took nothing although a datagram was waiting: the read failed and
    // the datagram is lost. sckNoError after a read, or when nothing was waiting.
    SocketError ReceiveError() const { return receiveError_; }
    // Tests: the next read of a waiting datagram fails with the errno value `err`.
    void FailNextReceiveForTest(int err) { failNext_ = err; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    SocketError receiveError_ = sckNoError;
    int failNext_ = 0;
};

}  // namespace platform::net
