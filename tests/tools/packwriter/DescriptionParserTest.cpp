/*
 * Checks the path from description text to packed bytes: ParseDescription fills a Description or
 * names the faulty line, and BuildPack and BuildDefinition turn its entries into file images. The
 * tests read those images back through U16 and U32, following stored offsets from index to block,
 * list and record. Those offsets count from 1, so each is reduced by one before use, and some are
 * relative to the enclosing block or table instead of the file. The last test builds its pack by
 * hand, without a description.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

using namespace qx::packwriter;

namespace {
// Reads low byte first. Each byte is widened before its shift because a top byte of 0x80 or more
// would not fit a signed int. The caller must keep at + 3 inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
}  // namespace

TEST(DescriptionParserTest, ErrorsNameTheLine) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {{"pack\n", "line 1: pack without a name"},
                 {"\n\nclip code=1\n", "line 3: 'clip' outside a block"},
                 {"pack p\nblock ref=nothing:1\n", "line 2: unknown reference form 'nothing:1'"},
                 {"pack p kind=x1\n", "line 1: bad number 'x1'"},
                 {"pack p\nblock\nclip\nframe\npiece image=png:0x0:FF000000\n", "line 5: bad image 'png:0x0:FF000000'"},
                 {"cfg a.cfg\nrow v=1\n", "line 2: 'row' outside an mmc table"},
                 {"wibble\n", "line 1: unknown statement 'wibble'"}};
    for (const auto& c : cases) {
        Description d;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, d, &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

TEST(DescriptionParserTest, ReferenceForms) {
    struct {
        const char* ref;
        // The first byte is the form's tag. The k forms' numbers follow high byte first, while
        // icon's 26 is stored low byte first. Some forms drop a high bit: k8 turns 0x81000009 into
        // 1, 0, 0, 9, and k2 turns 0x1004 into 0, 4.
        std::vector<uint8_t> bytes;
    } cases[] = {{"icon:26:5:0x0102", {64, 26, 0, 0, 0, 5, 0, 0, 1, 2}},
                 {"k16:0x0102030405", {16, 1, 2, 3, 4, 5}},
                 {"k32:7", {32, 0, 0, 0, 7}},
                 {"k128:0x01000002", {128, 1, 0, 0, 2}},
                 {"k8:3:0x81000009", {8, 0, 3, 1, 0, 0, 9}},
                 {"k4:0x1234", {4, 0, 0, 0, 0, 0, 0x12, 0x34}},
                 {"k2:1:2:3:0x1004", {2, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4}},
                 {"hex:0102", {1, 2}}};
    for (const auto& c : cases) {
        Description d;
        std::string error;
        ASSERT_TRUE(ParseDescription(std::string("pack p\nblock ref=") + c.ref + "\n", d, &error)) << error;
        std::vector<uint8_t> want = c.bytes;
        // A block's reference has a fixed 16 bytes, so padding the expectation also checks that
        // the unused tail is zero.
        want.resize(16, 0);
        EXPECT_EQ(std::vector<uint8_t>(d.packs[0].blocks[0].ref, d.packs[0].blocks[0].ref + 16), want) << c.ref;
    }
}

TEST(PackWriterTest, IndexHeadersAndOffsets) {
    Description d;
    std::string error;
    ASSERT_TRUE(ParseDescription(R"(
pack p kind=16 priority=9 tablebase=40
  block ref=k16:1
    clip code=2
      frame code=0x000101 value=77
        piece x=5 y=6 layer=7 image=bytes:1:0A0B0C
)", d, &error)) << error;
    PackBytes b = BuildPack(d.packs[0]);
    // .vnp header: marker, kind, stored size, version 2, priority, count.
    EXPECT_EQ(U16(b.vnp, 2), 16);
    EXPECT_EQ(U32(b.vnp, 4), b.vnp.size());
    EXPECT_EQ(U32(b.vnp, 8), 2u);
    EXPECT_EQ(U32(b.vnp, 12), 9u);
    EXPECT_EQ(U32(b.vnp, 16), 1u);
    // The index entry at 88 holds the 16-byte reference, then the block's offset in the file.
    size_t block = U32(b.vnp, 88 + 16) - 1;
    EXPECT_EQ(b.vnp[block], 16);                 // the block starts with its reference
    EXPECT_EQ(U16(b.vnp, block + 24), 1);        // one clip
    EXPECT_EQ(b.vnp[block + 26], 2);             // clip code
    EXPECT_EQ(U32(b.vnp, block + 28), 40u);      // frame-table id from the table base
    EXPECT_EQ(U32(b.vnp, block + 40), 1u);       // frame count
    EXPECT_EQ(U32(b.vnp, block + 44), 0x101u);   // frame code
    // This offset is relative to the block, not to the file.
    size_t header = block + U32(b.vnp, block + 48) - 1;
    EXPECT_EQ(U16(b.vnp, header), 1);            // piece count
    EXPECT_EQ(U16(b.vnp, header + 10), 77);      // header value
    EXPECT_EQ(U16(b.vnp, header + 52), 5);       // piece x
    // .pdp: entry id 40, table with one pair whose piece list points at the record.
    EXPECT_EQ(U32(b.pdp, 4), b.pdp.size());
    // The same id 40 stands in the .vnp clip, which ties the clip to this frame table.
    EXPECT_EQ(U32(b.pdp, 88), 40u);
    size_t table = U32(b.pdp, 92) - 1;
    EXPECT_EQ(U32(b.pdp, table + 4), 1u);
    EXPECT_EQ(U32(b.pdp, table + 8), 0x101u);
    size_t list = table + U32(b.pdp, table + 12) - 1;
    EXPECT_EQ(U16(b.pdp, list), 1);
    EXPECT_EQ(U32(b.pdp, list + 2), 3u);  // data length
    // Relative to the table, like the list's offset, and not to the list that holds it.
    size_t record = table + U32(b.pdp, list + 6) - 1;
    EXPECT_EQ(b.pdp[record], 1);
    EXPECT_EQ(U32(b.pdp, record + 1), 3u);
    // The data 0A0B0C follows nine bytes of record header.
    EXPECT_EQ(b.pdp[record + 9], 0x0A);
}

TEST(PackWriterTest, DefinitionHeaders) {
    Description d;
    std::string error;
    ASSERT_TRUE(ParseDescription(R"(
cfg a.cfg priority=3
  effect id=5
    layer n=100 data=AABB
sdc a.sdc
mmc a.mmc
pte a.pte kind=50
ptb a.ptb count=9
)", d, &error)) << error;
    struct {
        int16_t kind, version;
        uint32_t count;
    } want[] = {{4, 2, 1}, {5, 1, 0}, {6, 2, 0}, {50, 1, 0}, {21, 1, 9}};
    for (size_t i = 0; i < d.definitions.size(); ++i) {
        std::vector<uint8_t> b = BuildDefinition(d.definitions[i]);
        ASSERT_GE(b.size(), 104u);
        EXPECT_EQ(U16(b, 0), want[i].kind);
        EXPECT_EQ(U16(b, 2), want[i].version);
        EXPECT_EQ(U32(b, 12), want[i].count);
    }
    std::vector<uint8_t> cfg = BuildDefinition(d.definitions[0]);
    EXPECT_EQ(U32(cfg, 8), 3u);
    EXPECT_EQ(U32(cfg, 104), 5u);                     // effect id
    // Counted from the start of the file; the length after it is 2 for AABB.
    size_t data = U32(cfg, 104 + 20) - 1;            // first entry's offset
    EXPECT_EQ(U32(cfg, 104 + 24), 2u);
    EXPECT_EQ(cfg[data], 0xAA);
}

// A 3D file stored as it stands: no record header, the piece's data length is the file's.
TEST(PackWriterTest, BarePiecesKeepTheirBytes) {
    const std::string path = ::testing::TempDir() + "/bare_piece.bin";
    const std::vector<uint8_t> file = {0x01, 0x03, 0x02, 0x00, 0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(WriteBytes(path, file));
    ImageSpec image;
    ASSERT_TRUE(ParseImage("data:" + path, image, "."));
    EXPECT_TRUE(image.bare);
    EXPECT_EQ(image.data, file);

    PackSpec pack;
    pack.name = "bare";
    pack.kind = 16;
    BlockSpec block;
    // The same tag byte that the k16 reference form writes.
    block.ref[0] = 16;
    ClipSpec clip;
    FrameSpec frame;
    frame.code = 0x010000;
    PieceSpec piece;
    piece.image = image;
    frame.pieces.push_back(piece);
    clip.frames.push_back(frame);
    block.clips.push_back(clip);
    pack.blocks.push_back(block);
    const PackBytes bytes = BuildPack(pack);
    const size_t table = U32(bytes.pdp, 88 + 4) - 1;  // the first table's block
    // Holds only for a table of one frame, whose list directly follows the single pair.
    const size_t entry = table + 8 + 8 + 2;           // after the pair and the list's count
    EXPECT_EQ(U32(bytes.pdp, entry), file.size());
    const size_t record = table + U32(bytes.pdp, entry + 4) - 1;
    // Compares from the record's first byte, so a header in front of the data would shift it and
    // fail here.
    EXPECT_EQ(std::vector<uint8_t>(bytes.pdp.begin() + long(record), bytes.pdp.begin() + long(record + file.size())),
              file);
}
