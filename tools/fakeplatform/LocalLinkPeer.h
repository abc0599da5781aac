// The platform client's end of the local link as the fake platform plays it: datagrams of the
// local-link layout (big and small command big-endian, 0x0F 0xFF, total length, two zero bytes,
// payload from byte 10), the answer to the game client's port announcement (9,9), the answer to
// its room jump request (4,1) when a game server to jump to is set, and a record of every
// datagram received.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/net/UdpSocket.h"

namespace fakeplatform {

// A datagram of the link: header and payload.
std::string LocalCmd(uint16_t big, uint16_t small, const std::string& payload);
// "b,s,HEX": a scripted datagram (payload in hexadecimal); empty when the text is not one.
std::string ParseScripted(const std::string& text);
std::string Hex(const std::string& bytes);

class LocalLinkPeer {
public:
    // Binds 127.0.0.1:port (0: any free port). False when the port is taken.
    bool Bind(uint16_t port);
    uint16_t Port() const { return socket_.LocalPort(); }
    void SetAnswer(bool answer) { answer_ = answer; }
    void SetRecord(std::FILE* record) { record_ = record; }
    void Script(std::vector<std::string> datagrams) { script_ = std::move(datagrams); }
    // The game server a room jump request (4,1) is answered with: the jump answer (4,1) with the
    // port (two bytes, big-endian) and the address from byte 12, as the platform client sends it
    // once the hall named the target room's server. Unset, a jump request goes unanswered.
    void SetJumpTarget(const std::string& address, uint16_t port) {
        jumpAddress_ = address;
        jumpPort_ = port;
    }
    // Takes the datagrams that came within `waitMs`: records them, answers an announcement and,
    // after the first, sends the scripted datagrams to the announced port.
    void Poll(int waitMs);
    uint16_t GamePort() const { return gamePort_; }
    // Sends a datagram to the announced game port at once (recorded as "sent"); false before
    // the announcement.
    bool SendToGame(const std::string& datagram);

private:
    platform::net::UdpSocket socket_;
    bool answer_ = true;
    std::FILE* record_ = nullptr;
    std::vector<std::string> script_;
    uint16_t gamePort_ = 0;
    std::string jumpAddress_;
    uint16_t jumpPort_ = 0;
};

// The jump answer (4,1) naming the game server at address:port.
std::string JumpAnswer(const std::string& address, uint16_t port);

}  // namespace fakeplatform
