/*
 * Checks the built-in layout strings for (big, small) command pairs against two expected tables
 * and runs data through them. A send row is encoded by GetSendLayout and decoded again with the
 * same pairs; a receive row is decoded from a zeroed body whose count, if it has one, is set to 2.
 * A layout is a string of type;size pairs, with the body length in front when sending. Registered
 * layouts replace built-in ones, so the fixture empties the shared command tables before a test.
 */
#include "netclient/NW_BuiltinLayouts.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_Mod_RecMsg.h"
#include "netclient/NW_Mod_SendMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected send layout, shared by the small commands in smalls. The leading body length equals
// the sum of the sizes: 40;1;4;2;32;1;4; is 4 + 32 + 4 = 40 bytes in three fields.
struct SendRow {
    int big;
    std::vector<int> smalls;
    const char* layout;
    int fields;
};

// The protocol's send layouts, as the servers expect them.
const SendRow kSendRows[] = {
    {1, {1}, "40;1;4;2;32;1;4;", 3},
    {1, {2, 10, 11, 14, 30}, "1;1;1;", 1},
    {1, {3, 19}, "9;1;1;1;8;", 2},
    {1, {15}, "3;1;1;1;1;1;1;", 3},
    {2, {5, 6}, "4;1;4;", 1},
    {2, {11}, "1;1;1;", 1},
    {3, {1}, "4;1;4;", 1},
    {3, {2}, "10;1;4;1;4;1;2;", 3},
    {3, {3, 5}, "8;1;4;1;4;", 2},
    {8, {3}, "1;1;1;", 1},
    {10, {1}, "82;1;1;1;1;2;16;2;32;2;32;", 5},
    {10, {2}, "32;2;32;", 1},
    {10, {4, 7, 11, 12}, "4;1;4;", 1},
    {10, {5}, "9;1;1;1;4;1;4;", 3},
    {10, {14}, "66;1;1;2;16;2;16;2;32;1;1;", 5},
    {10, {15}, "8;1;4;1;4;", 2},
    {10, {30}, "1;1;1;", 1},
    {11, {1}, "1;1;1;", 1},
};

struct RecvRow {
    int big;
    std::vector<int> smalls;
    std::string fixed;
    std::string repeated;
    int countAt;  // body byte of the count; -1 none; 8 with int32 = true for the 32-bit count
    bool int32 = false;
};

// The expected layout is fixed plus one copy of repeated per counted item. countAt is the sum of
// the sizes before the count: in (11,2) a 1-byte and an 8-byte number come first, so it is 9.
const RecvRow kRecvRows[] = {
    {1, {1, 2, 7, 8}, "1;1;", "", -1},
    {1, {4}, "1;4;1;4;", "", -1},
    {1, {6}, "1;4;1;1;2;16;1;4;1;4;1;8;1;1;", "", -1},
    {1, {9}, "1;4;1;4;1;4;1;4;", "", -1},
    {1, {10}, "1;1;1;1;", "", -1},
    {1, {11}, "1;4;", "", -1},
    {1, {12}, "1;4;1;4;1;4;1;4;1;4;", "", -1},
    {1, {13}, "1;1;1;1;1;8;", "", -1},
    {1, {14, 18}, "1;4;1;4;1;4;", "1;4;2;16;1;4;", 8, true},
    {1, {15}, "1;1;1;1;1;1;", "", -1},
    {1, {16}, "1;1;8;0;", "", -1},
    {1, {17}, "1;1;1;1;", "", -1},
    {2, {1}, "1;1;", "1;4;", 0},
    {2, {2}, "1;4;1;4;1;1;", "", -1},
    {2, {3, 11}, "1;4;", "", -1},
    {2, {4}, "1;1;1;1;", "1;4;", 1},
    {2, {5, 6}, "1;1;1;4;", "", -1},
    {3, {1}, "1;1;", "1;4;1;4;", 0},
    {3, {2}, "1;1;1;4;1;4;1;2;", "", -1},
    {3, {3}, "1;4;1;4;1;1;", "", -1},
    {3, {4}, "1;1;", "1;4;1;8;", 0},
    {3, {5}, "1;1;1;4;1;4;", "", -1},
    {4, {1}, "1;8;", "", -1},
    {4, {2}, "1;1;1;4;1;8;", "", -1},
    {8, {1, 8}, "1;1;1;1;", "1;1;1;1;", 1},
    {8, {2, 5}, "1;1;1;1;1;1;1;1;", "", -1},
    {8, {3}, "1;1;1;1;", "", -1},
    {8, {4}, "1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", 4},
    {8, {6}, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", 6},
    {8, {7}, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;4;1;1;", "1;1;1;1;1;4;", 11},
    {10, {1}, "1;1;1;4;2;32;", "", -1},
    {10, {2}, "1;1;", "", -1},
    {10, {3}, "2;16;1;4;1;8;1;8;1;1;", "", -1},
    {10, {4}, "1;4;2;16;1;2;", "", -1},
    {10, {5}, "1;1;1;4;1;4;1;1;", "", -1},
    {10, {6}, "1;1;1;1;", "1;4;1;8;", 1},
    {10, {7}, "1;1;", "1;4;1;4;", 0},
    {10, {8}, "1;8;", "", -1},
    {10, {9}, "1;1;1;4;1;1;1;4;1;1;", "1;4;", 10},
    {10, {10}, "1;1;", "2;16;1;8;", 0},
    {10, {11, 12}, "1;1;1;4;", "", -1},
    {10, {13}, "1;1;1;8;", "", -1},
    {10, {14}, "1;1;1;1;1;4;", "", -1},
    {10, {15}, "1;1;1;4;1;4;", "", -1},
    {11, {1}, "1;1;1;4;1;1;", "1;1;1;1;", 5},
    {11, {2}, "1;1;1;8;1;1;", "1;4;1;4;", 9},
};

// Two semicolons make one pair: 1;4;1;4; has four and gives 2, an empty layout gives 0.
int Pairs(const std::string& layout) {
    int n = 0;
    for (char c : layout) n += c == ';';
    return n / 2;
}

class BuiltinLayouts : public ::testing::Test {
protected:
    void SetUp() override { NW_CmdTables::Clear(); }
};

TEST_F(BuiltinLayouts, EverySendLayoutCodesItsFields) {
    int covered = 0;
    for (const auto& row : kSendRows) {
        for (int small : row.smalls) {
            std::string fields;
            // Field i holds the text of i + 1, with a zero byte between fields but none after the
            // last. The values stay small enough for one-byte fields.
            for (int i = 0; i < row.fields; ++i) fields += (i ? std::string(1, '\0') : "") + std::to_string(i + 1);
            std::string layout;
            ASSERT_TRUE(NW_BuiltinLayouts::SendLayout(row.big, small, {}, layout));
            EXPECT_EQ(layout, row.layout) << row.big << "," << small;
            PacketHeader h;
            h.cmdBType = static_cast<int16_t>(row.big);
            h.cmdSType = static_cast<int16_t>(small);
            std::string body;
            EXPECT_TRUE(NW_Mod_SendMsg::GetSendLayout(h, fields, body)) << row.big << "," << small;
            // stoi stops at the first semicolon and so reads just the body length; the 12 header
            // bytes are added, 40 + 12 = 52 for (1,1).
            EXPECT_EQ(h.totalLen, std::stoi(row.layout) + 12);
            // The body decodes back by the same (type;size) pairs.
            std::string pairs = std::string(row.layout).substr(std::string(row.layout).find(';') + 1);
            std::vector<std::string> back;
            // The decoder wants the pairs without the leading length and a body with one extra
            // zero byte behind it. Text padding does not come back, because a text ends at its
            // first zero.
            ASSERT_TRUE(NW_Mod_RecMsg::DecodeQuiet(pairs, body + std::string(1, '\0'), back));
            ASSERT_EQ(static_cast<int>(back.size()), row.fields);
            for (int i = 0; i < row.fields; ++i) EXPECT_EQ(back[i], std::to_string(i + 1));
            ++covered;
        }
    }
    EXPECT_EQ(covered, 28);
}

TEST_F(BuiltinLayouts, PerMessageSendLayouts) {
    std::string layout;
    // The layout of (8,6) depends on the fields passed in, while the table rows are asked for with
    // none. These six fields give twelve one-byte numbers.
    ASSERT_TRUE(NW_BuiltinLayouts::SendLayout(8, 6, {"1", "2", "3", "4", "5", "3"}, layout));
    std::string expected = "12;";
    for (int i = 0; i < 12; ++i) expected += "1;1;";
    EXPECT_EQ(layout, expected);

    PacketHeader h;
    h.cmdBType = 11;
    h.cmdSType = 2;
    std::string body;
    // The explicit length 7 keeps the zero byte between the two fields from ending the string.
    ASSERT_TRUE(NW_Mod_SendMsg::GetSendLayout(h, std::string("70000\0" "0", 7), body));
    // 70000 is 0x11170, sent low byte first as 70 11 01 00; the second field adds the last 00.
    EXPECT_EQ(body, std::string("\x70\x11\x01\x00\x00", 5));

    EXPECT_FALSE(NW_BuiltinLayouts::SendLayout(8, 6, {"1", "2", "3"}, layout));  // too few fields
    EXPECT_FALSE(NW_BuiltinLayouts::SendLayout(11, 2, {"1"}, layout));
    ASSERT_TRUE(NW_BuiltinLayouts::SendLayout(10, 3, {}, layout));
    EXPECT_EQ(layout, "");  // no built-in layout: nothing is sent without a registered one
}

TEST_F(BuiltinLayouts, EveryReceiveLayoutWithItsRepeatedPart) {
    int covered = 0;
    for (const auto& row : kRecvRows) {
        for (int small : row.smalls) {
            // 64 bytes hold the longest row with two items: (1,14) needs 12 + 2 x 24 = 60. The
            // zeros also form the upper bytes of the 32-bit count, so setting its low byte to 2 is
            // enough.
            std::string body(64, '\0');
            if (row.countAt >= 0) body[row.countAt] = 2;
            std::string layout;
            ASSERT_TRUE(NW_BuiltinLayouts::RecvLayout(row.big, small, body, layout)) << row.big << "," << small;
            EXPECT_EQ(layout, row.fixed + row.repeated + row.repeated) << row.big << "," << small;
            PacketHeader h;
            h.cmdBType = static_cast<int16_t>(row.big);
            h.cmdSType = static_cast<int16_t>(small);
            std::vector<std::string> fields;
            EXPECT_TRUE(NW_Mod_RecMsg::GetRecvLayout(h, body, fields));
            EXPECT_EQ(static_cast<int>(fields.size()), Pairs(layout));
            ++covered;
        }
    }
    EXPECT_EQ(covered, 55);
}

TEST_F(BuiltinLayouts, ReceiveEdgeCases) {
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 10;
    // Count 2, then two items of 16 text bytes and an 8-byte number, 1 + 2 x 24 = 49 bytes, and
    // the extra zero byte at the end.
    std::string body = std::string(1, 2) + "abc" + std::string(13, '\0') + std::string(8, '\0') + "de" +
                       std::string(14, '\0') + std::string("\x01\0\0\0\0\0\0\0", 8) + std::string(1, '\0');
    std::vector<std::string> fields;
    ASSERT_TRUE(NW_Mod_RecMsg::GetRecvLayout(h, body, fields));
    EXPECT_EQ(fields, (std::vector<std::string>{"2", "abc", "0", "de", "1"}));

    // (1,14) with a count of 40000 in bytes 8..11: dropped without decoding.
    h.cmdBType = 1;
    h.cmdSType = 14;
    std::string big(20, '\0');
    // 40000 is 0x9C40, so byte 8 gets 40 and byte 9 gets 9C; bytes 10 and 11 stay zero.
    big[8] = static_cast<char>(40000 & 0xFF);
    big[9] = static_cast<char>(40000 >> 8);
    EXPECT_FALSE(NW_Mod_RecMsg::GetRecvLayout(h, big, fields));
    // A count byte beyond the body.
    h.cmdBType = 11;
    h.cmdSType = 2;
    // (11,2) keeps its count at byte 9, past the end of this 3-byte body.
    EXPECT_FALSE(NW_Mod_RecMsg::GetRecvLayout(h, std::string(3, '\0'), fields));
    // Pairs without a built-in receive layout.
    for (auto [b, s] : {std::pair{2, 7}, std::pair{10, 16}}) {
        h.cmdBType = static_cast<int16_t>(b);
        h.cmdSType = static_cast<int16_t>(s);
        EXPECT_FALSE(NW_Mod_RecMsg::GetRecvLayout(h, std::string(8, '\0'), fields));
    }
}

}  // namespace
