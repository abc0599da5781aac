// A TCP client connection driven by its owner's frame loop: Connect() returns at once, and
// each Poll() completes the connect, reads what has arrived and raises the connect, data,
// close and error events on the calling thread. No threads, no blocking calls.
#pragma once

#include "platform/net/SocketState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::net {

class TcpSocket {
public:
    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Takes over a connected socket descriptor (from TcpListener::Accept).
    static TcpSocket* FromAccepted(int fd);

    // Closes the connection and drops unread bytes; the state becomes sckClosed.
    void Close();
    // Closes the connection with a reset instead of an orderly end (test peers use it).
    void Abort();

    // Starts connecting to host:port (a dotted IPv4 address or a host name). On an immediate
    // failure the state becomes sckError and the error event follows at the next Poll().
    void Connect(const std::string& host, uint32_t port);

    SocketState State() const { return state_; }
    int LastError() const { return lastError_; }
    // The connection has ended, however: the peer closed it (sckClosing) or it failed, a reset
    // or a refused connect among others (sckError), and its close or error event has been
    // raised. Nothing more comes from it until it connects again.
    bool Ended() const { return (state_ == sckClosing || state_ == sckError) && !errorPending_; }

    // Queues bytes for sending and writes as much as the system takes now; the rest goes out
    // at later polls. False when the connection is not in state sckConnected.
    bool SendData(std::string_view bytes);
    // Bytes queued but not yet taken by the system; those of a connection that failed are
    // dropped with it.
    size_t PendingSend() const { return out_.size(); }

    // Bytes arrived and not yet read.
    size_t BytesReceived() const { return in_.size(); }
    // Takes up to `maxBytes` arrived bytes (all of them by default).
    std::string GetData(size_t maxBytes = SIZE_MAX);
    // Takes all arrived bytes into `into` (its old content dropped) without copying them; the
    // storage `into` had is kept for the next arrivals. For a caller that moves much data.
    void TakeData(std::string& into);
    // Reads at most about this many bytes per Poll() (0: all that has arrived). A large transfer
    // then comes in steady pieces into storage that is reused instead of growing.
    void SetReadLimit(size_t bytesPerPoll) { readLimit_ = bytesPerPoll; }
    // Copies up to `maxBytes` arrived bytes without taking them.
    std::string PeekData(size_t maxBytes = SIZE_MAX) const;

    // Waits up to `waitMs` (0: not at all) for activity, then handles it and raises events.
    // Returns true when anything happened.
    bool Poll(int waitMs = 0);

    // Events, raised from Poll().
    std::function<void()> onConnect;
    std::function<void(size_t bytesTotal)> onDataArrival;  // count of the bytes new this poll
    std::function<void()> onClose;                          // the peer closed the connection
    std::function<void(int number, const std::string& description)> onError;

    uint16_t LocalPort() const;

    // The socket's descriptor while it has one (-1 otherwise), for a loop that waits on several
    // sockets at once; reading and writing stay with the object.
    int Descriptor() const { return fd_; }

private:
    void Fail(int err);
    bool FlushOut();

    int fd_ = -1;
    SocketState state_ = sckClosed;
    int lastError_ = 0;
    bool errorPending_ = false;
    std::string in_;
    std::string out_;
    size_t readLimit_ = 0;
};

}  // namespace platform::net
