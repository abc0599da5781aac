/*
 * Builds local-link datagrams and plays the peer that answers them. LocalCmd writes the header for
 * every datagram built here, while ParseScripted and JumpAnswer prepare payloads for it. Poll
 * drives the rest: an announcement sets gamePort_, and replies go to that port, not to the
 * sender's, so nothing is sent before one has come.
 */
#include "tools/fakeplatform/LocalLinkPeer.h"

namespace fakeplatform {

std::string LocalCmd(uint16_t big, uint16_t small, const std::string& payload) {
    const size_t total = 10 + payload.size();
    std::string d;
    d += static_cast<char>(big >> 8);
    d += static_cast<char>(big & 0xFF);
    d += static_cast<char>(small >> 8);
    d += static_cast<char>(small & 0xFF);
    d += static_cast<char>(0x0F);
    d += static_cast<char>(0xFF);
    d += static_cast<char>((total >> 8) & 0xFF);
    d += static_cast<char>(total & 0xFF);
    d += std::string(2, '\0');
    return d + payload;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string ParseScripted(const std::string& text) {
    // Without a first comma the second search starts at npos and fails too; a + 1 would wrap to 0
    // there.
    const size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return {};
    std::string payload;
    const std::string hex = text.substr(b + 1);
    if (hex.size() % 2 != 0) return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        // std::stoi throws on a pair such as "zz"; main's inbox loop catches that and skips the
        // line.
        const int v = std::stoi(hex.substr(i, 2), nullptr, 16);
        payload += static_cast<char>(v);
    }
    return LocalCmd(static_cast<uint16_t>(std::stoi(text.substr(0, a))),
                    static_cast<uint16_t>(std::stoi(text.substr(a + 1, b - a - 1))), payload);
}

std::string JumpAnswer(const std::string& address, uint16_t port) {
    std::string payload;
    payload += static_cast<char>(port >> 8);
    payload += static_cast<char>(port & 0xFF);
    return LocalCmd(4, 1, payload + address);
}

bool LocalLinkPeer::SendToGame(const std::string& datagram) {
    if (gamePort_ == 0) return false;
    if (record_) {
        std::fprintf(record_, "sent %u %s\n", gamePort_, Hex(datagram).c_str());
        std::fflush(record_);
    }
    return socket_.SendTo(gamePort_, datagram);
}

bool LocalLinkPeer::Bind(uint16_t port) { return socket_.Bind(port) == platform::net::sckNoError; }

void LocalLinkPeer::Poll(int waitMs) {
    std::string d;
    uint16_t from = 0;
    while (socket_.Receive(d, &from, waitMs)) {
        // Only the first receive waits; the datagrams already queued are then drained without a
        // wait.
        waitMs = 0;
        if (record_) {
            std::fprintf(record_, "recv %u %s\n", from, Hex(d).c_str());
            std::fflush(record_);
        }
        // 18 bytes are the header and 8 of payload. Before the announcement the request gets no
        // answer, as SendToGame then returns false.
        const bool jump = d.size() == 18 && d[0] == 0 && d[1] == 4 && d[2] == 0 && d[3] == 1;
        if (jump && !jumpAddress_.empty()) SendToGame(JumpAnswer(jumpAddress_, jumpPort_));
        const bool announcement = d.size() == 14 && d[0] == 0 && d[1] == 9 && d[2] == 0 && d[3] == 9;
        if (!announcement) continue;
        // The casts stop bytes from 0x80 up being sign-extended: 0x1F 0x90 gives 0x1F90 = 8080.
        gamePort_ = static_cast<uint16_t>((static_cast<unsigned char>(d[12]) << 8) | static_cast<unsigned char>(d[13]));
        // The answer goes before the script, and the script only once. Both use socket_ directly,
        // so neither adds a "sent" line to the record.
        if (answer_) socket_.SendTo(gamePort_, LocalCmd(9, 9, ""));
        for (const std::string& s : script_) socket_.SendTo(gamePort_, s);
        script_.clear();
    }
}

}  // namespace fakeplatform
