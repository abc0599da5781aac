/*
 * Packs and unpacks datagrams with shifts, so the bytes do not depend on the machine's byte order.
 * EncodeLocalCmd and DecodeLocalCmd use the same header offsets and must change together.
 */
#include "client/LocalCmd.h"

namespace LocalLink {

namespace {

void PutUInt16BE(std::string& d, size_t at, uint32_t v) {
    d[at] = static_cast<char>((v >> 8) & 0xFF);
    d[at + 1] = static_cast<char>(v & 0xFF);
}

uint32_t UInt16BE(std::string_view d, size_t at) {
    // Without the unsigned casts, a byte of 0x80 or more would be sign-extended where char is
    // signed.
    return (static_cast<uint32_t>(static_cast<unsigned char>(d[at])) << 8) | static_cast<unsigned char>(d[at + 1]);
}

}  // namespace

std::string EncodeLocalCmd(uint16_t big, uint16_t small, std::string_view payload) {
    const size_t total = kLocalCmdHeader + payload.size();
    // The length field has 16 bits, so the payload may have at most 65525 bytes.
    if (total > 0xFFFF) return {};
    // The zero fill also supplies bytes 8 and 9, which no later line sets.
    std::string d(kLocalCmdHeader, '\0');
    PutUInt16BE(d, 0, big);
    PutUInt16BE(d, 2, small);
    d[4] = static_cast<char>(0x0F);
    d[5] = static_cast<char>(0xFF);
    PutUInt16BE(d, 6, static_cast<uint32_t>(total));
    d.append(payload);
    return d;
}

bool DecodeLocalCmd(std::string_view datagram, LocalCmd& out) {
    // This must come first, as the checks below read up to byte 7. `out` is written only after all
    // of them pass.
    if (datagram.size() < kLocalCmdHeader) return false;
    if (static_cast<unsigned char>(datagram[4]) != 0x0F || static_cast<unsigned char>(datagram[5]) != 0xFF) return false;
    if (UInt16BE(datagram, 6) != datagram.size()) return false;
    out.big = static_cast<uint16_t>(UInt16BE(datagram, 0));
    out.small = static_cast<uint16_t>(UInt16BE(datagram, 2));
    out.payload.assign(datagram.substr(kLocalCmdHeader));
    return true;
}

std::string Int32BE(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    std::string d(4, '\0');
    for (int i = 0; i < 4; ++i) d[static_cast<size_t>(i)] = static_cast<char>((u >> (24 - 8 * i)) & 0xFF);
    return d;
}

bool ReadInt32BE(std::string_view bytes, size_t at, int32_t& v) {
    // Comparing `at` first keeps the subtraction from wrapping below zero.
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) u = (u << 8) | static_cast<unsigned char>(bytes[at + i]);
    v = static_cast<int32_t>(u);
    return true;
}

}  // namespace LocalLink
