// Fuzz target: arbitrary bytes arriving in pieces into the receive ring, taken apart packet by
// packet and decoded by the built-in layouts. The first byte picks the piece size.
#include "netclient/NW_BuiltinLayouts.h"
#include "netclient/NW_Mod_RecMsg.h"
#include "netclient/NW_ReceiveRing.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static NW_ReceiveRing ring;
    ring.Reset();
    ring.SetIndexes(NW_Packet::kRecvRingSize - 7, NW_Packet::kRecvRingSize - 7);  // packets cross the end
    NW_Scrambler scrambler;
    size_t piece = data[0] == 0 ? 65536 : data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    while (left > 0) {
        size_t n = piece < left ? piece : left;
        if (!ring.Append(std::string_view(bytes, n)))
            std::abort();
        bytes += n;
        left -= n;
        for (;;) {
            int before = ring.Waiting();
            PacketHeader h;
            std::string body;
            NW_ReceiveRing::Take t = ring.TakePacket(scrambler, h, body, false);
            if (t == NW_ReceiveRing::Take::NeedMore)
                break;
            if (ring.Waiting() >= before)
                std::abort();  // every taken or skipped packet consumes bytes
            if (t == NW_ReceiveRing::Take::Packet) {
                if (static_cast<int>(body.size()) != h.totalLen - 11 || h.cmdBType > 255 || h.cmdBType < 0)
                    std::abort();
                std::string layout;
                std::vector<std::string> fields;
                if (NW_BuiltinLayouts::RecvLayout(h.cmdBType, h.cmdSType, body, layout) && !layout.empty())
                    NW_Mod_RecMsg::DecodeQuiet(layout, body, fields);
            }
        }
    }
    return 0;
}
