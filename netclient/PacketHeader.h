// The 12-byte header in front of every message on the hall and game connections, and the
// sizes of the packet rings. On the wire (little-endian):
//   0-1 sync FF FF | 2-3 totalLen | 4-5 orderNum | 6-7 cmdBType | 8 scrambleKey |
//   9 cmdSType | 10 nextNum | 11 cmdSType again (the copy a receiver takes) | body
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PacketHeader {
    int32_t totalLen = 0;   // header included
    int32_t orderNum = 0;   // sequence number
    int16_t cmdBType = 0;
    int16_t cmdSType = 0;
    uint8_t scrambleKey = 0;
    uint8_t nextNum = 0;
};

namespace NW_Packet {

constexpr int kHeaderSize = 12;
constexpr int kMaxPacket = 8192;       // also the size of the send ring
constexpr int kRecvRingSize = 204800;
constexpr int kSeqWrap = 30000;        // sequence numbers run 1..29999

// The packet bytes of `h` followed by `body` (h.totalLen is not consulted: the length written
// is 12 + body size).
std::string Build(const PacketHeader& h, std::string_view body);

// Reads the header fields of a packet at the start of `bytes` (at least 12 bytes).
PacketHeader Read(std::string_view bytes);

}  // namespace NW_Packet
