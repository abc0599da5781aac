/*
 * Exercises the send ring, which numbers and frames outgoing packets, and the receive ring, which
 * cuts packets out of a byte stream. Arrivals go in through Append and TakePacket is then called
 * for results: Packet means header and body were filled in, Skipped that unusable bytes were
 * dropped, NeedMore that the rest has yet to arrive. Test packets have a 12-byte header, starting
 * with FF FF and the total length, and then the body.
 */
#include "tests/netclient/framing/FramingUtil.h"
#include "netclient/NW_ReceiveRing.h"
#include "netclient/NW_SendRing.h"

#include <gtest/gtest.h>

namespace {

using Take = NW_ReceiveRing::Take;

// One receiving end. Its scrambler is default-built and therefore off. h and body are reused, so
// check them before the next packet is taken.
struct Reader {
    NW_ReceiveRing ring;
    NW_Scrambler scrambler;
    PacketHeader h;
    std::string body;
    Take Next() { return ring.TakePacket(scrambler, h, body, false); }
};

TEST(SendRing, SequenceNumbers) {
    NW_SendRing s;
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 30;
    std::string p = s.Frame(h, std::string(1, '\0'), true);
    EXPECT_EQ(h.orderNum, 0);  // first packet after a connect, nothing received
    // FF FF, length 13 as 0D 00, big command 10 at offset 6, key 0 at offset 8, small command 30
    // at offsets 9 and 11, and the body byte at 12.
    EXPECT_EQ(p, std::string("\xFF\xFF\x0D\x00\x00\x00\x0A\x00\x00\x1E\x00\x1E\x00", 13));
    s.Frame(h, "", true);
    EXPECT_EQ(h.orderNum, 1);

    s.Reset();
    s.Seed(400);  // the first packet taken after a connect
    s.Frame(h, "", true);
    EXPECT_EQ(h.orderNum, 401);

    // Seeding also replaces a count that is already running. 29999 is the highest number, and the
    // wrap leaves out 0.
    s.Seed(29999);
    s.Frame(h, "", true);
    EXPECT_EQ(h.orderNum, 1);  // wraps to 1
    s.SetSeqNo(29998);
    s.Frame(h, "", true);
    EXPECT_EQ(h.orderNum, 29999);
    s.Frame(h, "", true);
    EXPECT_EQ(h.orderNum, 1);

    s.Reset();  // sending without the count running and nothing seeded: always 1
    s.Frame(h, "", false);
    s.Frame(h, "", false);
    EXPECT_EQ(h.orderNum, 1);
}

TEST(SendRing, PacketsWrapAroundTheRing) {
    NW_SendRing s;
    PacketHeader h;
    h.cmdBType = 1;
    h.cmdSType = 1;
    std::string body(3000, 'x');
    for (int i = 0; i < 5; ++i) {  // 5 x 3012 bytes pass the 8192-byte ring's end twice
        std::string p = s.Frame(h, body, true);
        // Frame must return the packet in one piece, 12 header bytes and then the body, wherever
        // the ring stored it.
        EXPECT_EQ(p.substr(12), body);
        EXPECT_EQ(p.size(), 3012u);
    }
}

TEST(ReceiveRing, PacketSplitAcrossArrivals) {
    Reader r;
    std::string p = MakePacket(10, 2, "\x01\x02\x03");
    ASSERT_TRUE(r.ring.Append(p.substr(0, 7)));
    EXPECT_EQ(r.Next(), Take::NeedMore);
    // The packet is 15 bytes and comes as 7, 7 and 1. NeedMore consumes nothing, so 14 bytes still
    // wait after the second part.
    ASSERT_TRUE(r.ring.Append(p.substr(7, p.size() - 8)));
    EXPECT_EQ(r.Next(), Take::NeedMore);  // last byte missing: stays in the ring
    EXPECT_EQ(r.ring.Waiting(), static_cast<int>(p.size()) - 1);
    ASSERT_TRUE(r.ring.Append(p.substr(p.size() - 1)));
    ASSERT_EQ(r.Next(), Take::Packet);
    EXPECT_EQ(r.body, std::string("\x01\x02\x03\x00", 4));  // the body and one extra zero byte
    EXPECT_EQ(r.h.cmdBType, 10);
    EXPECT_EQ(r.h.cmdSType, 2);
    EXPECT_EQ(r.h.orderNum, 5);
    EXPECT_EQ(r.ring.Waiting(), 0);
}

TEST(ReceiveRing, HeaderStraddlingTheRingEnd) {
    Reader r;
    // Equal indexes mean an empty ring. The 16-byte packet then puts 4 bytes at the end and 12 at
    // the start, where the read index finishes.
    r.ring.SetIndexes(NW_Packet::kRecvRingSize - 4, NW_Packet::kRecvRingSize - 4);
    ASSERT_TRUE(r.ring.Append(MakePacket(3, 4, "body", 29999)));
    ASSERT_EQ(r.Next(), Take::Packet);
    EXPECT_EQ(r.body, std::string("body\0", 5));
    EXPECT_EQ(r.h.orderNum, 29999);
    EXPECT_EQ(r.ring.ReadIndex(), 12);
}

TEST(ReceiveRing, DamagedDataIsSkipped) {
    struct Case {
        const char* name;
        std::string bytes;
        int skips;          // Skipped results before the packet
        bool packetAfter;   // a good packet follows
    };
    std::string good = MakePacket(10, 14, "\x01\x02\x03\x04\x05\x06");
    std::string len11 = MakePacket(1, 1, "");
    len11[2] = 11;
    std::string big256 = MakePacket(256, 1, "");
    std::string hugeLen = MakePacket(1, 1, "");
    hugeLen[2] = 0x00;
    hugeLen[3] = 0x30;  // 12288: judged at once, not awaited
    // A run of unusable bytes is reported as one Skipped, whatever its length. A single FF is no
    // sync mark, a length below the 12 header bytes cannot be a packet, and key 3 is refused while
    // the scrambler is off.
    const Case cases[] = {
        {"garbage before the sync mark", "abc\xFF" "def" + good, 1, true},
        {"total length 11", len11 + good, 1, true},
        {"big command 256", big256 + good, 1, true},
        {"length over 8192", hugeLen + good, 1, true},
        {"key 3 with scrambling off", MakePacket(10, 14, "", 5, 3) + good, 1, true},
        {"only garbage", std::string("no sync mark here at all"), 1, false},
    };
    for (const auto& c : cases) {
        Reader r;
        ASSERT_TRUE(r.ring.Append(c.bytes));
        int skips = 0;
        Take t;
        while ((t = r.Next()) == Take::Skipped) ++skips;
        EXPECT_EQ(skips, c.skips) << c.name;
        if (c.packetAfter) {
            EXPECT_EQ(t, Take::Packet) << c.name;
            EXPECT_EQ(r.h.cmdBType, 10) << c.name;
            EXPECT_EQ(r.h.cmdSType, 14) << c.name;
        } else {
            EXPECT_EQ(t, Take::NeedMore) << c.name;
        }
        EXPECT_EQ(r.ring.Waiting(), 0) << c.name;
    }
}

TEST(ReceiveRing, HeaderFields) {
    Reader r;
    std::string p = MakePacket(10, 2, "");  // total length 12: an empty body
    p[9] = 77;                               // only byte 11 names the small command
    p[8] = 11;                               // key 11 is read as clear
    ASSERT_TRUE(r.ring.Append(p));
    ASSERT_EQ(r.Next(), Take::Packet);
    EXPECT_EQ(r.h.cmdSType, 2);
    // Key 3 is refused with scrambling off, but 11 is accepted and stays in the header as
    // received.
    EXPECT_EQ(r.h.scrambleKey, 11);
    EXPECT_EQ(r.body, std::string(1, '\0'));
}

TEST(ReceiveRing, NeverOverwritesUnreadBytes) {
    NW_ReceiveRing ring;
    // One byte stays unused, since a full ring with equal indexes would look empty.
    EXPECT_EQ(ring.Free(), NW_Packet::kRecvRingSize - 1);
    ASSERT_TRUE(ring.Append(std::string(NW_Packet::kRecvRingSize - 10, 'a')));
    // 9 bytes are free: 10 are refused as a whole with nothing stored, and 9 then fit exactly.
    EXPECT_FALSE(ring.Append(std::string(10, 'b')));
    EXPECT_EQ(ring.Waiting(), NW_Packet::kRecvRingSize - 10);
    EXPECT_TRUE(ring.Append(std::string(9, 'b')));
    EXPECT_EQ(ring.Free(), 0);
}

TEST(ReceiveRing, TrailingSyncByteIsKept) {
    Reader r;
    std::string good = MakePacket(10, 2, "\x01");
    ASSERT_TRUE(r.ring.Append("0123456789abcdef" + good.substr(0, 1)));
    EXPECT_EQ(r.Next(), Take::Skipped);
    // The 16 bytes before it are gone, but a final FF may be the first half of a sync mark;
    // dropping it would lose the packet completed below.
    EXPECT_EQ(r.ring.Waiting(), 1);
    ASSERT_TRUE(r.ring.Append(good.substr(1)));
    EXPECT_EQ(r.Next(), Take::Packet);
}

TEST(ReceiveRing, SkippedBytesEndingInFFNeverEatTheNextPacket) {
    // Skipped bytes whose last bytes are FF stand right before a packet's own FF FF. Each case is
    // a list of arrivals; every packet in them is delivered, whichever arrival brings it.
    const std::string a = MakePacket(10, 14, "\x01\x02\x03");
    const std::string b = MakePacket(10, 15, std::string(40, 'x'));
    const std::string low255 = MakePacket(10, 16, std::string(255 - 12, 'y'), 0);  // length 00FF
    struct Case {
        const char* name;
        std::vector<std::string> arrivals;
        std::vector<int> smalls;  // the small commands delivered, in order
    };
    // In the split case the FF after junk is the packet's own first byte. Junk before low255 gives
    // FF FF FF FF 00 00: a mark at the first FF would mean length FFFF, at the third 0, and just
    // the second gives 255, so the length has to decide which mark is real.
    const Case cases[] = {
        {"lone FF kept, packet later", {"junk\xFF", a}, {14}},
        {"lone FF and packet in one arrival", {"junk\xFF" + a}, {14}},
        {"two FF kept, packets later", {"junk\xFF\xFF", a + b}, {14, 15}},
        {"many FF before the packet", {"junk" + std::string(9, '\xFF') + a}, {14}},
        {"packet, junk with FF, packet", {a + "junk\xFF", b}, {14, 15}},
        {"sync mark split after junk", {"junk\xFF", a.substr(1)}, {14}},
        {"length low byte FF after junk", {"junk\xFF" + low255}, {16}},
        {"length low byte FF in a clean stream", {a + low255 + b}, {14, 16, 15}},
        {"damaged header then FF run", {std::string("\xFF\xFF\x05\x00", 4) + "junk\xFF" + b}, {15}},
    };
    for (const auto& c : cases) {
        Reader r;
        std::vector<int> got;
        for (const std::string& arrival : c.arrivals) {
            ASSERT_TRUE(r.ring.Append(arrival)) << c.name;
            // The bound ends the loop even if the reader kept returning Skipped without moving on.
            for (int guard = 0; guard < 100; ++guard) {
                const Take t = r.Next();
                if (t == Take::NeedMore) break;
                if (t == Take::Packet) got.push_back(r.h.cmdSType);
            }
        }
        EXPECT_EQ(got, c.smalls) << c.name;
        EXPECT_EQ(r.ring.Waiting(), 0) << c.name;
    }
}

}  // namespace
