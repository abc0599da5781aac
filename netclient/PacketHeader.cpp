/*
 * Converts between a header struct and its 12 wire bytes, composing each 16-bit value by hand so
 * that the host's byte order does not matter.
 */
#include "netclient/PacketHeader.h"

namespace NW_Packet {

std::string Build(const PacketHeader& h, std::string_view body) {
    // The length comes from the body: 5 body bytes give 17, written as 11 00.
    size_t total = kHeaderSize + body.size();
    std::string p;
    p.reserve(total);
    p.push_back('\xFF');
    p.push_back('\xFF');
    p.push_back(static_cast<char>(total & 0xFF));
    p.push_back(static_cast<char>((total >> 8) & 0xFF));
    p.push_back(static_cast<char>(h.orderNum & 0xFF));
    p.push_back(static_cast<char>((h.orderNum >> 8) & 0xFF));
    p.push_back(static_cast<char>(h.cmdBType & 0xFF));
    p.push_back(static_cast<char>((h.cmdBType >> 8) & 0xFF));
    p.push_back(static_cast<char>(h.scrambleKey));
    p.push_back(static_cast<char>(h.cmdSType & 0xFF));
    p.push_back(static_cast<char>(h.nextNum));
    p.push_back(static_cast<char>(h.cmdSType & 0xFF));
    p.append(body);
    return p;
}

PacketHeader Read(std::string_view b) {
    // Without the unsigned cast, a byte such as F0 could read as -16 where char is signed, and
    // spoil the sums below.
    auto u = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
    PacketHeader h;
    h.totalLen = u(3) * 256 + u(2);
    h.orderNum = u(5) * 256 + u(4);
    h.cmdBType = static_cast<int16_t>(u(7) * 256 + u(6));
    h.scrambleKey = u(8);
    h.nextNum = u(10);
    h.cmdSType = u(11);
    return h;
}

}  // namespace NW_Packet
