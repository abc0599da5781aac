// UI description files: the Base64 reader with its quirks, and the attribute value readers.
#include <gtest/gtest.h>

#include <fstream>

#include "client/FormValues.h"
#include "client/Mod_Form.h"
#include "tests/hall/common/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every row goes through the same decoder, and refused text ends as an empty vector, just like
// empty text, so a caller can't tell the two apart. Short groups still give three bytes: in "QQ"
// both letters stand for 16, which makes 0x41, and the two missing places fill the rest with
// zeros.
TEST(FormBase64, DecoderCases) {
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"QUJD", {0x41, 0x42, 0x43}},
        {"QUJDRA==", {0x41, 0x42, 0x43, 0x44}},
        {"QUJDREU=", {0x41, 0x42, 0x43, 0x44, 0x45}},
        {"QQ", {0x41, 0x00, 0x00}},                 // missing places count 0
        {"QQ==QUI=", {0x41, 0x41, 0x42}},           // groups after padding go on
        {"QU\r\nJD", {0x41, 0x42, 0x43}},           // CR LF pairs vanish
        {"QUJD\nQUJD", {}},                         // a lone LF spoils everything
        {"QUJD\rQUJD", {}},
        {"QUJD QUJD", {}},
        {"QUJD*", {}},
        {"=QUJ", {}},                               // "=" at place 1: no byte
        {"Q=JD", {}},                               // "=" at place 2: no byte
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Mod_Form::Base64Decode(c.text), c.bytes) << c.text;
    // The first break falls between two groups of four and the second ends the text, whereas the
    // "QU\r\nJD" row above breaks inside a group.
    const std::string unsplit = "5Lit5paH5qCH562+";
    EXPECT_EQ(Mod_Form::Base64Decode("5Lit5paH\r\n5qCH562+\r\n"), Mod_Form::Base64Decode(unsplit));
}

class FormFile : public TempFolderTest {};

// Missing, empty and malformed files all come back as an empty string, so the result alone does
// not say which it was. In bad.xml a single LF in place of CR LF loses the whole text, although
// its three groups are valid.
TEST_F(FormFile, ReadBase64FileGivesGbkTextOrNothing) {
    // "<a>中</a>" in GBK is 3C 61 3E D6 D0 3C 2F 61 3E.
    std::ofstream(Path("ui.xml"), std::ios::binary) << "PGE+1tA8L2E+\r\n";
    std::ofstream(Path("empty.xml"), std::ios::binary);
    std::ofstream(Path("bad.xml"), std::ios::binary) << "PGE+1tA8L2E+\n";
    EXPECT_EQ(Mod_Form::ReadBase64File(Path("ui.xml")), u"<a>\u4e2d</a>");
    EXPECT_EQ(Mod_Form::ReadBase64File(Path("UI.XML")), u"<a>\u4e2d</a>");  // letter case of the name ignored
    EXPECT_EQ(Mod_Form::ReadBase64File(Path("empty.xml")), u"");
    EXPECT_EQ(Mod_Form::ReadBase64File(Path("bad.xml")), u"");
    EXPECT_EQ(Mod_Form::ReadBase64File(Path("none.xml")), u"");
}

TEST(FormValues, NumbersBooleansAndFailures) {
    using Mod_Form::AttrText;
    // `bits` sets the range and the sign bit: &H8000 is -32768 at 16 bits, and 70000 fits only at
    // 32. Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The strict reader
    // refuses text that is not wholly a number, where the other takes the leading digits or 0.
    struct Case {
        AttrText text;
        int bits;
        std::optional<int32_t> number, strict;
    } cases[] = {
        {u"&HFF", 32, 255, 255},
        {u"&H8000", 16, -32768, -32768},
        {u"&HFFFF0000", 32, -65536, -65536},
        {u"12abc", 32, 12, std::nullopt},
        {u"2.5", 32, 2, 2},
        {u"3.5", 32, 4, 4},
        {u"-2.5", 32, -2, -2},
        {u" 7", 16, 7, 7},
        {u"70000", 16, std::nullopt, std::nullopt},
        {u"70000", 32, 70000, 70000},
        {u"abc", 32, 0, std::nullopt},
        {u"", 32, 0, std::nullopt},
        {u"True", 32, 0, std::nullopt},
        {u"&H123456789", 32, std::nullopt, std::nullopt},
        {std::nullopt, 32, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string label = c.text ? platform::text::ToUtf8(*c.text) : "<absent>";
        EXPECT_EQ(Mod_Form::NumberValue(c.text, c.bits), c.number) << label;
        EXPECT_EQ(Mod_Form::StrictNumberValue(c.text, c.bits), c.strict) << label;
    }
    // True is -1, and a nonzero number such as 2 becomes -1 too. Empty text fails here, while
    // NumberValue reads it as 0.
    struct Flag {
        AttrText text;
        std::optional<int16_t> value;
    } flags[] = {{u"True", -1}, {u"false", 0}, {u"TRUE", -1}, {u"0", 0}, {u"2", -1},
                 {u"yes", std::nullopt}, {u"", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const Flag& f : flags) EXPECT_EQ(Mod_Form::BooleanValue(f.text), f.value);
}

}  // namespace
