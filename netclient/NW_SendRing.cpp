/*
 * Numbers each outgoing packet, then passes its bytes through a ring whose two indexes advance by
 * the same length and so meet again after each call.
 */
#include "netclient/NW_SendRing.h"

NW_SendRing::NW_SendRing() : ring_(NW_Packet::kMaxPacket, 0) {}

void NW_SendRing::Reset() {
    read_ = write_ = 0;
    seqNo_ = -1;
    seqSeeded_ = false;
}

void NW_SendRing::Seed(int32_t orderNum) {
    seqSeeded_ = true;
    seqNo_ = orderNum;
}

std::string NW_SendRing::Frame(PacketHeader& h, std::string_view body, bool isReConnect) {
    // After Reset the count is -1, so a first call with isReConnect gives 0; after Seed(29999) it
    // reaches 30000 and wraps to 1.
    if (isReConnect || seqSeeded_)
        ++seqNo_;
    else
        seqNo_ = 1;
    if (seqNo_ >= NW_Packet::kSeqWrap)
        seqNo_ = 1;
    h.orderNum = seqNo_;
    std::string packet = NW_Packet::Build(h, body);
    for (char c : packet) {
        ring_[write_] = static_cast<uint8_t>(c);
        write_ = (write_ + 1) % NW_Packet::kMaxPacket;
    }
    std::string out(packet.size(), '\0');
    for (size_t i = 0; i < packet.size(); ++i) {
        out[i] = static_cast<char>(ring_[read_]);
        read_ = (read_ + 1) % NW_Packet::kMaxPacket;
    }
    return out;
}
