/*
 * Packs references and number parts into a kind plus a 64-bit id, and takes such ids apart again.
 * A picture id is a pack id shifted up with the clip and frame bits below it: 16 low bits for most
 * kinds, 17 for kind 8 and 32 for kind 128. The functions that build, shorten, redirect and split
 * keys rely on these same widths, so a changed width must be changed in all of them.
 */
#include "engine/core/resources/ResourceKey.h"

namespace quillon {

namespace {
// Reads two bytes as a big-endian word.
inline uint64_t W(const uint8_t* b, int n) { return (uint64_t(b[n]) << 8) | b[n + 1]; }
inline uint64_t BE(const uint8_t* b, int from, int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | b[from + i];
    return v;
}

// Pack id of a reference, kind by kind (kind 2 words cut to 12 bits).
bool PackIdOf(const uint8_t* b, uint64_t& id) {
    switch (b[0]) {
        case 2:
            // Words 1, 2, 3, 4 give 0x001002003004, 48 bits in all, which leaves room for 16
            // picture bits.
            id = (W(b, 4) & 0xFFF) << 36 | (W(b, 6) & 0xFFF) << 24 | (W(b, 8) & 0xFFF) << 12 | (W(b, 10) & 0xFFF);
            return true;
        case 4: id = BE(b, 2, 6); return true;
        // The word at byte 1 sits above a 31-bit number whose top bit is masked off: word 2 and
        // number 5 give 0x100000005.
        case 8: id = W(b, 1) << 31 | ((uint64_t(b[3] & 0x7F) << 24) | BE(b, 4, 3)); return true;
        case 16: id = BE(b, 1, 5); return true;
        case 32: id = BE(b, 1, 4); return true;
        // Byte 1 lands in bits 32 to 39, where FrameKey tests it against 26.
        case 64: id = uint64_t(b[1]) << 32 | BE(b, 2, 4); return true;
        case 128: id = BE(b, 1, 4); return true;
        default: return false;
    }
}
}  // namespace

// Known kinds are single bits and the slot is the bit's position, so 16 gives 4. The result
// indexes the eight slots of a ResourceGroup and must stay within 0 to 7.
int ResourceKey::SlotOfKind(int32_t kind) {
    switch (kind) {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 16: return 4;
        case 32: return 5;
        case 64: return 6;
        case 128: return 7;
        default: return 0;
    }
}

ResourceKey ResourceKey::FromPackRef(const PictureRef* ref) {
    if (!ref) return {};
    uint64_t id = 0;
    // An unknown kind is kept with id 0, whereas FromPictureRef returns a default key for it.
    if (!PackIdOf(ref->bytes, id)) return {ref->bytes[0], 0};
    return {ref->bytes[0], id};
}

ResourceKey ResourceKey::FromPictureRef(const PictureRef* ref) {
    if (!ref) return {};
    const uint8_t* b = ref->bytes;
    uint64_t pack = 0;
    if (!PackIdOf(b, pack)) return {};
    switch (b[0]) {
        case 2: return {2, pack << 16 | (W(b, 12) & 0xFFF)};
        case 4: return {4, pack << 16 | uint64_t(b[14] & 0xF) << 12 | (W(b, 12) & 0xFFF)};
        case 8:
            // The low 17 bits are 5, 4 and 8 bits wide; with the 47-bit pack id they fill the 64
            // bits exactly.
            return {8, pack << 17 | uint64_t(b[7] & 0x1F) << 12 | uint64_t(b[8] & 0xF) << 8 | b[10]};
        case 16: return {16, pack << 16 | uint64_t(b[9]) << 8 | b[7]};
        case 32: return {32, pack << 16 | uint64_t(b[5]) << 8 | b[9]};
        // Unless byte 1 is 26, the low 16 bits stay zero, so every picture of the pack shares one
        // key.
        case 64: return {64, b[1] == 26 ? (pack << 16 | W(b, 8)) : pack << 16};
        case 128: return {128, pack << 32 | BE(b, 6, 4)};
        default: return {};
    }
}

ResourceKey ResourceKey::FromMapRecord(const PictureRef* ref) {
    if (!ref) return {};
    const uint8_t* b = ref->bytes;
    uint64_t pack = 0;
    // Kind 2 keeps its words at full 16 bits here, so this id differs from the pack id of
    // FromPackRef: words 1, 2, 3, 4 give 0x0001000200030004.
    if (b[0] == 2) return {2, W(b, 4) << 48 | W(b, 6) << 32 | W(b, 8) << 16 | W(b, 10)};
    if (!PackIdOf(b, pack)) return {b[0], 0};
    ResourceKey p(b[0], pack);
    switch (b[0]) {
        case 4: return ClipKey(p, b[14] & 0xF);
        case 8: return ClipKey(p, b[7] & 0x1F);
        default: return p;
    }
}

ResourceKey ResourceKey::FromMapRecordEx(uint32_t frameCode, const PictureRef* ref) {
    return FrameKey(FromPackRef(ref), frameCode);
}

// Only kinds 4 and 8 have clip bits; for other kinds the pack key serves as the clip key.
ResourceKey ResourceKey::ClipKey(const ResourceKey& pack, uint8_t clip) {
    switch (pack.kind) {
        case 4: return {4, pack.id << 4 | (clip & 0xF)};
        case 8: return {8, pack.id << 5 | (clip & 0x1F)};
        default: return pack;
    }
}

// Gathers the frame code's scattered fields into the low bits. For kind 8, code 0x02030005 holds
// 2, 3 and 5 and becomes 0x2305 below the pack id.
ResourceKey ResourceKey::FrameKey(const ResourceKey& pack, uint32_t code) {
    uint64_t p = pack.id, c = code;
    switch (pack.kind) {
        case 2:
        case 4: return {pack.kind, p << 16 | ((c >> 24) & 0xF) << 12 | (c & 0xFFF)};
        case 8: return {8, p << 17 | ((c >> 24) & 0x1F) << 12 | ((c >> 16) & 0xF) << 8 | (c & 0xFF)};
        case 16:
        case 32: return {pack.kind, p << 16 | ((c >> 16) & 0xFF) << 8 | (c & 0xFF)};
        case 64: return {64, ((p >> 32) & 0xFF) == 26 ? (p << 16 | (c & 0xFFFF)) : p << 16};
        case 128: return {128, p << 32 | c};
        default: return {};
    }
}

ResourceKey ResourceKey::ClipToPackKey(const ResourceKey& clip) {
    switch (clip.kind) {
        case 4: return {4, clip.id >> 4};
        case 8: return {8, clip.id >> 5};
        default: return clip;
    }
}

// Undoes FrameKey's shift; the clip and frame bits are lost.
ResourceKey ResourceKey::PictureToPackKey(const ResourceKey& pic) {
    switch (pic.kind) {
        case 2:
        case 4:
        case 16:
        case 32:
        case 64: return {pic.kind, pic.id >> 16};
        case 8: return {8, pic.id >> 17};
        case 128: return {128, pic.id >> 32};
        default: return {};
    }
}

// Swaps the pack part and keeps the picture bits: for kind 16, old id 0x01230405 with new pack
// 0x200 gives 0x02000405. An unknown kind keeps its old id.
uint64_t ResourceKey::RedirectPictureKey(int32_t kind, uint64_t oldId, uint64_t newPack) {
    switch (kind) {
        case 2:
        case 4:
        case 16:
        case 32:
        case 64: return newPack << 16 | (oldId & 0xFFFF);
        case 8: return newPack << 17 | (oldId & 0x1FFFF);
        case 128: return newPack << 32 | (oldId & 0xFFFFFFFFull);
        default: return oldId;
    }
}

// Kinds without clip bits take the new pack id whole, in keeping with ClipKey.
uint64_t ResourceKey::RedirectClipKey(int32_t kind, uint64_t oldId, uint64_t newPack) {
    switch (kind) {
        case 4: return newPack << 4 | (oldId & 0xF);
        case 8: return newPack << 5 | (oldId & 0x1F);
        default: return newPack;
    }
}

// Number is cut to 31 bits and part to 5, but group is not masked. Number 5, group 2, part 3 give
// 0x20000000A3.
ResourceKey ResourceKey::MakeKind8(int32_t number, int32_t group, int32_t part) {
    uint64_t g = static_cast<uint64_t>(static_cast<int64_t>(group));
    uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(number)) & 0x7FFFFFFF;
    uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(part)) & 0x1F;
    return {8, (g << 31 | n) << 5 | p};
}

// Appends 4 direction bits and 8 frame bits to the clip id, giving the same layout as FrameKey for
// kind 8.
ResourceKey ResourceKey::MakeKind8Part(int32_t number, int32_t group, int32_t part, int32_t direction,
                                       int32_t frame) {
    uint64_t id = MakeKind8(number, group, part).id;
    id = id << 4 | (static_cast<uint64_t>(static_cast<int64_t>(direction)) & 0xF);
    id = id << 8 | (static_cast<uint64_t>(static_cast<int64_t>(frame)) & 0xFF);
    return {8, id};
}

// The parts are added, not masked, so b, c and d must lie in 0 to 255 to stay apart: 1, 2, 3, 4
// give 0x01020304, while d = 256 would carry into c.
ResourceKey ResourceKey::MakeKind16(uint32_t a, int32_t b, int32_t c, int32_t d) {
    uint64_t id = ((uint64_t(a) * 256 + static_cast<uint64_t>(static_cast<int64_t>(b))) * 256 +
                   static_cast<uint64_t>(static_cast<int64_t>(c))) * 256 +
                  static_cast<uint64_t>(static_cast<int64_t>(d));
    return {16, id};
}

ResourceKey ResourceKey::MakeKind32(uint32_t a, int32_t b, int32_t c) {
    uint64_t id = (uint64_t(a) * 256 + static_cast<uint64_t>(static_cast<int64_t>(b))) * 256 +
                  static_cast<uint64_t>(static_cast<int64_t>(c));
    return {32, id};
}

ResourceKey ResourceKey::MakeKind128(uint32_t high, uint32_t low) { return {128, uint64_t(high) << 32 | low}; }

// Takes apart ids of kinds 8 and 16 only. Null outputs are skipped, and outputs without a matching
// field are left untouched, so callers should set them beforehand. Kind 8 yields number, group,
// part, direction and frame in that order.
void ResourceKey::Split(const ResourceKey& key, uint32_t* f0, uint32_t* f1, uint32_t* f2, uint32_t* f3,
                        uint32_t* f4) {
    uint64_t id = key.id;
    if (key.kind == 8) {
        if (f0) *f0 = static_cast<uint32_t>((id >> 17) & 0x7FFFFFFF);
        if (f1) *f1 = static_cast<uint32_t>(id >> 48);
        if (f2) *f2 = static_cast<uint32_t>((id >> 12) & 0x1F);
        if (f3) *f3 = static_cast<uint32_t>((id >> 8) & 0xF);
        if (f4) *f4 = static_cast<uint32_t>(id & 0xFF);
    } else if (key.kind == 16) {
        if (f0) *f0 = static_cast<uint32_t>((id >> 24) & 0xFFFFFFFF);
        if (f1) *f1 = static_cast<uint32_t>((id >> 16) & 0xFF);
        if (f2) *f2 = static_cast<uint32_t>((id >> 8) & 0xFF);
        if (f3) *f3 = static_cast<uint32_t>(id & 0xFF);
    }
}

// The meaning of low and high depends on the kind: for kind 16, low 3 and high 2 give 770, while
// kinds 32 and 128 ignore high. An unknown kind gives 0.
uint64_t ResourceKey::MakeTableId(int32_t kind, uint32_t low, uint32_t high) {
    switch (kind) {
        case 4:
        case 64: return uint64_t(high) << 32 | low;
        case 8: return (uint64_t(high) << 31) + (low & 0x1FFFFFFF);
        case 16: return uint64_t(low) * 256 + high;
        case 32:
        case 128: return low;
        default: return 0;
    }
}

}  // namespace quillon
