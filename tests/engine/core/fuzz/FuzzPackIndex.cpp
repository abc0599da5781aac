// A .vnp or .pdp index as it comes from the update server, then lookups of its entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/fuzz/FuzzFiles.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data || size < 8) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    fuzz::PutU32(bytes, 4, static_cast<uint32_t>(size));  // let the reader past the size check
    std::string vnp = fuzz::WriteTemp("index.vnp", bytes);
    std::string pdp = fuzz::WriteTemp("index.pdp", bytes);
    SourceFileManager m;
    m.AddSource(pdp.c_str(), 0, 0, 0, 0);
    m.AddSource(vnp.c_str(), 0, 0, 0, 0);
    for (size_t i = 0; i < 8 && 88 + (i + 1) * 24 <= size; ++i) {
        PictureRef ref;
        for (int k = 0; k < 16; ++k) ref.bytes[k] = bytes[88 + i * 24 + k];
        SourceFileManager::FreePicture(m.MakePicture(&ref));
        ResourceKey clip = ResourceKey::ClipKey(ResourceKey::FromPackRef(&ref), 0);
        m.GetPictureByKey(true, clip, SourceFileManager::INFINITE_WAIT);
    }
    return 0;
}
