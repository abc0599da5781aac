// What the hall-server test peer does: send a packet, raw bytes, garbage or a burst of packets,
// or end the connection abruptly: closed (the client reads its end) or reset (the client's read
// fails, as when a server drops a connection with a TCP reset).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeerAction {
    enum class Kind { Send, Raw, Garbage, Burst, Close, Reset };
    Kind kind = Kind::Send;
    int big = 0;
    int small = 0;
    std::string bytes;  // body (Send, Burst) or raw bytes (Raw)
    int count = 1;      // packets in a burst, bytes of garbage

    // A packet with the given body bytes.
    static PeerAction Send(int big, int small, std::string body);
    // A packet whose body codes GBK `fields` by (type;size) `pairs`, as the receive layouts say.
    static PeerAction SendFields(int big, int small, const std::string& pairs, const std::vector<std::string>& fields);
    static PeerAction Raw(std::string bytes);
    // `n` bytes that hold no FF FF pair.
    static PeerAction Garbage(int n);
    // `count` copies of one packet in a single write.
    static PeerAction Burst(int big, int small, std::string body, int count);
    static PeerAction Close();
    static PeerAction Reset();
};

// A script line's actions: "send B S hex:0A0B", "sendf B S 1;1;1;4; 0|123", "raw hex:FFFF",
// "garbage N", "burst B S hex:00 COUNT", "close", "reset"; several joined by " ; ". Field texts of
// sendf are UTF-8 and go out as GBK. False on a line it cannot read.
bool ParsePeerActions(const std::string& text, std::vector<PeerAction>& out);

// "hex:0A0B" or "0A 0B" -> bytes.
bool ParseHex(const std::string& text, std::string& out);
// Bytes -> lower-case hexadecimal without blanks ("0a0b"), as the peers' logs write bodies.
std::string HexText(const std::string& bytes);
