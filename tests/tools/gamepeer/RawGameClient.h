// A bare game client for the game-server peer's tests: a TCP connection on 127.0.0.1 that sends
// framed requests and reads the peer's messages in order. Every wait is for a message, bounded
// so that a peer that stops answering fails the test.
#pragma once

#include "netclient/PacketHeader.h"
#include "platform/net/TcpSocket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct RawMessage {
    int big = 0, small = 0;
    std::string body;
    int At(size_t i) const { return i < body.size() ? static_cast<uint8_t>(body[i]) : -1; }
};

class RawGameClient {
public:
    bool Connect(uint16_t port, int boundMs = 5000) {
        sock_.Connect("127.0.0.1", port);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (sock_.State() != platform::net::sckConnected && std::chrono::steady_clock::now() < end) {
            if (sock_.State() == platform::net::sckError || sock_.State() == platform::net::sckClosed) return false;
            sock_.Poll(5);
        }
        return sock_.State() == platform::net::sckConnected;
    }
    void Close() { sock_.Close(); }
    bool Connected() const { return sock_.State() == platform::net::sckConnected; }

    void Send(int big, int small, const std::string& body) {
        PacketHeader h;
        h.cmdBType = static_cast<int16_t>(big);
        h.cmdSType = static_cast<int16_t>(small);
        h.orderNum = order_++;
        sock_.SendData(NW_Packet::Build(h, body));
        while (sock_.PendingSend() > 0 && sock_.State() == platform::net::sckConnected) sock_.Poll(5);
    }

    // The next message in order; false when none comes (the connection ended or the bound passed).
    bool Next(RawMessage& out, int boundMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            if (cursor_ < got_.size()) {
                out = got_[cursor_++];
                return true;
            }
            if (std::chrono::steady_clock::now() >= end) return false;
            if (sock_.State() != platform::net::sckConnected && sock_.BytesReceived() == 0 && in_.empty()) return false;
            sock_.Poll(5);
            in_ += sock_.GetData();
            Parse();
            if (sock_.State() != platform::net::sckConnected && cursor_ >= got_.size()) {
                in_ += sock_.GetData();
                Parse();
                if (cursor_ >= got_.size()) return false;
            }
        }
    }
    // Reads on to the next message of the pair; the messages passed are kept in `skipped`.
    bool NextOf(int big, int small, RawMessage& out, std::vector<RawMessage>* skipped = nullptr, int boundMs = 5000) {
        RawMessage m;
        while (Next(m, boundMs)) {
            if (m.big == big && m.small == small) {
                out = m;
                return true;
            }
            if (skipped) skipped->push_back(m);
        }
        return false;
    }
    // Whether the peer closed the connection (waiting for it, bounded).
    bool WaitClosed(int boundMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (sock_.State() == platform::net::sckConnected && std::chrono::steady_clock::now() < end) {
            sock_.Poll(5);
            in_ += sock_.GetData();
            Parse();
        }
        return sock_.State() != platform::net::sckConnected;
    }

private:
    void Parse() {
        for (;;) {
            const size_t sync = in_.find("\xFF\xFF");
            if (sync == std::string::npos || in_.size() - sync < 12) return;
            in_.erase(0, sync);
            const PacketHeader h = NW_Packet::Read(in_);
            if (in_.size() < static_cast<size_t>(h.totalLen)) return;
            got_.push_back(RawMessage{h.cmdBType, h.cmdSType, in_.substr(12, static_cast<size_t>(h.totalLen) - 12)});
            in_.erase(0, static_cast<size_t>(h.totalLen));
        }
    }

    platform::net::TcpSocket sock_;
    std::string in_;
    std::vector<RawMessage> got_;
    size_t cursor_ = 0;
    int order_ = 1;
};

inline std::string LoginBody(uint32_t user, const std::string& token, uint32_t room, int flag) {
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((user >> (8 * i)) & 0xFF));
    std::string t = token.substr(0, 32);
    if (t.size() < 32) {
        t.push_back('\0');
        t.resize(32, ' ');
    }
    b += t;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((room >> (8 * i)) & 0xFF));
    b.push_back(static_cast<char>(flag));
    return b;
}
