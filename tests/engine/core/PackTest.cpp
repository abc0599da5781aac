/*
 * Exercises reading pictures out of packs, each a .vnp file paired with the .pdp file its piece
 * images come from. WriteData turns a text description into such pairs, AddSource registers both
 * files, and a lookup by picture reference or resource key then loads the block it needs. Frame
 * and clip records are only borrowed from the manager, while a Picture or a piece bitmap belongs
 * to the caller and must be freed. A frame's piece offset together with its clip's piece file
 * leads to the stored image. The last test drives the bitmap cache alone, without a manager.
 */
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/resources/PieceBitmapCache.h"
#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/Fixtures.h"

using namespace quillon;
using namespace quillon::test;

namespace {
// FreeImage numbers rows from the bottom, so the row is flipped: in a bitmap 2 high, yFromTop 1
// reads row 0. The result is packed as 0xAARRGGBB, with alpha taken from rgbReserved.
uint32_t PixelAt(FIBITMAP* dib, unsigned x, unsigned yFromTop) {
    RGBQUAD q;
    FreeImage_GetPixelColor(dib, x, FreeImage_GetHeight(dib) - 1 - yFromTop, &q);
    return uint32_t(q.rgbReserved) << 24 | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
}

// Block 4:1 has a header and two pieces, 4:2 has no header, and 4:3 holds bytes that are no image.
// Several tests rely on these numbers, so a change here must be carried into their expectations.
const char* kIcons = R"(
pack icons kind=64 priority=1
  block ref=icon:4:1
    clip code=0
      frame code=0 value=100
        piece x=1 y=2 layer=3 image=png:4x2:FF112233
        piece x=5 y=6 layer=7 image=png:2x2:80FF0000
  block ref=icon:4:2
    clip code=0
      frame code=0 noheader=1
        piece image=png:3x3:FF00FF00
  block ref=icon:4:3
    clip code=0
      frame code=0
        piece image=bytes:99:0102
)";

struct Manager {
    SourceFileManager m;
    TempDir dir;
    void Add(const std::string& file) { m.AddSource(dir.File(file).c_str(), 0, 0, 0, 0); }
};

// Writes a pack whose one frame (block icon:7:1) holds the pieces described, and files it.
FrameRecord* OneFrame(Manager& s, const std::string& pieces) {
    // The pieces are appended straight after the frame line, so the caller's text has to bring its
    // own indentation and line ends. The frame is given no code, and the lookup below finds it
    // under code 0.
    WriteData(s.dir.Path(), "\npack icons kind=64\n  block ref=icon:7:1\n    clip\n      frame\n" + pieces);
    s.Add("icons.pdp");
    s.Add("icons.vnp");
    // An icon id holds its first number in the upper 32 bits and its second in the lower, so
    // icon:7:1 becomes 7 << 32 | 1.
    ResourceKey key = ResourceKey::FrameKey({64, 7ull << 32 | 1}, 0);
    return s.m.GetPicture(SourceFileManager::INFINITE_WAIT, key, false);
}
}  // namespace

TEST(PackTest, PictureFromAnIconPack) {
    Manager s;
    WriteData(s.dir.Path(), kIcons);
    s.Add("icons.pdp");
    s.Add("icons.vnp");
    PictureRef ref = IconRef(4, 1);
    Picture* pic = s.m.MakePicture(&ref);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->pieceCount, 2);
    EXPECT_EQ(pic->headerValue, 100);
    // The layer of the first piece, 3, and not that of the second, 7.
    EXPECT_EQ(pic->firstLayer, 3);
    EXPECT_EQ(pic->frames[0].x, 1.0f);
    EXPECT_EQ(pic->frames[0].y, 2.0f);
    EXPECT_EQ(pic->frames[0].width, 4.0f);
    EXPECT_EQ(pic->frames[1].height, 2.0f);
    ASSERT_NE(pic->frames[0].bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetBPP(pic->frames[0].bitmap), 32u);
    // The last pixel of the 4x2 image, bottom right, so a bitmap with the wrong size or row length
    // would show up here.
    EXPECT_EQ(PixelAt(pic->frames[0].bitmap, 3, 1), 0xFF112233u);
    EXPECT_EQ(PixelAt(pic->frames[1].bitmap, 0, 0), 0x80FF0000u);
    SourceFileManager::FreePicture(pic);
    // Null must be accepted: other tests pass the result of MakePicture on without checking it.
    SourceFileManager::FreePicture(nullptr);

    // No header: one piece at (0, 0), header fields 0.
    PictureRef second = IconRef(4, 2);
    pic = s.m.MakePicture(&second);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->pieceCount, 1);
    EXPECT_EQ(pic->headerValue, 0);
    EXPECT_EQ(pic->frames[0].x, 0.0f);
    EXPECT_EQ(pic->frames[0].width, 3.0f);
    SourceFileManager::FreePicture(pic);

    // An unreadable image keeps its place with a null bitmap.
    PictureRef third = IconRef(4, 3);
    pic = s.m.MakePicture(&third);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->frames[0].bitmap, nullptr);
    SourceFileManager::FreePicture(pic);

    // A block that does not exist gives no picture at all, unlike the unreadable image above,
    // which gives a picture lacking one bitmap.
    PictureRef missing = IconRef(4, 9);
    EXPECT_EQ(s.m.MakePicture(&missing), nullptr);
}

TEST(PackTest, RegisteredPathsOpenWithBackslashesAndAnyCase) {
    Manager s;
    WriteData(s.dir.Path(), kIcons);
    // The files were written as icons.pdp and icons.vnp, so both the separator and the letter case
    // differ from what is on disk.
    s.m.AddSource((s.dir.Path() + "\\ICONS.pdp").c_str(), 0, 0, 0, 0);
    s.m.AddSource((s.dir.Path() + "\\Icons.VNP").c_str(), 0, 0, 0, 0);
    PictureRef ref = IconRef(4, 1);
    Picture* pic = s.m.MakePicture(&ref);
    EXPECT_NE(pic, nullptr);
    SourceFileManager::FreePicture(pic);
}

TEST(PackTest, HigherPriorityWinsWhateverTheOrderAndEqualKeepsTheFirst) {
    struct Case {
        // Each pack stores its own number, 1 or 2, as the frame value, so expectedValue names the
        // pack that must win. The last case needs an unsigned comparison: read as signed,
        // 0xFFFFFFFF would be -1 and lose to 0.
        uint32_t firstPriority, secondPriority;
        int16_t expectedValue;
    } cases[] = {{1, 2, 2}, {2, 1, 1}, {3, 3, 1}, {0, 0xFFFFFFFF, 2}};
    for (const Case& c : cases) {
        // A new manager and directory for each case, or packs from earlier cases would compete as
        // well.
        Manager s;
        for (int n = 1; n <= 2; ++n) {
            uint32_t prio = n == 1 ? c.firstPriority : c.secondPriority;
            WriteData(s.dir.Path(), "pack p" + std::to_string(n) + " kind=64 priority=" + std::to_string(prio) +
                                        " tablebase=" + std::to_string(n * 100) +
                                        "\nblock ref=icon:4:1\nclip\nframe value=" + std::to_string(n) +
                                        "\npiece image=png:1x1:FF000000\n");
            s.Add("p" + std::to_string(n) + ".pdp");
            s.Add("p" + std::to_string(n) + ".vnp");
        }
        PictureRef ref = IconRef(4, 1);
        Picture* pic = s.m.MakePicture(&ref);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->headerValue, c.expectedValue) << c.firstPriority << " vs " << c.secondPriority;
        SourceFileManager::FreePicture(pic);
    }
}

TEST(PackTest, RejectedIndexFiles) {
    struct Case {
        // Each option changes one stored field of an otherwise good pack. The value 42 loads as
        // marker but is refused as piecemarker, so the two are checked against different values.
        const char* packOptions;
        bool loads;
    } cases[] = {{"", true}, {"badsize=1", false}, {"marker=41", false}, {"version=3", false},
                 {"piecemarker=42", false}, {"marker=42", true}};
    for (const Case& c : cases) {
        Manager s;
        WriteData(s.dir.Path(), std::string("pack p kind=64 ") + c.packOptions +
                                    "\nblock ref=icon:4:1\nclip\nframe\npiece image=png:1x1:FF000000\n");
        s.Add("p.pdp");
        s.Add("p.vnp");
        PictureRef ref = IconRef(4, 1);
        Picture* pic = s.m.MakePicture(&ref);
        // A refused file shows only as a failed lookup, since AddSource reports nothing here. The
        // null picture then goes to FreePicture, which accepts it.
        EXPECT_EQ(pic != nullptr, c.loads) << c.packOptions;
        SourceFileManager::FreePicture(pic);
    }
}

TEST(PackTest, PiecePositionsBiasByKindAndCode) {
    Manager s;
    WriteData(s.dir.Path(), R"(
pack looks kind=16
  block ref=k16:7
    clip
      frame code=0x000101 width=10 height=20
        piece x=310 y=320 layer=2 image=png:1x1:FF000000
pack parts kind=8 tablebase=50
  block ref=k8:3:9
    clip code=2
      frame code=0x02000001
        piece x=301 y=302 image=png:1x1:FF000000
      frame code=0x05000002
        piece x=301 y=302 image=png:1x1:FF000000
pack equip kind=32 tablebase=90
  block ref=k32:5
    clip
      frame code=0x000001
        piece x=300 y=300 layer=12 image=png:1x1:FF000000
)");
    // Each pack's name in the description is also the base name of its two files.
    for (const char* f : {"looks", "parts", "equip"}) {
        s.Add(std::string(f) + ".pdp");
        s.Add(std::string(f) + ".vnp");
    }
    ResourceKey k16 = ResourceKey::FrameKey({16, 7}, 0x000101);
    FrameRecord* f16 = s.m.GetPicture(SourceFileManager::INFINITE_WAIT, k16, true);
    ASSERT_NE(f16, nullptr);
    // Kind 16 positions are stored with 300 added: 310 and 320 come back as 10 and 20. Icon packs,
    // kind 64, have no such bias, so their x=1 stays 1.
    EXPECT_EQ(f16->pieces[0].x, 10);
    EXPECT_EQ(f16->pieces[0].y, 20);
    EXPECT_EQ(f16->width, 10);  // kinds 8 and 16 keep their size at header offset 12
    EXPECT_EQ(f16->height, 20);

    // Kind 8 ids shift the first number by 31 bits, not by 32 as icon ids do; k8:3:9 becomes 3 <<
    // 31 | 9.
    ResourceKey pack8(8, 3ull << 31 | 9);
    // Both frames sit in the same clip and store x=301, so the frame code alone decides:
    // 0x02000001 has the 300 taken off and gives 1, while 0x05000002 keeps 301.
    for (auto [code, x] : {std::pair<uint32_t, int>{0x02000001, 1}, {0x05000002, 301}}) {
        ResourceKey k = ResourceKey::FrameKey(pack8, code);
        FrameRecord* f = s.m.GetPicture(SourceFileManager::INFINITE_WAIT, k, true);
        ASSERT_NE(f, nullptr) << std::hex << code;
        EXPECT_EQ(f->pieces[0].x, x) << std::hex << code;
    }
    ResourceKey k32 = ResourceKey::FrameKey({32, 5}, 1);
    FrameRecord* f32 = s.m.GetPicture(SourceFileManager::INFINITE_WAIT, k32, true);
    ASSERT_NE(f32, nullptr);
    // Kind 32 takes 300 off the position and also 10 off the layer, so the stored 300 and 12
    // become 0 and 2.
    EXPECT_EQ(f32->pieces[0].x, 0);
    EXPECT_EQ(f32->pieces[0].layer, 2);
}

TEST(PackTest, BlocksLoadLazilyAndOnce) {
    Manager s;
    WriteData(s.dir.Path(), R"(
pack looks kind=16
  block ref=k16:1
    clip
      frame code=1 value=11
        piece image=png:2x2:FF000000
      frame code=2 value=12
        piece image=png:2x2:FF000000
  block ref=k16:2
    clip
      frame code=1
        piece image=png:2x2:FF000000
)");
    s.Add("looks.pdp");
    s.Add("looks.vnp");
    // Registering the pack reads none of the bytes counted here; its two blocks are only noted as
    // pending until a lookup asks for one.
    EXPECT_EQ(s.m.PackBytesRead(), 0u);
    EXPECT_EQ(s.m.PendingPackEntries(4), 2u);
    ResourceKey a = ResourceKey::FrameKey({16, 1}, 1);
    FrameRecord* fa = s.m.GetPicture(SourceFileManager::INFINITE_WAIT, a, false);
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(fa->headerValue, 11);
    uint64_t read = s.m.PackBytesRead();
    EXPECT_GT(read, 0u);
    // The lookup loaded block k16:1 with both of its frames and left k16:2 pending.
    EXPECT_EQ(s.m.PendingPackEntries(4), 1u);
    ResourceKey b = ResourceKey::FrameKey({16, 1}, 2);
    FrameRecord* fb = s.m.GetPicture(SourceFileManager::INFINITE_WAIT, b, false);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->headerValue, 12);
    EXPECT_EQ(s.m.PackBytesRead(), read);  // the block was read once
    ResourceKey missing = ResourceKey::FrameKey({16, 1}, 3);
    // Code 3 is not in the loaded block. The miss must be answered from memory, and the byte count
    // below confirms that it starts no new read.
    EXPECT_EQ(s.m.GetPicture(SourceFileManager::INFINITE_WAIT, missing, false), nullptr);
    EXPECT_EQ(s.m.PackBytesRead(), read);
}

TEST(PackTest, ClipRecordsCarryAnchorsExtrasAndTheirPieceFile) {
    Manager s;
    WriteData(s.dir.Path(), R"(
pack parts kind=8
  block ref=k8:1:1
    clip code=3 3d=1 anchor=310,320,0,5,300,300 box=290,280,340,350 extra=1,2,7,8,9
      frame code=0x03000000
        piece x=300 y=300 image=png:1x1:FF000000
    clip code=4 anchor=0,0,0,0,0,0
      frame code=0x04000000
        piece image=png:1x1:FF000000
)");
    s.Add("parts.pdp");
    s.Add("parts.vnp");
    // A kind 8 key made from the block's two numbers and the clip code. It names a whole clip, so
    // the lookup returns a ClipRecord and not a single frame.
    ResourceKey key = ResourceKey::MakeKind8(1, 1, 3);
    ClipRecord* c = s.m.GetPictureByKey(true, key, SourceFileManager::INFINITE_WAIT);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flag3D, 1);
    EXPECT_EQ(c->frameCount, 1u);
    // The anchors are x, y pairs with the same bias of 300: 310,320 becomes 10,20. The pair 0,5
    // counts as absent, while 300,300 is present and lies at the origin.
    EXPECT_TRUE(c->points[0].present);
    EXPECT_EQ(c->points[0].x, 10);
    EXPECT_EQ(c->points[0].y, 20);
    EXPECT_FALSE(c->points[1].present);
    EXPECT_TRUE(c->points[2].present);
    EXPECT_TRUE(c->boxPresent);
    // Box sides lose 300 as well and may turn negative: 290 gives -10 and 350 gives 50.
    EXPECT_EQ(c->box[0], -10);
    EXPECT_EQ(c->box[3], 50);
    // The first two extra numbers are the counts, 1 and 2; the values 7, 8 and 9 follow as one
    // list, and the slot after them reads 0.
    EXPECT_EQ(c->countA, 1);
    EXPECT_EQ(c->countB, 2);
    EXPECT_EQ(c->extra[0], 7u);
    EXPECT_EQ(c->extra[2], 9u);
    EXPECT_EQ(c->extra[3], 0u);
    ResourceKey other = ResourceKey::MakeKind8(1, 1, 4);
    ClipRecord* c4 = s.m.GetPictureByKey(false, other, SourceFileManager::INFINITE_WAIT);
    ASSERT_NE(c4, nullptr);
    // This clip has no box or extra line, and its anchors are all zero, so each of these must read
    // as absent and not as a point at -300.
    EXPECT_FALSE(c4->boxPresent);
    EXPECT_FALSE(c4->points[0].present);
    EXPECT_EQ(c4->countA, 0);
}

TEST(PackTest, FramesWithBrokenPieceListsAreNotFiled) {
    Manager s;
    WriteData(s.dir.Path(), R"(
pack looks kind=16
  block ref=k16:1
    clip
      frame code=1 list=1
        piece image=png:1x1:FF000000
        piece image=png:1x1:FF000000
      frame code=2 pieces=0
        piece image=png:1x1:FF000000
      frame code=3 pieces=3
        piece image=png:1x1:FF000000
      frame code=4
        piece image=png:1x1:FF000000
)");
    s.Add("looks.pdp");
    s.Add("looks.vnp");
    // Frame 1 has a changed list field, frame 2 claims no pieces and frame 3 claims three but has
    // one. Frame 4 shares their block and must still be filed, so one bad frame may not end the
    // reading of the block.
    for (uint32_t code : {1u, 2u, 3u}) {
        ResourceKey k = ResourceKey::FrameKey({16, 1}, code);
        EXPECT_EQ(s.m.GetPicture(SourceFileManager::INFINITE_WAIT, k, false), nullptr) << code;
    }
    ResourceKey ok = ResourceKey::FrameKey({16, 1}, 4);
    EXPECT_NE(s.m.GetPicture(SourceFileManager::INFINITE_WAIT, ok, false), nullptr);
}

TEST(PackTest, ImageRecordTypes) {
    Manager s;
    // The checks below address the pieces by their position in this list, so new ones belong at
    // the end.
    FrameRecord* f = OneFrame(s, R"(        piece image=jpegmask:4x4:FFFFFFFF:128
        piece image=raw:2x2:FF0000FF
        piece image=bmp:2x1:FF336699
        piece image=tga:2x1:40336699
        piece image=jpg:2x2:FFFFFFFF imagelen=100000
)");
    ASSERT_NE(f, nullptr);
    // An image offset means something only within its own piece file, so the two are always passed
    // together.
    PackFile* pdp = f->clip->pieceFile;

    FIBITMAP* masked = s.m.MakePieceBitmap(pdp, f->pieces[0].imageOffset);
    ASSERT_NE(masked, nullptr);
    uint32_t px = PixelAt(masked, 1, 1);
    // The mask value 128 becomes the alpha of the JPEG's pixels. JPEG is lossy, hence the margin
    // of 2.
    EXPECT_NEAR(static_cast<int>(px >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>(px & 0xFF), 255, 2);
    FreeImage_Unload(masked);

    const uint8_t* raw = nullptr;
    uint32_t len = 0;
    // Returns 1 and hands out the stored bytes for a raw record, but 0 for the masked JPEG further
    // down, which can only be had as a bitmap.
    EXPECT_EQ(s.m.ReadRawPiece(f->pieces[1].imageOffset, pdp, &raw, &len), 1);
    ASSERT_GE(len, 8u);
    // A PNG file starts with an 8-byte signature whose second byte is the letter P.
    EXPECT_EQ(raw[1], 'P');  // the PNG file as stored
    EXPECT_EQ(s.m.ReadRawPiece(f->pieces[0].imageOffset, pdp, &raw, &len), 0);

    FIBITMAP* bmp = s.m.MakePieceBitmap(pdp, f->pieces[2].imageOffset);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(PixelAt(bmp, 1, 0), 0xFF336699u);
    FreeImage_Unload(bmp);
    FIBITMAP* tga = s.m.MakePieceBitmap(pdp, f->pieces[3].imageOffset);
    ASSERT_NE(tga, nullptr);
    // The alpha of 0x40 has to survive decoding, whereas the bitmap above comes out opaque.
    EXPECT_EQ(PixelAt(tga, 0, 0), 0x40336699u);
    FreeImage_Unload(tga);
    // A record claiming more bytes than the file holds fails without reading past it.
    EXPECT_EQ(s.m.MakePieceBitmap(pdp, f->pieces[4].imageOffset), nullptr);
    EXPECT_EQ(s.m.ReadRawPiece(f->pieces[4].imageOffset, pdp, &raw, &len), 0);
}

// The work buffer starts at 1 MB and grows to a larger record; records read after it still come
// whole out of the grown buffer.
TEST(PackTest, ARecordLargerThanTheWorkBufferIsReadWhole) {
    Manager s;
    FrameRecord* f = OneFrame(s, R"(        piece image=bmp:700x700:FF336699:FF102030
        piece image=raw:2x2:FF0000FF
        piece image=bmp:2x1:FF336699
)");
    ASSERT_NE(f, nullptr);
    PackFile* pdp = f->clip->pieceFile;

    // 700 x 700 pixels at 3 bytes each are 1,470,000 bytes, more than the 1,048,576 of the
    // starting buffer.
    FIBITMAP* big = s.m.MakePieceBitmap(pdp, f->pieces[0].imageOffset);  // 1.47 MB as a bitmap file
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(FreeImage_GetWidth(big), 700u);
    // The image uses two colours, and the corners alternate between them. Checking all four covers
    // both ends of the first and last rows, so a record cut off at the old buffer size would fail.
    const struct {
        unsigned x, y;
        uint32_t colour;
    } corners[] = {{0, 0, 0xFF336699u}, {699, 0, 0xFF102030u}, {0, 699, 0xFF102030u}, {699, 699, 0xFF336699u}};
    for (const auto& c : corners) EXPECT_EQ(PixelAt(big, c.x, c.y), c.colour) << c.x << "," << c.y;
    FreeImage_Unload(big);

    const uint8_t* raw = nullptr;
    uint32_t len = 0;
    // Two small records follow the large one, one taken raw and one decoded, to check that neither
    // picks up what the large one left behind.
    EXPECT_EQ(s.m.ReadRawPiece(f->pieces[1].imageOffset, pdp, &raw, &len), 1);
    ASSERT_GE(len, 8u);
    EXPECT_EQ(raw[1], 'P');
    FIBITMAP* small = s.m.MakePieceBitmap(pdp, f->pieces[2].imageOffset);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(PixelAt(small, 1, 0), 0xFF336699u);
    FreeImage_Unload(small);
}

// There is no expectation inside the loop: a cut pack may give a picture or null, and the test
// passes if nothing crashes. It is worth most when run under a memory checker.
TEST(PackTest, TruncatedPacksNeverReadOutOfBounds) {
    TempDir dir;
    WriteData(dir.Path(), kIcons);
    std::vector<uint8_t> vnp = ReadAll(dir.File("icons.vnp"));
    std::vector<uint8_t> pdp = ReadAll(dir.File("icons.pdp"));
    for (size_t cut = 0; cut < pdp.size(); cut += 7) {
        for (int which = 0; which < 2; ++which) {
            std::vector<uint8_t> v = vnp, p = pdp;
            // Only one of the two files is cut in each round, the other staying whole. A cut at or
            // past the end of the chosen file would change nothing and is skipped.
            std::vector<uint8_t>& t = which ? v : p;
            if (cut >= t.size()) continue;
            t.resize(cut);
            // Keep the stored size consistent so the index itself is read.
            if (t.size() >= 8) {
                // The file size is stored in bytes 4 to 7, lowest byte first. A cut at 301, which
                // is 0x12D, writes 2D 01 00 00.
                uint32_t n = static_cast<uint32_t>(t.size());
                for (int i = 0; i < 4; ++i) t[4 + i] = static_cast<uint8_t>(n >> (8 * i));
            }
            WriteAll(dir.File("t.vnp"), v);
            WriteAll(dir.File("t.pdp"), p);
            SourceFileManager m;
            m.AddSource(dir.File("t.pdp").c_str(), 0, 0, 0, 0);
            m.AddSource(dir.File("t.vnp").c_str(), 0, 0, 0, 0);
            for (uint32_t n = 1; n <= 3; ++n) {
                PictureRef ref = IconRef(4, n);
                SourceFileManager::FreePicture(m.MakePicture(&ref));
            }
        }
    }
}

TEST(PackTest, SourceTypesAndLooseSources) {
    struct {
        const char* path;
        int32_t type;
    } cases[] = {{"data/", 0},        {"data\\", 0},     {"a.act", 1},  {"a.vnp", 2},  {"a.voc", 3},
                 {"a.cfg", 4},        {"a.sdc", 5},      {"a.mmc", 6},  {"a.png", 10}, {"a.bmp", 11},
                 {"a.dds", 12},       {"a.jpg", 13},     {"a.tga", 14}, {"a.tif", 15}, {"a.cur", 16},
                 {"a.ani", 17},       {"a.eqc", 18},     {"a.pte", 19}, {"a.pdp", 20}, {"a.ptb", 21},
                 {"a.ttc", 100},      {"", 100}};
    // The type comes from the end of the path: a closing slash or backslash gives 0, a known
    // extension its own number, and anything else, the empty path included, 100.
    for (const auto& c : cases) EXPECT_EQ(SourceFileManager::FileTypeOf(c.path), c.type) << c.path;

    SourceFileManager m;
    m.AddSource("/Install/Music/", 7, 0, 0, 0);
    m.AddSource("/Install/fonts/SimSun.TTC", 12, 1, 2, 3);
    m.AddSource("/Install/map/Mini.PNG", 11, 0, 0, 0);
    // A null path is still filed, which is why group 12 holds two entries below.
    m.AddSource(nullptr, 12, 0, 0, 0);
    const auto* fonts = m.GetLooseSources(12);
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->size(), 2u);
    EXPECT_EQ((*fonts)[0].path, "/Install/fonts/SimSun.TTC");  // opened under its own case
    EXPECT_EQ((*fonts)[0].type, 100);
    EXPECT_EQ((*fonts)[0].n1, 1);
    EXPECT_EQ((*fonts)[0].n3, 3);
    // The upper-case extension in Mini.PNG is recognised, just as .png is.
    EXPECT_EQ(m.GetLooseSources(11)->at(0).type, 10);
    EXPECT_EQ(m.GetLooseSources(7)->at(0).type, 0);
    // A group that was never given a source returns null, not an empty list, so callers must check
    // before using it.
    EXPECT_EQ(m.GetLooseSources(3), nullptr);
}

TEST(PackTest, FrameThreadLookupGivesUpWhileTheManagerIsBusy) {
    Manager s;
    WriteData(s.dir.Path(), kIcons);
    s.Add("icons.pdp");
    s.Add("icons.vnp");
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        s.m.Mutex().lock();
        held = true;
        while (!release) std::this_thread::yield();
        s.m.Mutex().unlock();
    });
    while (!held) std::this_thread::yield();
    // Building a key from a null reference must not crash; the key itself is replaced two lines
    // below.
    ResourceKey key = ResourceKey::FromPictureRef(nullptr);
    PictureRef ref = IconRef(4, 1);
    key = ResourceKey::FromPictureRef(&ref);
    // Null here means the wait ran out, which looks the same as a missing frame. The identical
    // call after the release proves that the frame was there.
    EXPECT_EQ(s.m.GetPicture(1, key, false), nullptr);
    release = true;
    holder.join();
    EXPECT_NE(s.m.GetPicture(1, key, false), nullptr);
}

// A picture asked for again (a hover look going back and forth) is not decoded again: each
// answer has bitmaps of its own with the pixels of the first, whatever the caller did to those.
TEST(PackTest, APictureAskedForAgainCopiesThePiecesDecodedBefore) {
    Manager s;
    WriteData(s.dir.Path(), kIcons);
    s.Add("icons.pdp");
    s.Add("icons.vnp");
    PictureRef ref = IconRef(4, 1);
    Picture* first = s.m.MakePicture(&ref);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.m.PiecesDecoded(), 2u);
    RGBQUAD black{};
    // Row 0 is the bottom one, so this blackens the pixel that PixelAt reads as (3, 1) in the
    // second picture below. Shared pixels would make that check fail.
    FreeImage_SetPixelColor(first->frames[0].bitmap, 3, 0, &black);
    Picture* again = s.m.MakePicture(&ref);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(s.m.PiecesDecoded(), 2u);
    // Freed before the second picture is read, so bitmaps that still leaned on the first would be
    // caught.
    SourceFileManager::FreePicture(first);
    ASSERT_NE(again->frames[0].bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetBPP(again->frames[0].bitmap), 32u);
    EXPECT_EQ(PixelAt(again->frames[0].bitmap, 3, 1), 0xFF112233u);
    EXPECT_EQ(PixelAt(again->frames[1].bitmap, 0, 0), 0x80FF0000u);
    SourceFileManager::FreePicture(again);
    // An unreadable image is tried again, and stays without a bitmap.
    PictureRef unreadable = IconRef(4, 3);
    // Two rounds, because a failed decode must leave nothing behind that the second request could
    // mistake for a bitmap.
    for (int k = 0; k < 2; ++k) {
        Picture* pic = s.m.MakePicture(&unreadable);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->frames[0].bitmap, nullptr);
        SourceFileManager::FreePicture(pic);
    }
}

// The kept pieces are bounded by a count and by bytes; the one used longest ago goes first, and
// one larger than the byte limit is never kept.
TEST(PackTest, KeptPiecesStayWithinTheirLimits) {
    // These pointers are bare numbers, not objects, so the test works only while the cache
    // compares them and never follows them.
    const auto key = [](uintptr_t n) { return reinterpret_cast<const PackFile*>(n); };
    // The width is also written into the red channel, so a copy reveals which piece it came from.
    // One row of 32-bit pixels takes 4 bytes per pixel of width.
    const auto bitmap = [](unsigned w) {
        FIBITMAP* b = FreeImage_Allocate(w, 1, 32);
        RGBQUAD q{};
        q.rgbRed = static_cast<BYTE>(w);
        FreeImage_SetPixelColor(b, 0, 0, &q);
        return b;
    };
    // Unloads the bitmap after reading it, because each copy belongs to the caller.
    const auto red = [](FIBITMAP* b) {
        RGBQUAD q{};
        FreeImage_GetPixelColor(b, 0, 0, &q);
        FreeImage_Unload(b);
        return int(q.rgbRed);
    };
    PieceBitmapCache cache(2, 64);  // two pieces of 16 pixels
    // Pieces 2 and 3 fill the count of two. Copying 2 makes 3 the oldest, so keeping 4 pushes 3
    // out. Piece 17 is refused and must push out nothing, which leaves 2 and 4.
    for (unsigned w : {2u, 3u, 4u, 17u}) {
        FIBITMAP* b = bitmap(w);
        cache.Keep(key(1), w, b);
        // The original is released at once, so the cache has to hold a copy of its own.
        FreeImage_Unload(b);
        if (w == 3u) {
            ASSERT_EQ(red(cache.Copy(key(1), 2)), 2);  // piece 2 used again
        }
    }
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Copy(key(1), 3), nullptr);  // used longest ago
    EXPECT_EQ(cache.Copy(key(1), 17), nullptr);  // 68 bytes: never kept
    EXPECT_EQ(red(cache.Copy(key(1), 2)), 2);
    EXPECT_EQ(red(cache.Copy(key(1), 4)), 4);
    // The offset matches a kept piece but the file does not; a piece is found only by both.
    EXPECT_EQ(cache.Copy(key(2), 4), nullptr);  // another file
    // Bytes: beside a piece of 13 pixels there is no room for the one of 4.
    FIBITMAP* wide = bitmap(13);
    // 13 pixels take 52 bytes. Piece 2 goes first as the one used longest ago, but piece 4 with
    // its 16 bytes would still make 68, over the limit of 64, so it goes too and one piece
    // remains.
    cache.Keep(key(3), 0, wide);
    FreeImage_Unload(wide);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(red(cache.Copy(key(3), 0)), 13);
    EXPECT_EQ(cache.Copy(key(1), 4), nullptr);
}
