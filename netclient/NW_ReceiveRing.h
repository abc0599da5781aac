// The 204800-byte receive ring and the reader that takes whole packets out of it: sync check,
// header check, descrambling, resynchronisation at the next FF FF after damaged data.
// A header is judged before its body is awaited, so a bad length never holds the packets behind
// it; appending never overwrites unread bytes.
#pragma once

#include "netclient/NW_Scrambler.h"
#include "netclient/PacketHeader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NW_ReceiveRing {
public:
    enum class Take { NeedMore, Skipped, Packet };

    NW_ReceiveRing();

    void Reset() { read_ = write_ = 0; resynced_ = false; }
    int Waiting() const;
    int Free() const { return NW_Packet::kRecvRingSize - 1 - Waiting(); }
    int ReadIndex() const { return read_; }
    int WriteIndex() const { return write_; }
    // Moves both indexes (tests place packets across the ring's end this way).
    void SetIndexes(int read, int write) { read_ = read; write_ = write; }

    // `AppendReceived`: false, and nothing stored, when the bytes do not fit.
    bool Append(std::string_view bytes);

    // Takes one packet: its header and its body followed by one zero byte. Skipped means damaged
    // data was dropped (the read index moved on); NeedMore that no whole packet waits.
    // `reportHeaders` writes header errors and skipped data to "qrNet.ostrallog".
    Take TakePacket(NW_Scrambler& scrambler, PacketHeader& h, std::string& body, bool reportHeaders);

    // `ResyncReceive`: moves the read index to the next FF FF pair; with none, drops everything
    // waiting except a last FF byte, which may begin the next sync mark.
    void Resync(bool reportHeaders);

private:
    uint8_t At(int offset) const { return ring_[(read_ + offset) % NW_Packet::kRecvRingSize]; }
    void Advance(int n) { read_ = (read_ + n) % NW_Packet::kRecvRingSize; }
    bool PlausibleLengthAt(int offset) const;
    // Moves the read index to the sync mark of a run of FF bytes met after skipped data; false
    // while the bytes waiting cannot yet tell where the packet starts.
    bool PlaceAfterResync(int& waiting);

    std::vector<uint8_t> ring_;
    int read_ = 0;
    int write_ = 0;
    bool resynced_ = false;  // the read index was placed by a resync, not by a packet's end
};
