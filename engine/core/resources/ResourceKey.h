// Names of pictures, clips and pack entries: a kind code and a 64-bit id, and the packed
// 16-byte PictureRef that keys travel in outside the engine and inside packs and maps.
#pragma once

#include <cstdint>

namespace quillon {

// The packed 16-byte picture reference. Byte 0 is the kind; multi-byte fields are big-endian.
struct PictureRef {
    uint8_t bytes[16] = {};
};

class ResourceKey {
public:
    int32_t kind = 0;
    uint64_t id = 0;

    constexpr ResourceKey() = default;
    constexpr ResourceKey(int32_t k, uint64_t i) : kind(k), id(i) {}
    bool operator==(const ResourceKey& o) const { return kind == o.kind && id == o.id; }
    bool operator!=(const ResourceKey& o) const { return !(*this == o); }

    static ResourceKey FromPackRef(const PictureRef* ref);
    static ResourceKey FromPictureRef(const PictureRef* ref);
    static ResourceKey FromMapRecord(const PictureRef* ref);
    static ResourceKey FromMapRecordEx(uint32_t frameCode, const PictureRef* ref);

    static ResourceKey ClipKey(const ResourceKey& pack, uint8_t clipCode);
    static ResourceKey FrameKey(const ResourceKey& pack, uint32_t frameCode);
    static ResourceKey ClipToPackKey(const ResourceKey& clip);
    static ResourceKey PictureToPackKey(const ResourceKey& picture);
    static uint64_t RedirectPictureKey(int32_t kind, uint64_t oldId, uint64_t newPackId);
    static uint64_t RedirectClipKey(int32_t kind, uint64_t oldId, uint64_t newPackId);

    static ResourceKey MakeKind8(int32_t number, int32_t group, int32_t part);
    static ResourceKey MakeKind8Part(int32_t number, int32_t group, int32_t part, int32_t direction, int32_t frame);
    static ResourceKey MakeKind16(uint32_t a, int32_t b, int32_t c, int32_t d);
    static ResourceKey MakeKind32(uint32_t a, int32_t b, int32_t c);
    static ResourceKey MakeKind128(uint32_t high, uint32_t low);

    // Fields of a kind-8 key (number, group, part, direction, frame) or a kind-16 key
    // (a, b, c, d in the first four outputs); other kinds write nothing.
    static void Split(const ResourceKey& key, uint32_t* f0, uint32_t* f1, uint32_t* f2, uint32_t* f3,
                      uint32_t* f4 = nullptr);
    static uint64_t MakeTableId(int32_t kind, uint32_t low, uint32_t high);
    static int SlotOfKind(int32_t kind);
};

}  // namespace quillon
