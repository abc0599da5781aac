// A frame table with its piece lists and image records (.pdp side) under a valid block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/fuzz/FuzzFiles.h"

using namespace quillon;

// Runs one input as the .pdp part of a pack. The fixed .vnp never changes, so the fuzzer's bytes
// reach only the readers of frame tables, piece lists and image records. Empty input still runs,
// with nothing after the index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    static const std::vector<uint8_t> vnp = fuzz::PackFrom(R"(
pack p kind=64
  block ref=icon:4:1
    clip table=1
      frame code=0
        piece image=png:1x1:FF000000
      frame code=1 noheader=1
        piece image=png:1x1:FF000000
      frame code=2 pieces=3
        piece image=png:1x1:FF000000
)").vnp;
    std::vector<uint8_t> pdp = fuzz::IndexHeader(64, true, static_cast<uint32_t>(size));
    fuzz::PutU32(pdp, 88, 1);
    // Offsets are 1-based. Taken before the insert, size + 1 points at the first input byte.
    fuzz::PutU32(pdp, 92, static_cast<uint32_t>(pdp.size() + 1));
    pdp.insert(pdp.end(), data, data + size);
    std::string pdpPath = fuzz::WriteTemp("list.pdp", pdp);
    std::string vnpPath = fuzz::WriteTemp("list.vnp", vnp);
    SourceFileManager m;
    m.AddSource(pdpPath.c_str(), 0, 0, 0, 0);
    m.AddSource(vnpPath.c_str(), 0, 0, 0, 0);
    PictureRef ref;
    // Kind 64 and icon 4:1 must match the block described above.
    ref.bytes[0] = 64;
    ref.bytes[1] = 4;
    ref.bytes[5] = 1;
    SourceFileManager::FreePicture(m.MakePicture(&ref));
    return 0;
}
