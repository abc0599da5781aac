#include "netclient/Md5.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/ErrorTrap.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5, Rfc1321Vectors) {
    struct Case { std::string in, digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5::Hex(c.in), c.digest) << c.in;

    // Fed in pieces of every size across block boundaries.
    std::string text(200, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 13);
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
        Md5 m;
        for (size_t i = 0; i < text.size(); i += piece) m.Update(text.substr(i, piece));
        auto d = m.Finish();
        Md5 whole;
        whole.Update(text);
        EXPECT_EQ(d, whole.Finish()) << piece;
    }
}

TEST(MD5Text, DigestsAndTheDoubleByteTruncation) {
    EXPECT_EQ(Mod_MD5::MD5Text(u""), u"");
    EXPECT_EQ(Mod_MD5::MD5Text(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
    auto hex16 = [](const std::string& bytes) {
        std::string h = Md5::Hex(bytes);
        return std::u16string(h.begin(), h.end());
    };
    // A digest of a digest is the plain MD5 of its 32 ASCII bytes (the password form).
    EXPECT_EQ(Mod_MD5::MD5Text(u"900150983cd24fb0d6963f7d28e17f72"), hex16("900150983cd24fb0d6963f7d28e17f72"));
    // Only as many bytes as the text has characters are hashed.
    EXPECT_EQ(Mod_MD5::MD5Text(u"啊啊"), hex16("\xB0\xA1"));
    EXPECT_EQ(Mod_MD5::MD5Text(u"啊"), hex16("\xB0"));
    EXPECT_EQ(Mod_MD5::MD5Text(u"x啊"), Mod_MD5::MD5Text(u"x阿"));  // B0 A1 and B0 A2 differ in the trail byte
    EXPECT_NE(Mod_MD5::MD5Text(u"xy"), Mod_MD5::MD5Text(u"xz"));
}

TEST(MD5Text, AnsiForms) {
    EXPECT_EQ(Mod_MD5::TextToAnsiBytes(u"a啊"), std::string("a\xB0\xA1\0", 4));
    EXPECT_EQ(Mod_MD5::AnsiByteCount(u"a啊"), 3);
    EXPECT_EQ(Mod_MD5::AnsiByteCount(u""), 0);
    try {
        Mod_MD5::MD5Text(std::u16string(16384, u'啊'));
        FAIL() << "an ANSI form over 32767 bytes is refused";
    } catch (const platform::sys::VbError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
}

}  // namespace
