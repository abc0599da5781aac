/*
 * Feeds ParsePeerActions one script holding every accepted form and checks the resulting actions
 * in script order, then a set of malformed lines that must be refused.
 */
#include "tools/hallpeer/PeerAction.h"

#include <gtest/gtest.h>

namespace {

TEST(PeerActions, ScriptLines) {
    std::vector<PeerAction> a;
    ASSERT_TRUE(ParsePeerActions("send 10 30 hex:00 ; sendf 10 1 1;1;1;4;2;32; 0|123|张 ; garbage 5 ; "
                                 "burst 10 2 hex:05 3 ; raw hex:FF FF 0c ; close ; reset",
                                 a));
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].kind, PeerAction::Kind::Send);
    EXPECT_EQ(a[0].bytes, std::string(1, '\0'));
    EXPECT_EQ(a[1].big, 10);
    // The format's widths 1, 4 and 32 apply to the values 0, 123 and 张, so 123 (0x7B) starts at
    // byte 1.
    EXPECT_EQ(a[1].bytes.size(), 1u + 4 + 32);
    EXPECT_EQ(a[1].bytes.substr(1, 4), std::string("\x7B\0\0\0", 4));
    EXPECT_EQ(a[1].bytes.substr(5, 3), std::string("\xD5\xC5\0", 3));  // GBK on the wire
    EXPECT_EQ(a[2].kind, PeerAction::Kind::Garbage);
    EXPECT_EQ(a[2].count, 5);
    EXPECT_EQ(a[3].kind, PeerAction::Kind::Burst);
    EXPECT_EQ(a[3].count, 3);
    EXPECT_EQ(a[4].bytes, "\xFF\xFF\x0C");
    EXPECT_EQ(a[5].kind, PeerAction::Kind::Close);
    EXPECT_EQ(a[6].kind, PeerAction::Kind::Reset);

    // In turn: no body, half a hex byte, a zero repeat, an unknown word, a negative count.
    for (const char* bad : {"send 10", "send 10 1 hex:0", "burst 10 1 hex:00 0", "jump 1 2", "garbage -1"}) {
        std::vector<PeerAction> b;
        EXPECT_FALSE(ParsePeerActions(bad, b)) << bad;
    }
}

}  // namespace
