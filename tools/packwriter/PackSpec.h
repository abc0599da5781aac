// What qx-packwriter writes: resource packs (.vnp/.pdp pairs) and the definition files
// (.cfg, .sdc, .mmc, .pte, .ptb), described as plain structures. DescriptionParser fills
// them from the readable text form; PackWriter and DefinitionWriter lay them out in bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::packwriter {

// One image record of a .pdp (or an image of a particle template).
struct ImageSpec {
    uint8_t type = 1;            // 1 PNG, 2 JPEG, 3 BMP, 4 TGA, 10 JPEG + mask, 5 raw, anything else as is
    std::vector<uint8_t> data;   // the file bytes (the colour JPEG for type 10)
    std::vector<uint8_t> mask;   // type 10: the alpha-mask JPEG
    int width = 0, height = 0;   // of the picture, when known
    int32_t lengthOverride = -1; // writes this length instead of the real one (broken records)
    bool bare = false;           // the bytes as they stand, without the record header (3D files)
};

struct PieceSpec {
    int16_t x = 0, y = 0, layer = 0;  // stored values (biases included)
    int16_t width = -1, height = -1;  // default: the image's size
    int32_t dataLength = -1;          // default: the record's data length
    ImageSpec image;
};

struct FrameSpec {
    uint32_t code = 0;
    bool noHeader = false;  // header offset 1: one piece at (0, 0)
    int16_t left = 0, top = 0, width = -1, height = -1, value = 0;
    uint32_t u32 = 0;
    uint8_t bytes[4] = {};    // header bytes 20..23
    int16_t shorts[4] = {};   // header offsets 36..42
    int32_t pieceCount = -1;  // header piece count (default: number of pieces)
    int32_t listCount = -1;   // piece-list count (default: number of pieces)
    std::vector<PieceSpec> pieces;
};

struct ClipSpec {
    uint8_t code = 0;
    uint8_t flag3D = 0;
    uint32_t tableId = 0;  // 0: assigned from the pack's table base
    bool anchor = false;
    int16_t points[6] = {};
    int16_t box[4] = {};
    bool extras = false;
    uint8_t countA = 0, countB = 0;
    std::vector<uint32_t> extraValues;
    std::vector<FrameSpec> frames;
};

struct BlockSpec {
    uint8_t ref[16] = {};
    std::vector<ClipSpec> clips;
};

struct PackSpec {
    std::string name;  // writes name.vnp and name.pdp
    int16_t kind = 64;
    uint32_t priority = 0;
    uint32_t version = 2;
    uint16_t marker = 0;
    uint16_t pieceMarker = 0;
    bool badSize = false;  // stores a wrong file size in the .vnp
    uint32_t tableBase = 1;
    std::vector<BlockSpec> blocks;
};

// ---- definition files
struct DefHeader {
    int16_t kind = 0;
    int16_t version = 0;
    uint32_t priority = 0;
    int32_t countOverride = -1;
};

struct CfgLayer {
    uint32_t layer = 0;
    std::vector<uint8_t> data;
};
struct CfgEffect {
    uint32_t id = 0;
    uint32_t values[2] = {};
    std::vector<CfgLayer> layers;
};

struct SdcEntry {
    uint8_t bytes[6] = {};
};
struct SdcGroup {
    uint8_t key = 0, b2 = 0, b3 = 0;
    std::vector<SdcEntry> entries;
};
struct SdcList {
    uint32_t id = 0;
    std::vector<SdcGroup> groups;
};

struct MmcRedirect {
    uint32_t v = 0, s = 0, t = 0;
};
struct MmcItem {
    int16_t value = 0;
    uint8_t key = 0;
};
struct MmcPartRow {
    uint32_t r0 = 0, r1 = 0, r2 = 0;
    std::vector<MmcItem> items;
};
struct MmcTable {
    uint16_t kind = 0;
    uint8_t format = 0;  // 1 part table, else redirect rows
    std::vector<MmcRedirect> redirects;
    std::vector<MmcPartRow> parts;
};

struct PteImage {
    uint16_t id = 0;
    int16_t type = 2;
    ImageSpec image;
};
struct PteMesh {
    uint16_t id = 0;
    uint32_t flag = 1;
    std::vector<uint8_t> body;  // the mesh bytes as they stand
};
struct PteTemplate {
    uint32_t id = 0;
    int32_t kind = 241;
    std::vector<PteImage> images;
    std::vector<uint32_t> groupLengths;  // kind 242: group table lengths (zero bytes appended)
    uint32_t tail = 0;                   // kind 242: second value after the group table
    bool section = false;
    uint16_t sectionKind = 1;
    std::vector<uint8_t> extra;
    std::vector<PteMesh> meshes;
    std::vector<uint8_t> body;  // kind 241: bytes after the header, before the images
};

struct PtbRecord {
    uint32_t id = 0;
    std::vector<uint8_t> data;
};

struct DefinitionSpec {
    std::string path;
    std::string type;  // "cfg", "sdc", "mmc", "pte", "ptb"
    DefHeader header;
    std::vector<CfgEffect> effects;
    std::vector<SdcList> lists;
    std::vector<MmcTable> tables;
    std::vector<PteTemplate> templates;
    std::vector<PtbRecord> records;
};

struct Description {
    std::vector<PackSpec> packs;
    std::vector<DefinitionSpec> definitions;
};

}  // namespace qx::packwriter
