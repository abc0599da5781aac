// Packets for the framing tests.
#pragma once

#include "netclient/PacketHeader.h"

#include <string>

// The defaults, order 5 and key 0 for a clear packet, serve tests that look at neither. An empty
// body gives 12 bytes.
inline std::string MakePacket(int big, int small, const std::string& body, int order = 5, int key = 0) {
    PacketHeader h;
    h.cmdBType = static_cast<int16_t>(big);
    h.cmdSType = static_cast<int16_t>(small);
    h.orderNum = order;
    h.scrambleKey = static_cast<uint8_t>(key);
    return NW_Packet::Build(h, body);
}
