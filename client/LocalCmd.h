// The datagram of the local link between the platform client and the game client: a 10-byte
// header (big and small command, 16-bit big-endian each; 0x0F 0xFF; the total length of the
// datagram, 16-bit big-endian; two zero bytes) and the payload from byte 10. Numbers in the
// payload are big-endian, two's complement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace LocalLink {

constexpr size_t kLocalCmdHeader = 10;

struct LocalCmd {
    uint16_t big = 0;
    uint16_t small = 0;
    std::string payload;
};

// The datagram of (big, small) with `payload`; empty when it would exceed 65535 bytes.
std::string EncodeLocalCmd(uint16_t big, uint16_t small, std::string_view payload);
// False when the datagram is shorter than its header, its bytes 4 and 5 are not 0x0F 0xFF or
// its total length differs from its size.
bool DecodeLocalCmd(std::string_view datagram, LocalCmd& out);

// The four bytes of `v`, big-endian two's complement (-1: FF FF FF FF).
std::string Int32BE(int32_t v);
// The big-endian number at `at`; false when the four bytes are not all there.
bool ReadInt32BE(std::string_view bytes, size_t at, int32_t& v);

}  // namespace LocalLink
