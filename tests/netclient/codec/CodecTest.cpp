/*
 * Drives the body encoder and decoder with layouts given in the tests, then checks that registered
 * layouts take precedence, and last the text and number helpers. Encoding takes text fields joined
 * by zero bytes and fills a body; decoding takes a body plus one zero byte and returns text
 * fields. A failed decoding adds a line to a log file. The log folder and the command tables are
 * global state, so the fixture sets them before a test and resets them after it.
 */
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_Mod_Data.h"
#include "netclient/NW_Mod_RecMsg.h"
#include "netclient/NW_Mod_SendMsg.h"
#include "netclient/NetErrorLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The loop variable must be unsigned: with a signed char, a byte such as B0 would be negative and
// c >> 4 would index before the digits.
std::string Hex(const std::string& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : b) {
        if (!s.empty()) s += ' ';
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

// Takes ints so that bytes above 7F and zero bytes can be listed freely; a plain literal would end
// at its first zero.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        NW_CmdTables::Clear();
        dir_ = std::filesystem::temp_directory_path() /
               ("qx_codec_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A log left by an earlier run would add to the line count, so the folder starts empty.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        NW_ErrorLog::SetFolder(dir_.string());
    }
    void TearDown() override {
        NW_ErrorLog::SetFolder("");
        std::filesystem::remove_all(dir_);
        NW_CmdTables::Clear();
    }
    // A log that does not exist gives a failed stream and counts as 0 lines.
    int LogLines() {
        std::ifstream in(dir_ / "qrNet.ostrallog");
        int n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        return n;
    }
    std::filesystem::path dir_;
};

struct EncodeCase {
    const char* name;
    std::string layout;
    std::string fields;  // GBK, joined by zero bytes
    std::string body;    // hex
    bool ok;
};

TEST_F(CodecTest, EncodeTable) {
    using namespace std::string_literals;
    // Type 1 is a number stored low byte first, 2 a text filled up to its width with a zero byte
    // and blanks, 4 two 16-bit numbers, 8 a text to the end of the body. A text longer than its
    // width is written whole and moves what follows: 20 characters in 2;16; put the next number at
    // offset 20. Fractions round half to even, 2.5 to 2 and 3.5 to 4. Two bytes drop the upper
    // bits, 65537 - 65536 = 1, while 256 in one byte fails.
    const EncodeCase cases[] = {
        {"text padded", "16;2;16;", "abcde", "61 62 63 64 65 00 20 20 20 20 20 20 20 20 20 20", true},
        {"text exactly the width", "16;2;16;", "0123456789abcdef",
         "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66", true},
        {"long text pushes the next field", "24;2;16;1;4;", "0123456789abcdefghij\0"s "7",
         "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 67 68 69 6A 07 00 00 00", true},
        {"double-byte text", "8;2;8;", "\xB0\xA1\xB0\xA1", "B0 A1 B0 A1 00 20 20 20", true},
        {"-1 in four bytes", "4;1;4;", "-1", "FF FF FF FF", true},
        {"-1 in eight bytes", "8;1;8;", "-1", "FF FF FF FF FF FF FF FF", true},
        {"eight-byte value", "8;1;8;", "5000000000", "00 F2 05 2A 01 00 00 00", true},
        {"two bytes keep the low 16 bits", "2;1;2;", "65537", "01 00", true},
        {"pair of 16-bit numbers", "4;4;4;", "300\\7", "2C 01 07 00", true},
        {"leading number, blanks skipped", "3;1;1;1;1;1;1;", " 12abc\0"s "2.5\0"s "3.5", "0C 02 04", true},
        {"no number reads 0", "1;1;1;", "abc", "00", true},
        {"text to the end", "5;8;x;", "ab", "61 62 00 00 00", true},
        {"unknown type writes nothing", "2;3;1;1;1;", "9\0"s "5", "05 00", true},
        {"256 in one byte stops", "2;1;1;1;1;", "256\0"s "5", "00 00", false},
        {"missing field stops", "2;1;1;1;1;", "5", "05 00", false},
        {"empty text is one empty field", "4;2;4;", "", "00 20 20 20", true},
        {"empty number field reads 0", "1;1;1;", "", "00", true},
        {"empty text then a missing field", "5;2;4;1;1;", "", "00 20 20 20 00", false},
        {"empty text between fields", "6;1;1;2;4;1;1;", "7\0"s "\0"s "9", "07 00 20 20 20 09", true},
        {"beyond 32 bits stops", "4;1;4;", "2147483648", "00 00 00 00", false},
        {"byte past the body stops", "2;1;4;", "1", "01 00", false},
        {"text width past the body stops", "4;2;1000000000;", "ab", "61 62 00 20", false},
        {"pair without its second part", "4;4;4;", "300", "00 00 00 00", false},
    };
    for (const auto& c : cases) {
        PacketHeader h;
        h.cmdBType = 200;
        h.cmdSType = 200;
        std::string body;
        bool ok = NW_Mod_SendMsg::EncodeByLayout(c.layout, h, c.fields, body);
        EXPECT_EQ(ok, c.ok) << c.name;
        // The body is compared on failure too: it keeps what was written before the stop and its
        // zero filling, as in 05 00 when the second field is missing.
        EXPECT_EQ(Hex(body), c.body) << c.name;
        EXPECT_EQ(h.totalLen, static_cast<int>(body.size()) + 12) << c.name;
    }
}

struct DecodeCase {
    const char* name;
    std::string layout;
    std::string body;  // the body proper; the extra zero byte is added
    std::vector<std::string> fields;
    bool ok;
};

TEST_F(CodecTest, DecodeTable) {
    // The result has one slot per pair, filled from the front. 1;3; reads no bytes and fills no
    // slot, so the 6 lands first and the last slot stays empty; a failure also leaves its slot
    // empty. 4;1; splits 85 hex, 133 = 1 x 128 + 5, into 1 and 5. Numbers print with 15
    // significant digits, so 2^52 = 4503599627370496 becomes 4.5035996273705E+15.
    const DecodeCase cases[] = {
        {"num4 above 2^31", "1;4;", Bytes({0x01, 0x00, 0x00, 0x80}), {"2147483649"}, true},
        {"num1 num2", "1;1;1;2;", Bytes({0xFF, 0x34, 0x12}), {"255", "4660"}, true},
        {"pair of one byte", "4;1;", Bytes({0x85}), {"1\\5"}, true},
        {"pair of two bytes", "4;2;", Bytes({0x01, 0x02}), {"2\\1"}, true},
        {"pair of 16-bit numbers", "4;4;", Bytes({0x2C, 0x01, 0x07, 0x00}), {"300\\7"}, true},
        {"four bytes last first", "16;4;", Bytes({0xC0, 0xA8, 0x01, 0x02}), {"2\\1\\168\\192"}, true},
        {"text stops at zero, next at width", "2;8;1;1;", Bytes({'a', 'b', 0, 1, 2, 3, 4, 5, 7}), {"ab", "7"}, true},
        {"double-byte text", "2;4;", Bytes({0xB0, 0xA1, 0x41, 0x42}), {"\xB0\xA1" "AB"}, true},
        {"lead byte before zero gives nothing", "8;0;", Bytes({0x41, 0xB0}), {"A"}, true},
        {"text to the end", "1;1;8;0;", Bytes({3, 'h', 'i'}), {"3", "hi"}, true},
        {"num1 on the extra zero byte", "1;1;1;1;", Bytes({5}), {"5", "0"}, true},
        {"num8 below 1E+15", "1;8;", Bytes({0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0}), {"5000000000"}, true},
        {"num8 in exponent form", "1;8;", Bytes({0, 0, 0, 0, 0, 0, 0x10, 0}), {"4.5035996273705E+15"}, true},
        {"num 16 below 2^31", "1;16;", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}), {"2147483647"}, true},
        {"num 16 reaching 2^31 fails", "1;16;", Bytes({0, 0, 0, 0x80, 0, 0, 0, 0}), {""}, false},
        {"read past the body fails", "1;4;", Bytes({1}), {""}, false},
        {"fields before a failure stay", "1;1;1;4;", Bytes({9}), {"9", ""}, false},
        {"unknown size gives no field", "1;3;1;1;", Bytes({6}), {"6", ""}, true},
    };
    int failures = 0;
    for (const auto& c : cases) {
        PacketHeader h;
        // No layout is registered for (200,201), so the one passed in is used.
        h.cmdBType = 200;
        h.cmdSType = 201;
        std::vector<std::string> out;
        // The decoder may read the extra zero byte: 1;1;1;1; on the single byte 5 yields 5 and 0,
        // while 1;4; runs past it and fails.
        bool ok = NW_Mod_RecMsg::DecodeByLayout(c.layout, h, c.body + std::string(1, '\0'), out);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(out, c.fields) << c.name;
        if (!c.ok) ++failures;
    }
    EXPECT_EQ(LogLines(), failures);  // one line in qrNet.ostrallog per failed decoding
}

TEST_F(CodecTest, FailureLogLineNamesPairAndBytes) {
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 3;
    h.orderNum = 77;
    std::vector<std::string> out;
    // One body byte and the extra zero are too short for a 4-byte number, so this call fails and
    // logs.
    EXPECT_FALSE(NW_Mod_RecMsg::DecodeByLayout("1;4;", h, Bytes({1, 0}), out));
    std::ifstream in(dir_ / "qrNet.ostrallog", std::ios::binary);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("ErrMsg:", 0), 0u);
    EXPECT_NE(line.find(",DecodeMsg,Mod_RecMsg At Line "), std::string::npos);
    // The literal is split before 10 because those digits would otherwise extend the hex escape.
    EXPECT_NE(line.find("\xD6\xB8\xC1\xEE\xB4\xF3\xBA\xC5\xA3\xBA" "10"), std::string::npos);  // 指令大号：10
    EXPECT_NE(line.find("-1-0"), std::string::npos);
}

TEST_F(CodecTest, RegisteredLayoutWinsAndNoLayoutCodesNothing) {
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 2;
    std::string body;
    NW_CmdTables::SetSendCmd(10, 2, "1;1;1;");
    ASSERT_TRUE(NW_Mod_SendMsg::GetSendLayout(h, "7", body));
    EXPECT_EQ(Hex(body), "07");
    // The registered layout makes a one-byte body, 1 + 12 = 13; the built-in 32;2;32; would give
    // 44.
    EXPECT_EQ(h.totalLen, 13);

    PacketHeader none;
    none.cmdBType = 10;
    none.cmdSType = 3;
    EXPECT_FALSE(NW_Mod_SendMsg::GetSendLayout(none, "1", body));
    EXPECT_EQ(none.totalLen, 0);
    // body still held 07 from the call above, so the failed call has emptied it.
    EXPECT_TRUE(body.empty());

    // Receiving: an entry replaces the built-in layout of the pair.
    NW_CmdTables::SetRecvCmd(10, 2, "1;2;");
    std::vector<std::string> out;
    // The layout passed in would give 1; the registered 1;2; reads 01 02 as 0x0201 = 513.
    EXPECT_TRUE(NW_Mod_RecMsg::DecodeByLayout("1;1;", h, Bytes({1, 2, 0}), out));
    EXPECT_EQ(out, std::vector<std::string>{"513"});
}

TEST(NW_Mod_Data, TextHelpers) {
    EXPECT_EQ(NW_Mod_Data::AnsiByteLength(u"ab啊"), 4);
    EXPECT_EQ(NW_Mod_Data::PadToBytes(u"啊", 4), u"啊  ");
    EXPECT_EQ(NW_Mod_Data::PadToBytes(u"abcdef", 4), u"abcdef");
    // The exponent is read as part of the number, -12.5 x 10, and reading stops at the x.
    EXPECT_EQ(NW_Mod_Data::LeadingNumber("  -12.5e1x"), -125);
    EXPECT_EQ(NW_Mod_Data::LeadingNumber("x12"), 0);
    EXPECT_EQ(NW_Mod_Data::RoundHalfEven(2.5), 2);
    EXPECT_EQ(NW_Mod_Data::RoundHalfEven(-3.5), -4);
    // 1e15 needs 16 digits and switches to exponent form; the value one below it has 15 and stays
    // plain.
    EXPECT_EQ(NW_Mod_Data::NumberText(1e15), "1E+15");
    EXPECT_EQ(NW_Mod_Data::NumberText(999999999999999.0), "999999999999999");
    EXPECT_EQ(NW_Mod_Data::NumberText(18446744073709551615.0), "1.84467440737096E+19");
}

}  // namespace
