#include "netclient/Mod_MD5.h"
#include "platform/system/Md5.h"
#include "platform/system/ErrorTrap.h"

#include <gtest/gtest.h>

namespace {

TEST(MD5Text, DigestsAndTheDoubleByteTruncation) {
    EXPECT_EQ(Mod_MD5::MD5Text(u""), u"");
    EXPECT_EQ(Mod_MD5::MD5Text(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
    auto hex16 = [](const std::string& bytes) {
        std::string h = platform::sys::Md5::Hex(bytes);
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
