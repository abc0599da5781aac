/*
 * Pins down how ResourceKey packs picture references into 64-bit ids, with a different bit layout
 * for each kind. A pack id sits in the high bits, and clip or frame details are added below it, so
 * the way back to the pack key is to drop those low bits. The tests build keys from reference
 * bytes, from a pack key plus a code, or from separate parts, and compare them with ids written
 * out as shifts. Unknown kinds mostly end in the default key. Changing a shift or mask in one
 * direction means changing its counterpart as well.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/core/resources/ResourceKey.h"

using namespace quillon;

namespace {
// Builds a reference from its leading bytes, with the kind in byte 0. The list must fit into the
// byte array, since the index is not checked.
PictureRef Ref(std::initializer_list<int> bytes) {
    PictureRef r;
    int i = 0;
    for (int b : bytes) r.bytes[i++] = static_cast<uint8_t>(b);
    return r;
}
}  // namespace

TEST(ResourceKeyTest, SlotsByKind) {
    // Powers of two from 2 to 128 give their exponent, so 2 is slot 1 and 128 is slot 7. Anything
    // else gives 0, including 1 and 256. Both arrays must stay the same length.
    const int kinds[] = {2, 4, 8, 16, 32, 64, 128, 0, 1, 3, 256};
    const int slots[] = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(ResourceKey::SlotOfKind(kinds[i]), slots[i]) << kinds[i];
}

TEST(ResourceKeyTest, PictureRefDecodingPerKind) {
    // W(n) is the big-endian word at byte n. In the kind 2 case bytes 4 and 5 make 0xF001, which
    // is cut to 1, and W(12) is 0xF123, which leaves 0x123 as the frame part.
    struct Case {
        PictureRef ref;
        int kind;
        uint64_t pack, picture;
    } cases[] = {
        // kind 2: words cut to 12 bits; frame part W(12) & 0xFFF
        {Ref({2, 0, 0, 0, 0xF0, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0xF1, 0x23}), 2,
         1ull << 36 | 2ull << 24 | 3ull << 12 | 4, (1ull << 36 | 2ull << 24 | 3ull << 12 | 4) << 16 | 0x123},
        // kind 4: bytes 2-7, clip code byte 14 in bits 12-15
        {Ref({4, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0x0A, 0xBC, 0x05}), 4, 0x1234, 0x1234ull << 16 | 5 << 12 | 0xABC},
        // kind 8: group W(1), number (b3 & 0x7F) << 24 | b4..6, part b7, direction b8, frame b10
        {Ref({8, 0x00, 0x02, 0x80, 0x00, 0x00, 0x01, 0x03, 0x04, 0, 0x05}), 8, 2ull << 31 | 1,
         (2ull << 31 | 1) << 17 | 3 << 12 | 4 << 8 | 5},
        // kind 16: bytes 1-5; code bits 16-23 from byte 9, bits 0-7 from byte 7
        {Ref({16, 0, 0, 0, 0x01, 0x02, 0, 0x07, 0, 0x09}), 16, 0x0102, 0x0102ull << 16 | 0x09 << 8 | 0x07},
        // kind 32: bytes 1-4; byte 5 high, byte 9 low
        {Ref({32, 0, 0, 0, 0x11, 0x22, 0, 0, 0, 0x33}), 32, 0x11, 0x11ull << 16 | 0x22 << 8 | 0x33},
        // kind 64: group 26 keeps W(8); group 25 does not
        {Ref({64, 26, 0, 0, 0, 5, 0, 0, 0x01, 0x02}), 64, 26ull << 32 | 5, 0x1A000000050102ull},
        {Ref({64, 25, 0, 0, 0, 5, 0, 0, 0x01, 0x02}), 64, 25ull << 32 | 5, 0x19000000050000ull},
        // kind 128: bytes 1-4, code bytes 6-9
        {Ref({128, 0, 0, 0, 7, 0, 0xAA, 0xBB, 0xCC, 0xDD}), 128, 7, 7ull << 32 | 0xAABBCCDD},
    };
    for (const Case& c : cases) {
        ResourceKey pack = ResourceKey::FromPackRef(&c.ref);
        ResourceKey pic = ResourceKey::FromPictureRef(&c.ref);
        EXPECT_EQ(pack.kind, c.kind);
        EXPECT_EQ(pack.id, c.pack) << c.kind;
        EXPECT_EQ(pic.id, c.picture) << c.kind;
        // Round trip: stripping the frame part from the picture key must give the same pack id as
        // reading it from the reference.
        EXPECT_EQ(ResourceKey::PictureToPackKey(pic).id, c.pack) << c.kind;
    }
}

TEST(ResourceKeyTest, Kind2MapRecordKeepsWholeWords) {
    // The first words are 0x1001 and 0x0001. Cut to 12 bits both are 1, so the picture keys match;
    // the map record keeps all 16 bits and tells them apart. Its four words fill the 64 bits,
    // which leaves no room for the frame word 0x10.
    PictureRef a = Ref({2, 0, 0, 0, 0x10, 0x01, 0, 2, 0, 3, 0, 4, 0, 0x10});
    PictureRef b = Ref({2, 0, 0, 0, 0x00, 0x01, 0, 2, 0, 3, 0, 4, 0, 0x10});
    EXPECT_EQ(ResourceKey::FromPictureRef(&a), ResourceKey::FromPictureRef(&b));
    EXPECT_NE(ResourceKey::FromMapRecord(&a).id, ResourceKey::FromMapRecord(&b).id);
    EXPECT_EQ(ResourceKey::FromMapRecord(&a).id, 0x1001ull << 48 | 2ull << 32 | 3ull << 16 | 4);
}

TEST(ResourceKeyTest, FrameAndClipKeysPerKind) {
    // Every part of the code has its own digits, so the expected ids show which bits a kind keeps.
    // Kinds 2 and 4 take 5 and 0x234, while kinds 16 and 32 take 0xAB and 0x34.
    const uint32_t code = 0x05AB1234;
    struct {
        int kind;
        uint64_t pack, clip, frame;
    } cases[] = {
        {2, 9, 9, 9ull << 16 | 5ull << 12 | 0x234},
        {4, 9, 9ull << 4 | 3, 9ull << 16 | 5ull << 12 | 0x234},
        {8, 9, 9ull << 5 | 3, 9ull << 17 | 5ull << 12 | 0xBull << 8 | 0x34},
        {16, 9, 9, 9ull << 16 | 0xABull << 8 | 0x34},
        {32, 9, 9, 9ull << 16 | 0xABull << 8 | 0x34},
        {64, 9, 9, 9ull << 16},
        {64, 26ull << 32 | 9, 26ull << 32 | 9, (26ull << 32 | 9) << 16 | 0x1234},
        {128, 9, 9, 9ull << 32 | code},
    };
    for (const auto& c : cases) {
        ResourceKey pack(c.kind, c.pack);
        // Clip 3 shows up in two kinds: kind 4 gives 9 * 16 + 3 = 0x93 and kind 8 gives 9 * 32 + 3
        // = 0x123. The others reuse the pack id as the clip id.
        ResourceKey clip = ResourceKey::ClipKey(pack, 3);
        ResourceKey frame = ResourceKey::FrameKey(pack, code);
        EXPECT_EQ(clip.id, c.clip) << c.kind;
        EXPECT_EQ(frame.id, c.frame) << c.kind;
        EXPECT_EQ(ResourceKey::ClipToPackKey(clip), pack) << c.kind;
        EXPECT_EQ(ResourceKey::PictureToPackKey(frame), pack) << c.kind;
    }
    EXPECT_EQ(ResourceKey::FrameKey({5, 9}, code), ResourceKey());
    EXPECT_EQ(ResourceKey::PictureToPackKey({5, 9}), ResourceKey());
}

TEST(ResourceKeyTest, Kind8PartsAndRedirects) {
    ResourceKey pic = ResourceKey::MakeKind8Part(1, 2, 3, 4, 5);
    // The pack id 2 << 31 | 1 is 0x100000001. Shifted left by 17 it is 0x2000000020000, and part
    // 3, direction 4 and frame 5 add 0x3405.
    EXPECT_EQ(pic.id, 0x2000000023405ull);
    EXPECT_EQ(ResourceKey::PictureToPackKey(pic).id, 0x100000001ull);
    // A redirect swaps the pack id and keeps the low bits: 7 << 17 is 0xE0000, plus the old
    // 0x3405.
    EXPECT_EQ(ResourceKey::RedirectPictureKey(8, pic.id, 7), 0xE3405ull);
    EXPECT_EQ(ResourceKey::MakeKind8(1, 2, 3).id, (2ull << 31 | 1) << 5 | 3);
    EXPECT_EQ(ResourceKey::RedirectClipKey(8, ResourceKey::MakeKind8(1, 2, 3).id, 7), 7ull << 5 | 3);
    // The low 4 bits of 0x95 are the clip, so 5 stays and pack 9 becomes 2. Kind 16 has no clip
    // bits, so the next line gives just the new pack id.
    EXPECT_EQ(ResourceKey::RedirectClipKey(4, 0x95, 2), 0x25u);
    EXPECT_EQ(ResourceKey::RedirectClipKey(16, 0x95, 2), 2u);
    EXPECT_EQ(ResourceKey::RedirectPictureKey(16, 0xABCDEF, 1), 0x1CDEFu);
    EXPECT_EQ(ResourceKey::RedirectPictureKey(128, 0x1122334455ull, 9), 9ull << 32 | 0x22334455);
    // An unknown kind returns the id unchanged.
    EXPECT_EQ(ResourceKey::RedirectPictureKey(5, 0x1234, 9), 0x1234u);

    uint32_t n = 0, g = 0, p = 0, d = 0, f = 0;
    ResourceKey::Split(pic, &n, &g, &p, &d, &f);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(g, 2u);
    EXPECT_EQ(p, 3u);
    EXPECT_EQ(d, 4u);
    EXPECT_EQ(f, 5u);
    ResourceKey k16 = ResourceKey::MakeKind16(7, 1, 2, 3);
    EXPECT_EQ(k16.id, 0x07010203ull);
    uint32_t a = 0, b = 0, c = 0, e = 0;
    ResourceKey::Split(k16, &a, &b, &c, &e);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(e, 3u);
    uint32_t untouched = 99;
    // Kind 64 has no parts to split: the output keeps its old value, and null outputs are
    // accepted.
    ResourceKey::Split({64, 5}, &untouched, nullptr, nullptr, nullptr);
    EXPECT_EQ(untouched, 99u);
    EXPECT_EQ(ResourceKey::MakeKind32(1, 2, 3).id, 0x010203u);
    EXPECT_EQ(ResourceKey::MakeKind128(1, 2).id, 1ull << 32 | 2);
}

TEST(ResourceKeyTest, TableIds) {
    EXPECT_EQ(ResourceKey::MakeTableId(4, 5, 6), 6ull << 32 | 5);
    EXPECT_EQ(ResourceKey::MakeTableId(64, 5, 6), 6ull << 32 | 5);
    // The first argument is cut to its low 29 bits so that it stays below the second, which starts
    // at bit 31.
    EXPECT_EQ(ResourceKey::MakeTableId(8, 0xFFFFFFFF, 1), (1ull << 31) + 0x1FFFFFFF);
    EXPECT_EQ(ResourceKey::MakeTableId(16, 3, 4), 3u * 256 + 4);
    EXPECT_EQ(ResourceKey::MakeTableId(32, 3, 4), 3u);
    // Kind 2 has no table id and gives 0.
    EXPECT_EQ(ResourceKey::MakeTableId(2, 3, 4), 0u);
}

TEST(ResourceKeyTest, NullAndUnknownReferences) {
    EXPECT_EQ(ResourceKey::FromPictureRef(nullptr), ResourceKey());
    PictureRef unknown = Ref({5, 1, 2, 3});
    EXPECT_EQ(ResourceKey::FromPictureRef(&unknown), ResourceKey());
    PictureRef icon = Ref({64, 4, 0, 0, 0, 1});
    // The call works on a copy, so the expected key is built from a reference it cannot have
    // touched.
    PictureRef same = icon;
    EXPECT_EQ(ResourceKey::FromMapRecordEx(0x77, &same), ResourceKey::FrameKey(ResourceKey::FromPackRef(&icon), 0x77));
}
