// The 8192-byte send ring in which each outgoing packet is framed, and the sequence numbering:
// 0 on the first packet after a connect when nothing has arrived, else the last number + 1,
// running 1..29999 and wrapping to 1; the first packet received sets the count.
#pragma once

#include "netclient/PacketHeader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NW_SendRing {
public:
    NW_SendRing();

    // Empty rings and an unseeded count (construction and every connect).
    void Reset();
    void ResetIndexes() { read_ = write_ = 0; }

    int32_t SeqNo() const { return seqNo_; }
    void SetSeqNo(int32_t n) { seqNo_ = n; }
    bool Seeded() const { return seqSeeded_; }
    // The first packet taken after a connect: the next packet sent carries orderNum + 1.
    void Seed(int32_t orderNum);

    // `FramePacket`: advances the count, writes the packet into the ring and copies it out
    // from the read index. h.orderNum receives the number used.
    std::string Frame(PacketHeader& h, std::string_view body, bool isReConnect);

private:
    std::vector<uint8_t> ring_;
    int read_ = 0;
    int write_ = 0;
    int32_t seqNo_ = -1;
    bool seqSeeded_ = false;
};
