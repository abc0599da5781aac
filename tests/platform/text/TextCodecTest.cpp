#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(TextCodec, GbkRoundTripsAndEncodesKnownBytes) {
    struct Case { std::u16string text; std::string gbk; };
    const Case cases[] = {
        {u"", ""},
        {u"abc 123", "abc 123"},
        {u"啊", "\xB0\xA1"},
        {u"大厅a", "\xB4\xF3\xCC\xFC" "a"},
        {u"€", "\x80"},  // GBK as Windows code page 936 holds the euro sign at 0x80
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToGbk(c.text), c.gbk);
        EXPECT_EQ(FromGbk(c.gbk), c.text);
    }
}

TEST(TextCodec, UnrepresentableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToGbk(u"a\u0E01b"), "a?b");                 // Thai letter: not in GBK
    EXPECT_EQ(ToGbk(u"x\U0001F600y"), "x?y");             // surrogate pair is one character
    EXPECT_EQ(FromGbk("a\xFF" "b"), u"a?b");              // 0xFF is no GBK lead byte
    EXPECT_EQ(FromGbk(std::string("\xB0", 1)), u"?");     // truncated double-byte character
    EXPECT_EQ(FromUtf8("a\xC3"), u"a?");
}

TEST(TextCodec, Utf8Conversions) {
    EXPECT_EQ(ToUtf8(u"大厅"), "大厅");
    EXPECT_EQ(FromUtf8("登录"), u"登录");
    EXPECT_EQ(GbkToUtf8("\xB0\xA1"), "啊");
    EXPECT_EQ(Utf8ToGbk("啊"), "\xB0\xA1");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}
