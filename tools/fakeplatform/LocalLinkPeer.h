// The platform client's end of the local link as the fake platform plays it: datagrams of the
// local-link layout (big and small command big-endian, 0x0F 0xFF, total length, two zero bytes,
// payload from byte 10), the answer to the game client's port announcement (9,9), and a record
// of every datagram received.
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
};

}  // namespace fakeplatform
