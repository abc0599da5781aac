// The UI writer's pieces: Base64, the byte layout of image packs, its descriptions, and a room
// type's own windows put into the shared UI description.
#include <gtest/gtest.h>

#include "tools/packwriter/ImageMaker.h"
#include "tools/uiwriter/ActWriter.h"
#include "tools/uiwriter/Base64.h"
#include "tools/uiwriter/SkinWriter.h"
#include "tools/uiwriter/UiDescription.h"
#include "tools/uiwriter/WindowOverrides.h"

namespace qx::uiwriter {
namespace {

// Reads four bytes at the 0-based offset `at`, lowest byte first; the caller keeps at + 3 inside
// the buffer. The last byte is widened to unsigned before its shift, because a value of 0x80 or
// more would not fit a signed int when moved up 24 bits.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(UiWriterBase64, EncodesAndDecodesWithPaddingAndLineBreaks) {
    struct Case {
        std::string plain, encoded;
    };
    // Lengths 0 to 4 cover the three ways a group can end: one byte left over gives two padding
    // signs, two give one, and none gives no padding. "foob" checks a full group followed by a
    // short one.
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="}}) {
        const std::vector<uint8_t> bytes(c.plain.begin(), c.plain.end());
        EXPECT_EQ(Base64Encode(bytes, 0), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), bytes);
    }
    // 100 bytes make 34 groups of four, 136 characters, so a width of 76 leaves one break inside
    // the text, after character 76. Decoding has to skip that break to give the bytes back.
    const std::vector<uint8_t> long_(100, 0xAB);
    const std::string wrapped = Base64Encode(long_, 76);
    EXPECT_EQ(wrapped.find("\r\n"), 76u);
    EXPECT_EQ(Base64Decode(wrapped), long_);
    // Refusal shows as a result that tests false: here for a sign outside the alphabet, then for
    // more data after the padding.
    EXPECT_FALSE(Base64Decode("Zm9v!"));
    EXPECT_FALSE(Base64Decode("Zg==Zg"));
}

TEST(UiWriterActPack, HeadIndexEntryFrameAndBlobLayout) {
    ActFrameSpec frame;
    frame.colour = {1, 2, 3};
    frame.alpha = {4, 5};
    frame.tranX = -2;
    frame.tranY = 3;
    frame.width = 7;
    frame.height = 9;
    // The image has key 42, the numbers 2 and 1, and one frame given. Two frame records are
    // expected in the entry, 18 bytes apart.
    const auto bytes = WriteActPack({"图", {{42, 2, 1, {frame}}}});
    EXPECT_EQ(bytes[16], 0xCDu);  // "图" in GBK: CD BC
    EXPECT_EQ(bytes[17], 0xBCu);
    EXPECT_EQ(U32(bytes, 144), 1u);
    EXPECT_EQ(U32(bytes, 148), 42u);
    const size_t entry = U32(bytes, 152) - 1;  // positions are 1-based
    // 156 is offset 148 plus the single 8-byte index item, which holds the key and the entry's
    // position.
    EXPECT_EQ(entry, 156u);
    EXPECT_EQ(bytes[entry], 2);
    EXPECT_EQ(bytes[entry + 1], 1);
    const size_t f = entry + 37;
    const size_t blob = U32(bytes, f) - 1;
    // 9 header bytes, 3 of colour and 2 of alpha make 14, the distance at which the next blob is
    // expected below.
    EXPECT_EQ(U32(bytes, f + 4), 9u + 3 + 2);
    // The two bytes read as 65534; the cast to int16_t turns that back into -2.
    EXPECT_EQ(static_cast<int16_t>(bytes[f + 8] | bytes[f + 9] << 8), -2);
    EXPECT_EQ(bytes[f + 12], 7);
    EXPECT_EQ(bytes[f + 14], 9);
    EXPECT_EQ(U32(bytes, f + 18) - 1, blob + 14);  // the second frame's blob follows the first
    EXPECT_EQ(U32(bytes, blob + 1), 3u);
    EXPECT_EQ(U32(bytes, blob + 5), 2u);
    EXPECT_EQ(bytes[blob + 9], 1);
    EXPECT_EQ(bytes[blob + 12], 4);
}

TEST(UiWriterDescription, SkinDescriptionsAndTheirErrors) {
    SkinSpec spec;
    std::string art, error;
    ASSERT_TRUE(ParseSkinDescription("skin art=a.art\nsection Buttons\n element name=B colours=1,2,3;4,5,6\n"
                                     "  piece split=0 rect=1,2,3,4 # normal\n",
                                     &spec, &art, &error));
    EXPECT_EQ(art, "a.art");
    // ASSERT rather than EXPECT, since the next line indexes element 0 of the list and a failure
    // has to end the test first.
    ASSERT_EQ(spec.sections.size(), 1u);
    EXPECT_EQ(spec.sections[0].elements[0].colours.size(), 2u);
    const std::string xml = SkinXml(spec);
    EXPECT_NE(xml.find("<Buttons1 Name=\"B\" ButtonBaseNum=\"1\" ButtonBaseStyle1=\"0\" ButtonBaseLeft1=\"1\""),
              std::string::npos);
    EXPECT_NE(xml.find("ButtonBaseColor2=\"4,5,6\""), std::string::npos);
    struct Bad {
        std::string text, error;
    };
    // Errors name the line they arise on, counted from 1: the short rect stands on the third line,
    // after a section and an element that parse.
    for (const Bad& b : {Bad{"section Nope\n", "line 1: unknown section"},
                         Bad{"piece split=1 rect=0,0,1,1\n", "line 1: piece outside an element"},
                         Bad{"section Forms\nelement name=F\npiece split=1 rect=0,0,1\n", "line 3: rect needs left,top,width,height"},
                         Bad{"frobnicate\n", "line 1: unknown keyword frobnicate"}}) {
        SkinSpec s;
        EXPECT_FALSE(ParseSkinDescription(b.text, &s, &art, &error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(UiWriterDescription, PackDescriptionsDrawTheirArtIntoColourAndAlpha) {
    const std::string dir = ::testing::TempDir();
    {
        // Closed before parsing, so that the buffered text is on disk when the description's art=
        // name is looked up in `dir`.
        FILE* f = std::fopen((dir + "/dot.art").c_str(), "w");
        std::fputs("palette r=80FF0000\nr.\n.r\n", f);
        std::fclose(f);
    }
    ActPackSpec spec;
    std::string error;
    ASSERT_TRUE(ParsePackDescription("pack name=p\nimage key=3 art=dot.art tran=1,-1 frames=2x2\n", dir, &spec, &error))
        << error;
    ASSERT_EQ(spec.images.size(), 1u);
    EXPECT_EQ(spec.images[0].key, 3u);
    EXPECT_EQ(spec.images[0].a, 2);
    EXPECT_EQ(spec.images[0].frames[0].width, 2);
    EXPECT_EQ(spec.images[0].frames[0].tranY, -1);
    EXPECT_FALSE(spec.images[0].frames[0].alpha.empty());
    EXPECT_FALSE(ParsePackDescription("image art=dot.art\n", dir, &spec, &error));
    EXPECT_EQ(error, "line 1: image needs key=<number>");
}

}  // namespace
// A room type's windows take the places of the shared description's windows of their names;
// the other windows, the root and the comments stay as written. An override of a window the
// description lacks, or a window without its closing line, is refused.
TEST(UiWriterWindowOverrides, ReplacesWindowsByNameAndRefusesUnknownOnes) {
    const std::string base =
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<root>\n"
        "  <A W=\"1\">0\n    <Lab1 X=\"1\"/>\n  </A>\n"
        "  <!-- a window's comment -->\n"
        "  <B W=\"2\">0\n    <Lab1 X=\"2\"/>\n  </B>\n"
        "  <C W=\"3\">0\n  </C>\n</root>\n";
    std::string error;
    EXPECT_EQ(ReplaceWindows(base, "<root>\n  <B W=\"20\">1\n    <Lab1 X=\"9\"/>\n    <Lab2 X=\"8\"/>\n  </B>\n</root>\n",
                             &error),
              "<?xml version=\"1.0\"?>\n<!-- c -->\n<root>\n"
              "  <A W=\"1\">0\n    <Lab1 X=\"1\"/>\n  </A>\n"
              "  <!-- a window's comment -->\n"
              "  <B W=\"20\">1\n    <Lab1 X=\"9\"/>\n    <Lab2 X=\"8\"/>\n  </B>\n"
              "  <C W=\"3\">0\n  </C>\n</root>\n");
    // The overrides come as C then A, yet the result keeps A, B, C: a window's place comes from
    // the base description, its content from the override.
    EXPECT_EQ(ReplaceWindows(base, "<root>\n  <C W=\"4\">0\n  </C>\n  <A W=\"5\">0\n  </A>\n</root>\n", &error),
              "<?xml version=\"1.0\"?>\n<!-- c -->\n<root>\n  <A W=\"5\">0\n  </A>\n"
              "  <!-- a window's comment -->\n"
              "  <B W=\"2\">0\n    <Lab1 X=\"2\"/>\n  </B>\n  <C W=\"4\">0\n  </C>\n</root>\n");
    struct Refused {
        std::string overrides, error;
    };
    for (const Refused& r : {Refused{"<root>\n  <D W=\"1\">0\n  </D>\n</root>\n", "the description has no window D"},
                             Refused{"<root>\n  <B W=\"1\">0\n</root>\n", "window B has no closing line"}}) {
        // Cleared so that the previous case's message cannot pass for this one's.
        error.clear();
        EXPECT_EQ(ReplaceWindows(base, r.overrides, &error), "") << r.overrides;
        EXPECT_EQ(error, r.error);
    }
}

}  // namespace qx::uiwriter
