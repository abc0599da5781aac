// One resource block of a .vnp (clips, anchors, frame headers) against a valid piece index.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/fuzz/FuzzFiles.h"

using namespace quillon;

namespace {
// A piece index of the block's kind with tables 1 to 3 for the frame codes the seeds use.
const std::vector<uint8_t>& PieceIndexFor(uint8_t kind) {
    // Building a pack costs far more than a lookup, so each kind is built once per process.
    // References into a map survive later inserts, so the returned one stays valid.
    static std::map<uint8_t, std::vector<uint8_t>> cache;
    auto it = cache.find(kind);
    if (it != cache.end()) return it->second;
    std::string d = "pack p kind=" + std::to_string(kind) + "\nblock ref=hex:00\n";
    for (int clip = 0; clip < 3; ++clip) {
        d += "clip code=" + std::to_string(clip) + "\n";
        for (uint32_t code : {0u, 1u, 2u, 0x101u, 0x02000000u, 0x03000001u})
            d += "frame code=" + std::to_string(code) + "\npiece image=png:2x2:FF102030\npiece image=bytes:5:00\n";
    }
    return cache[kind] = fuzz::PackFrom(d).pdp;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 16 bytes serve twice, as the reference in the index and as the start of the block.
    if (!data || size < 16) return 0;
    uint8_t kind = data[0];
    std::vector<uint8_t> vnp = fuzz::IndexHeader(kind, false, static_cast<uint32_t>(size));
    for (int i = 0; i < 16; ++i) vnp[88 + i] = data[i];
    // The entry stores the block's position plus one: 88 + 24 = 112, so 113. This must run before
    // the insert, while the size still marks where the block starts.
    fuzz::PutU32(vnp, 88 + 16, static_cast<uint32_t>(vnp.size() + 1));
    vnp.insert(vnp.end(), data, data + size);
    std::string vnpPath = fuzz::WriteTemp("block.vnp", vnp);
    std::string pdpPath = fuzz::WriteTemp("block.pdp", PieceIndexFor(kind));
    SourceFileManager m;
    m.AddSource(pdpPath.c_str(), 0, 0, 0, 0);
    m.AddSource(vnpPath.c_str(), 0, 0, 0, 0);
    PictureRef ref;
    // The same bytes as in the index entry, so the lookup finds the block.
    for (int i = 0; i < 16; ++i) ref.bytes[i] = data[i];
    SourceFileManager::FreePicture(m.MakePicture(&ref));
    ResourceKey pack = ResourceKey::FromPackRef(&ref);
    for (uint8_t clip = 0; clip < 3; ++clip) {
        ResourceKey k = ResourceKey::ClipKey(pack, clip);
        m.GetPictureByKey(false, k, SourceFileManager::INFINITE_WAIT);
    }
    // These codes are among those in the piece index, so frames that parse can go on to real
    // pieces.
    for (uint32_t code : {0u, 1u, 2u, 0x101u, 0x02000000u}) {
        ResourceKey k = ResourceKey::FrameKey(pack, code);
        SourceFileManager::FreePicture(m.MakePictureById(k));
    }
    return 0;
}
