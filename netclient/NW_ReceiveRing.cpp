#include "netclient/NW_ReceiveRing.h"

#include "netclient/NetErrorLog.h"
#include "platform/text/TextCodec.h"

using NW_Packet::kRecvRingSize;

NW_ReceiveRing::NW_ReceiveRing() : ring_(kRecvRingSize, 0) {}

int NW_ReceiveRing::Waiting() const {
    return ((write_ - read_) % kRecvRingSize + kRecvRingSize) % kRecvRingSize;
}

bool NW_ReceiveRing::Append(std::string_view bytes) {
    if (static_cast<int64_t>(bytes.size()) > Free())
        return false;
    for (char c : bytes) {
        ring_[write_] = static_cast<uint8_t>(c);
        write_ = (write_ + 1) % kRecvRingSize;
    }
    return true;
}

void NW_ReceiveRing::Resync(bool reportHeaders) {
    if (reportHeaders) {
        std::string line = "ErrMsg:" + NW_ErrorLog::Timestamp() + "--" +
                           platform::text::Utf8ToGbk("包不合法，被丢弃了。包头内容为：");
        for (int i = 0; i < 12; ++i)
            line += std::to_string(At(i)) + " ";
        NW_ErrorLog::Append(line);
    }
    resynced_ = true;
    int waiting = Waiting();
    for (int i = 0; i + 1 < waiting; ++i) {
        if (At(i) == 0xFF && At(i + 1) == 0xFF) {
            Advance(i);
            return;
        }
    }
    if (waiting > 0 && At(waiting - 1) == 0xFF)
        Advance(waiting - 1);
    else
        read_ = write_;
}

bool NW_ReceiveRing::PlausibleLengthAt(int offset) const {
    const int totalLen = At(offset + 3) * 256 + At(offset + 2);
    return totalLen >= NW_Packet::kHeaderSize && totalLen <= NW_Packet::kMaxPacket;
}

// After skipped data the read index stands at the first FF FF, which need not be the packet's
// sync mark: a skipped FF (or several) can sit right before it. In a run of FF bytes the sync
// mark is the last pair of the run, or one byte earlier when the length's low byte is FF
// itself; the later start wins unless only the earlier one gives a possible length.
bool NW_ReceiveRing::PlaceAfterResync(int& waiting) {
    int run = 2;
    while (run < waiting && At(run) == 0xFF)
        ++run;
    if (run == waiting) {
        // All FF so far: at most the last three can still begin a packet.
        if (run > 3) {
            Advance(run - 3);
            waiting = 3;
        }
        return false;
    }
    int start = run - 2;
    if (waiting < start + NW_Packet::kHeaderSize)
        return false;
    if (run >= 3 && !PlausibleLengthAt(start) && PlausibleLengthAt(start - 1))
        --start;
    Advance(start);
    waiting -= start;
    return waiting >= NW_Packet::kHeaderSize;
}

NW_ReceiveRing::Take NW_ReceiveRing::TakePacket(NW_Scrambler& scrambler, PacketHeader& h, std::string& body,
                                                bool reportHeaders) {
    int waiting = Waiting();
    if (waiting < NW_Packet::kHeaderSize)
        return Take::NeedMore;
    if (At(0) != 0xFF || At(1) != 0xFF) {
        Resync(reportHeaders);
        return Take::Skipped;
    }
    if (resynced_ && !PlaceAfterResync(waiting))
        return Take::NeedMore;
    uint8_t key = At(8);
    scrambler.Adopt(key);
    int totalLen = At(3) * 256 + At(2);
    if (totalLen < NW_Packet::kHeaderSize || totalLen > NW_Packet::kMaxPacket) {
        Advance(2);
        Resync(reportHeaders);
        return Take::Skipped;
    }
    if (totalLen > waiting)
        return Take::NeedMore;
    if (!scrambler.DescrambleIn(ring_.data(), kRecvRingSize, read_, totalLen, key)) {
        Advance(2);
        Resync(reportHeaders);
        return Take::Skipped;
    }
    h = PacketHeader{};
    h.totalLen = totalLen;
    h.scrambleKey = key;
    h.orderNum = At(5) * 256 + At(4);
    int big = At(7) * 256 + At(6);
    h.cmdBType = static_cast<int16_t>(big);
    h.nextNum = At(10);
    h.cmdSType = At(11);
    if (reportHeaders && (big == 0 || h.cmdSType == 0)) {
        std::string line = "ErrMsg:" + NW_ErrorLog::Timestamp() + "--" +
                           platform::text::Utf8ToGbk("指令头内容出错：指令大号：") + std::to_string(big) +
                           platform::text::Utf8ToGbk("，指令小号：") + std::to_string(h.cmdSType) +
                           platform::text::Utf8ToGbk(",指令序号：") + std::to_string(h.orderNum) +
                           platform::text::Utf8ToGbk(",指令头内容：");
        for (int i = 0; i < 12; ++i)
            line += std::to_string(At(i)) + " ";
        NW_ErrorLog::Append(line);
    }
    if (big > 255) {
        Advance(2);
        Resync(reportHeaders);
        return Take::Skipped;
    }
    Advance(NW_Packet::kHeaderSize);
    int bodyLen = totalLen - NW_Packet::kHeaderSize;
    body.assign(static_cast<size_t>(bodyLen) + 1, '\0');
    for (int i = 0; i < bodyLen; ++i)
        body[i] = static_cast<char>(At(i));
    Advance(bodyLen);
    resynced_ = false;
    return Take::Packet;
}
