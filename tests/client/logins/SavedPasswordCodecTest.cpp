#include "client/logins/SavedPasswordCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/system/ErrorTrap.h"
#include "tests/client/logins/UserinfoFixture.h"

using namespace Mod_DEs;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

int OverflowNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::sys::VbError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace

// Stored forms of passwords under one machine code (known answers of a separate model of the
// construction), their lengths, and the way back.
TEST(SavedPasswordCodec, StoredFormsAndRoundTrip) {
    struct Case { std::u16string password; std::u16string stored; };
    const Case cases[] = {
        {u"", u""},
        {u"abc", u"6B409902BD4DC60A"},
        {u"password", u"B157DB429B1B8A96"},  // 8 bytes: no extra block
        {u"12345678abcdefgh1", u"4A8751D156E5C000BF09323E0887D1BD3CA293D0BA4694E3"},
        {u"密码abc", u"94D9E997D310109B"},     // GBK: 2 + 2 + 3 bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptString(c.password, kMachine), c.stored);
        EXPECT_EQ(DecryptString(c.stored, kMachine), c.password);
    }
}

TEST(SavedPasswordCodec, LengthOfTheStoredForm) {
    struct Case { size_t bytes; size_t digits; };
    const Case cases[] = {{1, 16}, {7, 16}, {8, 16}, {9, 32}, {16, 32}, {17, 48}, {64, 128}};
    for (const auto& c : cases) {
        const std::u16string stored = EncryptString(std::u16string(c.bytes, u'x'), kMachine);
        EXPECT_EQ(stored.size(), c.digits) << c.bytes;
        for (char16_t ch : stored)
            EXPECT_TRUE((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')) << c.bytes;
    }
    // Equal 8-byte blocks give equal 16-digit groups; equal passwords equal forms.
    const std::u16string twice = EncryptString(u"abcdefghabcdefgh", kMachine);
    EXPECT_EQ(twice.substr(0, 16), twice.substr(16));
    EXPECT_EQ(EncryptString(u"abcdefgh", kMachine), twice.substr(0, 16));
}

// Seeded: every text of printable characters and GBK Chinese characters up to 64 bytes comes
// back under the key it was stored with, and not under another machine code.
TEST(SavedPasswordCodec, RoundTripProperty) {
    std::mt19937 rng(25);
    const std::u16string chinese = u"密码用户登录游戏大厅";
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        size_t bytes = 0;
        const size_t target = 1 + rng() % 64;
        while (bytes < target) {
            if (rng() % 4 == 0 && bytes + 2 <= 64) {
                text += chinese[rng() % chinese.size()];
                bytes += 2;
            } else {
                text += static_cast<char16_t>(33 + rng() % 94);
                bytes += 1;
            }
        }
        const std::u16string stored = EncryptString(text, kMachine);
        ASSERT_EQ(stored.size(), 16 * ((bytes + 7) / 8));
        ASSERT_EQ(DecryptString(stored, kMachine), text);
        EXPECT_NE(DecryptString(stored, u"0000000000000000"), text);
    }
}

TEST(SavedPasswordCodec, ZeroBytesAreDropped) {
    // A NUL inside the text is lost along with the padding.
    EXPECT_EQ(DecryptString(EncryptString(std::u16string(u"ab\0cd", 5), kMachine), kMachine),
              u"abcd");
    std::vector<uint8_t> out{9};
    RemoveZeroBytes(std::vector<uint8_t>{0, 1, 0, 2, 3, 0}, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    RemoveZeroBytes(std::vector<uint8_t>(8, 0), out);
    EXPECT_TRUE(out.empty());
}

// The digit arithmetic of the stored form's reader, as the original has it.
TEST(SavedPasswordCodec, HexDigitRules) {
    struct Case { std::string digits; bool ok; std::vector<uint8_t> bytes; int error; };
    const Case cases[] = {
        {"", true, {}, 0},
        {"00FF7A", true, {0x00, 0xFF, 0x7A}, 0},
        {"0a", true, {42}, 0},         // "a" is worth 42
        {"0:", true, {3}, 0},          // codes 58..64 are worth 3..9
        {"a0", false, {}, 6},          // 16 * 42 is no byte
        {"G0", false, {}, 6},          // 16 * 16
        {"0/", false, {}, 6},          // below "0"
        {"ABC", false, {}, 0},         // odd: refused, output left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        std::vector<uint8_t> digits = Bytes(c.digits);
        std::vector<uint8_t> out{0xEE};
        bool ok = false;
        EXPECT_EQ(OverflowNumber([&] { ok = HexToBytes(digits, out); }), c.error);
        if (c.error) {
            EXPECT_EQ(out, std::vector<uint8_t>{0xEE});
            continue;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(out, c.ok ? c.bytes : std::vector<uint8_t>{0xEE});
        if (ok && c.digits == "00FF7A") {
            // Each digit code is overwritten with its value.
            EXPECT_EQ(digits, (std::vector<uint8_t>{0, 0, 15, 15, 7, 10}));
            std::vector<uint8_t> back;
            EXPECT_TRUE(BytesToHex(c.bytes, back));
            EXPECT_EQ(back, Bytes("00FF7A"));
        }
    }
}

// What the file holds is outside input: anything that is not upper-case hexadecimal of even
// length reads as no password, never as garbage or an error.
TEST(SavedPasswordCodec, StoredFormsThatAreNotHexReadAsNothing) {
    const std::u16string good = EncryptString(u"secret", kMachine);
    std::u16string lower = good;
    for (auto& c : lower)
        if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    const std::u16string cases[] = {
        good.substr(0, 15),               // odd length
        u"0",
        lower,                            // lower case is not the stored form
        u"a0a0a0a0a0a0a0a0",              // would overflow in the digit arithmetic
        u"ZZZZZZZZZZZZZZZZ",
        u"00000000 0000000",
        u"密码密码",
        good.substr(0, 14) + u"G0",
    };
    for (const auto& c : cases) EXPECT_EQ(DecryptString(c, kMachine), u"");
    EXPECT_EQ(DecryptString(good, kMachine), u"secret");
}

TEST(SavedPasswordCodec, LengthLimits) {
    EXPECT_EQ(EncryptString(std::u16string(16384, u'x'), kMachine).size(), 32768u);
    EXPECT_EQ(OverflowNumber([] { EncryptString(std::u16string(16385, u'x'), kMachine); }), 6);
    EXPECT_EQ(OverflowNumber([] { DecryptString(std::u16string(32770, u'0'), kMachine); }), 6);
    // Even length that is not whole blocks: filled up, decrypted, not refused.
    EXPECT_NO_THROW(DecryptString(u"0123456789", kMachine));
}
