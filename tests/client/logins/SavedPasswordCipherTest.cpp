#include "client/logins/SavedPasswordCipher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/system/ErrorTrap.h"

using namespace Mod_DEs;

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

uint64_t Block(const std::string& hex) {
    return std::stoull(hex, nullptr, 16);
}

std::vector<uint8_t> Encrypt(std::vector<uint8_t> data, const std::u16string& key) {
    std::vector<uint8_t> out{0xEE};
    EncryptBytes(data, key, out);
    return out;
}

}  // namespace

// The block core with the departures switched off is DES as FIPS 46-3 has it: the classic
// worked example and two known answers, both ways.
TEST(SavedPasswordCipher, StandardFormMatchesPublishedDesVectors) {
    struct Case { const char* key; const char* plain; const char* cipher; };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    };
    const detail::Variant standard{1, true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::vector<uint8_t> key = FromHex(c.key);
        const detail::KeySchedule ks = detail::MakeKeySchedule(key.data());
        EXPECT_EQ(detail::CryptBlock(Block(c.plain), ks, standard, false), Block(c.cipher));
        EXPECT_EQ(detail::CryptBlock(Block(c.cipher), ks, standard, true), Block(c.plain));
    }
}

// Known answers of the stored construction (last expansion entry bit 16, halves not exchanged),
// computed by a separate bit-by-bit model of the steps; a key text is cut to its first 8 bytes.
TEST(SavedPasswordCipher, KnownAnswersOfTheStoredConstruction) {
    struct Case { std::u16string key; const char* plain; const char* cipher; };
    const Case cases[] = {
        {u"0123456789abcdef", "0000000000000000", "142F3732BF7F0103"},
        {u"8d777f385d3dfec8", "70617373776F7264", "B157DB429B1B8A96"},
        {u"", "0000000000000000", "F4EBD889E80270A7"},
        {u"abc", "4142434445464748", "CC8949B727BFA82F"},
        {u"d41d8cd9", "0123456789ABCDEF", "EB5A86AEA58EA5C1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHex(Encrypt(FromHex(c.plain), c.key)), c.cipher);
        std::vector<uint8_t> data = FromHex(c.cipher), plain;
        DecryptBytes(data, c.key, plain);
        EXPECT_EQ(ToHex(plain), c.plain);
    }
}

// Neither departure is optional: standard DES does not read what this cipher writes, nor the
// other way round.
TEST(SavedPasswordCipher, NotInterchangeableWithStandardDes) {
    uint8_t key[8];
    detail::KeyBytes(u"8d777f38", key);
    const detail::KeySchedule ks = detail::MakeKeySchedule(key);
    const detail::Variant standard{1, true};
    const detail::Variant stored;
    const uint64_t plain = Block("70617373776F7264");
    const uint64_t ours = detail::CryptBlock(plain, ks, stored, false);
    const uint64_t theirs = detail::CryptBlock(plain, ks, standard, false);
    EXPECT_NE(ours, theirs);
    EXPECT_NE(detail::CryptBlock(ours, ks, standard, true), plain);
    EXPECT_NE(detail::CryptBlock(theirs, ks, stored, true), plain);
    // Each departure alone changes the result as well.
    EXPECT_NE(detail::CryptBlock(plain, ks, detail::Variant{1, false}, false), ours);
    EXPECT_NE(detail::CryptBlock(plain, ks, detail::Variant{kExpansionLastBit, true}, false), ours);
}

TEST(SavedPasswordCipher, PaddingExtendsTheCallersArray) {
    struct Case { size_t in; size_t out; };
    const Case cases[] = {{1, 8}, {3, 8}, {5, 8}, {8, 8}, {9, 16}, {13, 16}, {16, 16}, {17, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<uint8_t> data(c.in, 0x5A), enc, dec;
        EncryptBytes(data, u"key", enc);
        ASSERT_EQ(data.size(), c.out);
        EXPECT_EQ(enc.size(), c.out);
        for (size_t i = c.in; i < c.out; ++i) EXPECT_EQ(data[i], 0);
        std::vector<uint8_t> short_cipher(enc.begin(), enc.begin() + static_cast<long>(c.in));
        if (c.in % 8 != 0) {
            // Cipher text that is not whole blocks is filled up too, its last block then
            // meaningless.
            DecryptBytes(short_cipher, u"key", dec);
            EXPECT_EQ(short_cipher.size(), c.out);
            EXPECT_EQ(dec.size(), c.out);
        }
        DecryptBytes(enc, u"key", dec);
        EXPECT_EQ(dec, data);
    }
}

TEST(SavedPasswordCipher, BlocksAndKeys) {
    const std::vector<uint8_t> twice = FromHex("31323334353637383132333435363738");
    const std::vector<uint8_t> enc = Encrypt(twice, u"k");
    EXPECT_EQ(std::vector<uint8_t>(enc.begin(), enc.begin() + 8),
              std::vector<uint8_t>(enc.begin() + 8, enc.end()));  // ECB: equal blocks alike
    EXPECT_EQ(Encrypt(twice, u"k"), enc);                          // deterministic

    const std::vector<uint8_t> data = FromHex("0011223344556677");
    // Only the first 8 GBK bytes count; a short key is filled up with zero bytes.
    EXPECT_EQ(Encrypt(data, u"abcdefgh"), Encrypt(data, u"abcdefghXYZ"));
    EXPECT_EQ(Encrypt(data, u"abc"), Encrypt(data, std::u16string(u"abc\0\0\0\0\0", 8)));
    EXPECT_EQ(Encrypt(data, u""), Encrypt(data, std::u16string(8, u'\0')));
    EXPECT_EQ(Encrypt(data, u"密码12345"), Encrypt(data, u"密码1234"));  // 2 + 2 + 4 bytes
    EXPECT_NE(Encrypt(data, u"abcdefgh"), Encrypt(data, u"abcdefgj"));  // 0x68 vs 0x6A
    // The lowest bit of each key byte is not used: "a" (0x61) and "`" (0x60) agree.
    EXPECT_EQ(Encrypt(data, u"aaaaaaaa"), Encrypt(data, u"````````"));
}

// Decryption is the exact inverse of encryption for every length up to 64 bytes, under keys of
// every length up to 12 bytes (seeded).
TEST(SavedPasswordCipher, DecryptInvertsEncryptProperty) {
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        for (size_t len = 1; len <= 64; ++len) {
            std::u16string key;
            const size_t keyLen = (round * 7 + len) % 13;
            for (size_t i = 0; i < keyLen; ++i) key += static_cast<char16_t>(byte(rng) % 95 + 32);
            std::vector<uint8_t> data(len);
            for (auto& b : data) b = static_cast<uint8_t>(byte(rng));
            std::vector<uint8_t> padded = data, enc, dec;
            EncryptBytes(padded, key, enc);
            DecryptBytes(enc, key, dec);
            ASSERT_EQ(dec, padded) << "len " << len << " round " << round;
            ASSERT_TRUE(std::equal(data.begin(), data.end(), dec.begin()));
        }
    }
}

TEST(SavedPasswordCipher, LengthLimitIsTheOverflowError) {
    std::vector<uint8_t> ok(32760, 1), big(32761, 1), out;
    EXPECT_NO_THROW(EncryptBytes(ok, u"k", out));
    EXPECT_EQ(out.size(), 32760u);
    try {
        DecryptBytes(big, u"k", out);
        FAIL() << "no error";
    } catch (const platform::sys::VbError& e) {
        EXPECT_EQ(e.Number(), platform::sys::err::kOverflow);
    }
    std::vector<uint8_t> empty;
    EncryptBytes(empty, u"k", out);
    EXPECT_TRUE(out.empty());
}
