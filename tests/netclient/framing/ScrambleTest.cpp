/*
 * Checks the XOR scrambling of packets. ScrambleOut writes the key number into byte 8 and combines
 * the other bytes at offsets 4 to 31 with a repeating phrase chosen by that key; the reading side
 * takes the key from byte 8 and applies the same phrase again. Keys count from 1, and a
 * default-built scrambler is off and changes nothing.
 */
#include "tests/netclient/framing/FramingUtil.h"
#include "netclient/NW_ReceiveRing.h"
#include "netclient/NW_Scrambler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

NW_ScrambleSettings On() {
    NW_ScrambleSettings s;
    s.enable = true;
    return s;
}

TEST(Scrambler, OffByDefault) {
    NW_Scrambler s;
    EXPECT_FALSE(s.Enabled());
    EXPECT_EQ(s.KeyIndex(), 0);
    std::string p = MakePacket(10, 1, std::string(40, 'q'));
    std::string before = p;
    s.ScrambleOut(p, static_cast<int>(p.size()));
    EXPECT_EQ(p, before);
    EXPECT_EQ(p[8], 0);
}

TEST(Scrambler, OffsetsFourToThirtyOneWithARepeatingPhrase) {
    NW_ScrambleSettings settings = On();
    NW_Scrambler s(settings);
    // The key chosen at construction lies in 1 to 9, yet 10 can be set explicitly, as the cases
    // below do.
    EXPECT_GE(s.KeyIndex(), 1);
    EXPECT_LE(s.KeyIndex(), 9);
    struct Case { int key; int length; };
    // The lengths cover a packet longer than the scrambled range, one that ends exactly with it at
    // 32, and two that end inside it.
    for (Case c : {Case{10, 100}, Case{10, 20}, Case{1, 32}, Case{7, 13}}) {
        s.SetKeyIndex(static_cast<int16_t>(c.key));
        std::string p = MakePacket(10, 1, std::string(c.length - 12, 'q'));
        std::string clear = p;
        s.ScrambleOut(p, c.length);
        const std::string& phrase = settings.phrases[c.key - 1];
        for (int o = 0; o < c.length; ++o) {
            char want = clear[o];
            // Byte 8 takes the key instead, but the phrase still moves on: with a 7-character
            // phrase offset 9 uses index 9 - 4 = 5.
            if (o == 8)
                want = static_cast<char>(c.key);
            else if (o >= 4 && o < 32)
                want = static_cast<char>(clear[o] ^ phrase[(o - 4) % phrase.size()]);
            EXPECT_EQ(p[o], want) << "key " << c.key << " length " << c.length << " offset " << o;
        }
        if (phrase.size() == 7 && c.length > 11) {  // "red fox" starts over at offset 11
            EXPECT_EQ(p[11] ^ clear[11], phrase[0]);
        }

        // Descrambling with the same key restores every byte but the key byte, which the reader
        // has taken before.
        std::vector<uint8_t> ring(p.begin(), p.end());
        ASSERT_TRUE(s.DescrambleIn(ring.data(), static_cast<int>(ring.size()), 0, c.length, c.key));
        for (int o = 0; o < c.length; ++o)
            if (o != 8) {
                EXPECT_EQ(static_cast<char>(ring[o]), clear[o]) << o;
            }
    }
}

TEST(Scrambler, DescrambleByte) {
    NW_ScrambleSettings settings = On();
    NW_Scrambler s(settings);
    const std::string& fox = settings.phrases[9];
    EXPECT_EQ(s.DescrambleByte(0x41, 4, 10), 0x41 ^ fox[0]);
    EXPECT_EQ(s.DescrambleByte(0x41, 11, 10), 0x41 ^ fox[0]);
    // Offset 31 is the last one in range: 31 - 4 = 27 and 27 % 7 = 6, the seventh character.
    EXPECT_EQ(s.DescrambleByte(0x41, 31, 10), 0x41 ^ fox[27 % 7]);
    // These lie just outside the limits: offsets 3 and 32, keys 0 and 11.
    for (auto [offset, key] : {std::pair{3, 10}, std::pair{32, 10}, std::pair{5, 0}, std::pair{5, 11}})
        EXPECT_EQ(s.DescrambleByte(0x41, offset, key), 0x41);
}

TEST(Scrambler, KeyAdoptionFollowsTheServer) {
    NW_Scrambler s;
    EXPECT_FALSE(s.AdoptKey());
    s.Adopt(4);  // nothing to adopt yet
    EXPECT_EQ(s.KeyIndex(), 0);
    s.Adopt(0);  // a clear packet arms the adoption
    EXPECT_TRUE(s.AdoptKey());
    s.Adopt(4);
    EXPECT_EQ(s.KeyIndex(), 4);
    EXPECT_FALSE(s.AdoptKey());
    // The first adoption cleared the flag, so the later key 6 is ignored.
    s.Adopt(6);
    EXPECT_EQ(s.KeyIndex(), 4);
}

TEST(Scrambler, ScrambledPacketsReadWhenEnabled) {
    NW_ScrambleSettings settings = On();
    NW_Scrambler out(settings), in(settings);
    out.SetKeyIndex(5);
    // 36 body bytes make a 48-byte packet, so scrambling covers the commands, the order number and
    // the body up to offset 31 and leaves the last 16 bytes clear.
    std::string p = MakePacket(10, 3, "0123456789abcdefghijklmnopqrstuvwxyz", 321);
    out.ScrambleOut(p, static_cast<int>(p.size()));
    NW_ReceiveRing ring;
    ASSERT_TRUE(ring.Append(p));
    PacketHeader h;
    std::string body;
    ASSERT_EQ(ring.TakePacket(in, h, body, false), NW_ReceiveRing::Take::Packet);
    EXPECT_EQ(h.cmdBType, 10);
    EXPECT_EQ(h.cmdSType, 3);
    EXPECT_EQ(h.orderNum, 321);
    EXPECT_EQ(body, std::string("0123456789abcdefghijklmnopqrstuvwxyz") + '\0');
    EXPECT_EQ(in.KeyIndex(), 5);  // adopted: the answer goes out with the server's key
}

}  // namespace
