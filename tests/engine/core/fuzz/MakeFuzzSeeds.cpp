// Writes the seed inputs of the engine's fuzz targets (one folder per target) with the pack
// writer: qx-engine-fuzz-seeds OUTPUT_DIR. The seeds under seeds/ were made with it.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

using namespace qx::packwriter;

namespace {
// Frames with and without a header, a piece count larger than the pieces given, several image
// formats and each definition type below give the fuzzers varied shapes to start from. A change
// here changes the seeds on the next run.
const char* kDescription = R"(
pack icons kind=64 priority=1
  block ref=icon:4:1
    clip code=0
      frame code=0 value=100
        piece x=1 y=2 layer=3 image=png:4x2:FF112233
        piece image=jpegmask:4x4:FFFFFFFF:128
  block ref=icon:4:2
    clip code=0
      frame code=0 noheader=1
        piece image=raw:2x2:FF00FF00
pack looks kind=16 priority=2
  block ref=k16:7
    clip code=0 anchor=310,320,0,0,300,300 box=290,280,340,350 extra=1,2,7,8,9
      frame code=0x000101 value=50
        piece x=310 y=320 layer=2 image=png:2x2:FF000000
        piece x=300 y=300 image=bmp:2x1:FF336699
      frame code=0x000102 pieces=3
        piece image=tga:1x1:40336699
cfg a.cfg priority=1
  effect id=1 values=7,8
    layer n=100 data=AA
    layer n=3 data=BBCC
sdc a.sdc priority=5
  list id=10
    group key=1 b2=2 b3=3
      entry sound=1001 flag=1
mmc a.mmc
  redirects kind=16
    row v=0 s=1 t=5
  parts kind=8
    row r0=5 r1=9 r2=77
      item value=-3 key=4
pte a.pte priority=2
  template id=1 kind=241 body=00112233
  template id=2 kind=242 groups=10,20 tail=6
    image id=3 type=2 spec=png:2x2:FF00FF00
  template id=3 kind=242
    section kind=1 extra=CAFE
      mesh id=5 body=000000000100000004000000AABBCCDD000000000000000000000000
ptb a.ptb priority=1
  record id=1 data=010203
)";

// Reads a little-endian value, so bytes 2C 01 00 00 give 300. The caller must make sure that four
// bytes exist at the position.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The blocks of an index file: from each entry's offset to the next one (or the end).
std::vector<std::vector<uint8_t>> Blocks(const std::vector<uint8_t>& file, size_t entrySize, size_t offsetAt) {
    uint32_t count = U32(file, 16);
    std::vector<size_t> starts;
    // Entries start at byte 88 and hold 1-based offsets, hence the - 1. With 24-byte entries and
    // the offset at 16, the second entry's offset is read from 88 + 24 + 16 = 128.
    for (uint32_t i = 0; i < count; ++i) starts.push_back(U32(file, 88 + i * entrySize + offsetAt) - 1);
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < starts.size(); ++i) {
        // This relies on the entries being listed in the order of their blocks, as each block ends
        // where the next one starts.
        size_t end = i + 1 < starts.size() ? starts[i + 1] : file.size();
        out.emplace_back(file.begin() + starts[i], file.begin() + end);
    }
    return out;
}
}  // namespace

// Returns 2 for wrong usage, 1 when the description does not parse and 0 once the seeds are
// written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qx-engine-fuzz-seeds OUTPUT_DIR\n";
        return 2;
    }
    std::string out = argv[1];
    Description d;
    std::string error;
    if (!ParseDescription(kDescription, d, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    // One counter serves the block, table and image folders, so names never clash but the numbers
    // within one folder have gaps.
    int n = 0;
    for (const PackSpec& p : d.packs) {
        PackBytes b = BuildPack(p);
        WriteBytes(out + "/pack_index/" + p.name + ".vnp", b.vnp);
        WriteBytes(out + "/pack_index/" + p.name + ".pdp", b.pdp);
        // The two index files differ in entry layout: 24 bytes with the offset at 16 in the .vnp,
        // 12 bytes with the offset at 4 in the .pdp.
        for (const auto& block : Blocks(b.vnp, 24, 16)) WriteBytes(out + "/pack_block/" + std::to_string(n++), block);
        for (const auto& table : Blocks(b.pdp, 12, 4)) WriteBytes(out + "/piece_list/" + std::to_string(n++), table);
    }
    for (const char* spec : {"png:2x2:FF102030", "jpegmask:4x4:FFFFFFFF:64", "raw:2x2:FF00FF00", "bmp:2x1:FF336699",
                             "tga:1x1:40336699", "jpg:2x2:FF808080"}) {
        ImageSpec img;
        ParseImage(spec, img);
        // An image record is a type byte, two little-endian lengths (image, then mask), then the
        // image bytes and the mask bytes. Without a mask the second length is 0 and nothing
        // follows the image.
        std::vector<uint8_t> rec(9, 0);
        rec[0] = img.type;
        uint32_t l1 = static_cast<uint32_t>(img.data.size()), l2 = static_cast<uint32_t>(img.mask.size());
        for (int i = 0; i < 4; ++i) {
            rec[1 + i] = static_cast<uint8_t>(l1 >> (8 * i));
            rec[5 + i] = static_cast<uint8_t>(l2 >> (8 * i));
        }
        rec.insert(rec.end(), img.data.begin(), img.data.end());
        rec.insert(rec.end(), img.mask.begin(), img.mask.end());
        WriteBytes(out + "/image_record/" + std::to_string(n++), rec);
    }
    // The definition's type picks the folder, so each kind of file seeds its own target.
    for (const DefinitionSpec& s : d.definitions) WriteBytes(out + "/" + s.type + "/" + s.path, BuildDefinition(s));
    return 0;
}
