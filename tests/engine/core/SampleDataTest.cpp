/*
 * Builds the sample packs from their descriptions and checks that the pictures can be made from
 * them. Both descriptions are parsed and written into one temporary folder, and the resulting
 * files are registered with a single SourceFileManager. Pictures are then requested by reference
 * or by id, compared in piece count, size or anchor, and handed back through FreePicture.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/Fixtures.h"
#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

using namespace quillon;
using namespace quillon::test;

// The sample installation's packs load and hold what the clients ask for.
TEST(SampleDataTest, FirstPackHoldsCursorsIconsGlyphsAndCards) {
    const std::string basePath = std::string(::qx::test::SourceDir()) + "/data/pack/base.desc";
    // The folder has no trailing slash, so one is added when the card description's path is put
    // together.
    const std::string folder = basePath.substr(0, basePath.rfind('/'));
    TempDir dir;
    // The first pack's description, and the card pack's beside it.
    for (const std::string& descPath : {basePath, folder + "/cards.desc"}) {
        std::ifstream in(descPath);
        // Fatal on purpose: without the description, every check further down would fail for the
        // wrong reason.
        ASSERT_TRUE(in) << descPath;
        std::stringstream text;
        text << in.rdbuf();
        qx::packwriter::Description d;
        std::string error;
        ASSERT_TRUE(qx::packwriter::ParseDescription(text.str(), d, &error, folder)) << error;
        ASSERT_TRUE(qx::packwriter::WriteDescription(d, dir.Path(), &error)) << error;
    }

    SourceFileManager m;
    // Each description yields a .pdp and a .vnp, and a picture needs its pack's pair, so all four
    // are added before the first request.
    for (const char* f : {"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"}) m.AddSource(dir.File(f).c_str(), 0, 0, 0, 0);
    struct {
        PictureRef ref;
        // The expected number of pieces; icon 1 of group 4 is the one case with two.
        int pieces;
    } cases[] = {{IconRef(4, 1), 2},        {IconRef(4, 2), 1},       {IconRef(4, 3), 1},
                 {IconRef(4, 4), 1},        {IconRef(4, 5), 1},       {IconRef(6, 6), 1},
                 {IconRef(6, 7), 1},        {IconRef(6, 8), 1},       {IconRef(7, 110), 1},
                 {IconRef(7, 111), 1},      {IconRef(26, 1, u'1'), 1}, {IconRef(26, 1, u'+'), 1},
                 {IconRef(9, 1), 1},        {IconRef(9, 2), 1},       {IconRef(9, 3), 1},
                 {IconRef(9, 4), 1}};
    for (const auto& c : cases) {
        Picture* pic = m.MakePicture(&c.ref);
        // Byte 1 is the group and byte 5 the lowest byte of the number. The casts make them print
        // as numbers instead of characters.
        ASSERT_NE(pic, nullptr) << int(c.ref.bytes[1]) << ":" << int(c.ref.bytes[5]);
        EXPECT_EQ(pic->pieceCount, c.pieces);
        for (int i = 0; i < pic->pieceCount; ++i) EXPECT_NE(pic->frames[i].bitmap, nullptr);
        SourceFileManager::FreePicture(pic);
    }
    // Group 26 keeps the character in its key, so an undrawn 9 is not found even though 1 and + of
    // the same number are.
    PictureRef noGlyph = IconRef(26, 1, u'9');
    EXPECT_EQ(m.MakePicture(&noGlyph), nullptr);
    for (uint32_t suit = 1; suit <= 4; ++suit) {
        // The look holds the suit in its high byte and the value in its low byte, so suit 2 with
        // value 1 is 0x201.
        Picture* card = m.MakePictureById(ResourceKey::MakeKind16(suit * 256 + 1, 1, 1, 0));
        ASSERT_NE(card, nullptr) << suit;
        EXPECT_EQ(card->frames[0].x, 0.0f);
        EXPECT_EQ(card->frames[0].width, 24.0f);
        SourceFileManager::FreePicture(card);
    }
    // The desk's cards: every face and the back (look 1), body part 3, in hand (action 3) and
    // played out (action 2), 72 x 100 with the anchor in the middle of the bottom edge.
    std::vector<uint32_t> looks{1};
    // Here the suits are single bits, not 1 to 4 as above. Four suits of 13 values make 52 looks;
    // with the back and the two added below there are 55, each tried with two actions.
    for (uint32_t suit : {1u, 2u, 4u, 8u})
        for (uint32_t value = 3; value <= 15; ++value) looks.push_back(suit * 256 + value);
    looks.push_back(16 * 256 + 17);
    looks.push_back(16 * 256 + 18);
    for (uint32_t look : looks)
        for (int action : {3, 2}) {
            Picture* card = m.MakePictureById(ResourceKey::MakeKind16(look, 3, 1, action));
            ASSERT_NE(card, nullptr) << std::hex << look << " " << action;
            EXPECT_EQ(card->frames[0].width, 72.0f);
            EXPECT_EQ(card->frames[0].height, 100.0f);
            // Half of the width 72 to the left of the anchor, whereas the cards above start at 0.
            EXPECT_EQ(card->frames[0].x, -36.0f);
            SourceFileManager::FreePicture(card);
        }
}
