/*
 * Turns map descriptions into the bytes of a map file. The section builders each return a loose
 * body, which a caller stores in `sectionData`; WriteMapFile then lays header, offsets, walk flags
 * and bodies into one buffer and saves it. Numbers go low byte first, but the multi-byte parts of
 * picture references go high byte first. Waypoint graphs hold file offsets, so the flags and the
 * lower-numbered sections must be settled before SectionFileOffset is asked where section 4 will
 * stand.
 */
#include "tools/mapwriter/MapFileWriter.h"

#include <cstring>
#include <fstream>

namespace qx::mapwriter {

namespace {

// The Put helpers overwrite bytes the buffer must already have, as they do not grow it; the Add
// helpers append.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Add16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Add32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AddRef(std::vector<uint8_t>& b, const PictureRef& r) { b.insert(b.end(), r.bytes, r.bytes + 16); }

}  // namespace

std::vector<uint8_t> RefSection(const std::vector<PictureRef>& refs, int32_t countOverride) {
    std::vector<uint8_t> b;
    // The override changes the count word alone; all references still follow. Its "none" value is
    // INT32_MIN, so 0 and -1 remain usable as wrong counts.
    Add32(b, static_cast<uint32_t>(countOverride != kNoCountOverride ? countOverride : static_cast<int32_t>(refs.size())));
    for (const PictureRef& r : refs) AddRef(b, r);
    return b;
}

// Rows and columns are written as given and not compared with the number of cells, so the caller
// must pass rows * columns of them. Tile and building counts are cut to 16 bits: 65536 tiles would
// be counted as 0.
std::vector<uint8_t> CellSection(int16_t rows, int16_t columns, const std::vector<CellSpec>& cells) {
    std::vector<uint8_t> b;
    Add16(b, static_cast<uint16_t>(rows));
    Add16(b, static_cast<uint16_t>(columns));
    for (const CellSpec& c : cells) {
        Add16(b, static_cast<uint16_t>(c.tiles.size()));
        for (const TileSpec& t : c.tiles) {
            Add16(b, static_cast<uint16_t>(t.x));
            Add16(b, static_cast<uint16_t>(t.y));
            Add32(b, static_cast<uint32_t>(t.picture));
        }
        Add16(b, static_cast<uint16_t>(c.buildings.size()));
        for (const BuildingSpec& k : c.buildings) {
            Add16(b, static_cast<uint16_t>(k.x));
            Add16(b, static_cast<uint16_t>(k.y));
            Add32(b, static_cast<uint32_t>(k.clip));
            Add32(b, k.id);
        }
    }
    return b;
}

std::vector<uint8_t> BackgroundSection(const std::vector<BackgroundSpec>& backgrounds, int32_t countOverride) {
    std::vector<uint8_t> b;
    Add16(b, static_cast<uint16_t>(countOverride != kNoCountOverride ? countOverride : static_cast<int32_t>(backgrounds.size())));
    for (const BackgroundSpec& g : backgrounds) {
        AddRef(b, g.clip);
        Add32(b, static_cast<uint32_t>(g.x));
        Add32(b, static_cast<uint32_t>(g.y));
        uint32_t f = 0;
        // Copies the float's bit pattern; a cast would turn a factor of 0.5 into 0.
        std::memcpy(&f, &g.factor, 4);
        Add32(b, f);
    }
    return b;
}

PictureRef Kind4ClipRef(uint64_t packId, uint8_t clipCode) {
    PictureRef r;
    r.bytes[0] = 4;
    // High byte first, from the low 48 bits of the id: 0x010203040506 puts 1 in byte 2 and 6 in
    // byte 7. Higher bits are dropped.
    for (int i = 0; i < 6; ++i) r.bytes[2 + i] = static_cast<uint8_t>(packId >> (8 * (5 - i)));
    r.bytes[14] = clipCode;
    return r;
}

PictureRef Kind2PictureRef(uint16_t w0, uint16_t w1, uint16_t w2, uint16_t w3, uint16_t number) {
    PictureRef r;
    r.bytes[0] = 2;
    const uint16_t words[4] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; ++i) {
        // The words are not masked to 12 bits: 0x0ABC is stored as 0A BC, and a larger value keeps
        // its top four bits.
        r.bytes[4 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
        r.bytes[5 + 2 * i] = static_cast<uint8_t>(words[i]);
    }
    r.bytes[12] = static_cast<uint8_t>(number >> 8);
    r.bytes[13] = static_cast<uint8_t>(number);
    return r;
}

std::vector<uint8_t> WaypointSection(int32_t at, int16_t columns, int16_t rows,
                                     const std::array<std::optional<WaypointGraphSpec>, 3>& graphs,
                                     const std::array<int32_t, 3>& offsetOverride) {
    // Six offsets and two sizes make 28 bytes. The first three offsets are filled in as the graphs
    // are appended; the other three stay 0.
    std::vector<uint8_t> b(28, 0);
    Put16(b, 24, static_cast<uint16_t>(columns));
    Put16(b, 26, static_cast<uint16_t>(rows));
    auto count = [](int32_t override, size_t n) {
        return static_cast<uint16_t>(override != kNoCountOverride ? override : static_cast<int32_t>(n));
    };
    for (size_t i = 0; i < 3; ++i) {
        int32_t stored = 0;
        if (graphs[i]) {
            // Must be taken before the graph is appended, while the buffer's end is still the
            // graph's start. With the section at 1000, the first graph present gets 1000 + 28 + 1
            // = 1029.
            stored = at + static_cast<int32_t>(b.size()) + 1;
            const WaypointGraphSpec& g = *graphs[i];
            Add16(b, count(g.nodeCountOverride, g.nodes.size()));
            Add16(b, count(g.linkCountOverride, g.links.size()));
            for (const auto& region : g.regions) {
                // A region's length has one byte, so a region can list at most 255 nodes. The
                // number of regions is not stored; it has to follow from columns * rows.
                b.push_back(static_cast<uint8_t>(region.size()));
                for (int16_t n : region) Add16(b, static_cast<uint16_t>(n));
            }
            for (const WaypointNodeSpec& n : g.nodes) {
                Add32(b, static_cast<uint32_t>(n.x));
                Add32(b, static_cast<uint32_t>(n.y));
                // This count is taken from the neighbours alone. The links come after them without
                // a count of their own, so both lists should be equally long.
                Add16(b, count(n.countOverride, n.neighbours.size()));
                for (int16_t k : n.neighbours) Add16(b, static_cast<uint16_t>(k));
                for (int16_t l : n.links) Add16(b, static_cast<uint16_t>(l));
            }
            for (const WaypointLinkSpec& l : g.links) {
                Add16(b, count(l.countOverride, l.points.size()));
                for (const auto& [x, y] : l.points) {
                    Add32(b, static_cast<uint32_t>(x));
                    Add32(b, static_cast<uint32_t>(y));
                }
            }
        }
        // Applies to an absent graph too, which gives an offset with no graph behind it.
        if (offsetOverride[i] != kNoCountOverride) stored = offsetOverride[i];
        Put32(b, 4 * i, static_cast<uint32_t>(stored));
    }
    return b;
}

// Repeats the layout arithmetic of WriteMapFile without writing, so the two must change together.
// The result counts from 0, and section `index` itself need not be present yet. For a 64 x 48 map
// with default flags, the first body stands at 140 + 3072 = 3212.
int32_t SectionFileOffset(const MapContent& s, int index) {
    size_t at = 140;
    if (!s.flags.empty()) at += s.flags.size();
    else if (s.fullFlags && s.width > 0 && s.height > 0) at += static_cast<size_t>(s.width) * s.height;
    for (const auto& [i, body] : s.sectionData) {
        if (i < 0 || i >= 12 || i >= index) continue;
        at += body.size();
    }
    return static_cast<int32_t>(at);
}

void WriteMapFile(const std::filesystem::path& path, const MapContent& s) {
    std::vector<uint8_t> b(140, 0);
    Put16(b, 0, static_cast<uint16_t>(s.width));
    Put16(b, 2, static_cast<uint16_t>(s.height));
    // The name fills bytes 8..23. A longer one is cut, and one of 16 characters leaves no zero
    // after it.
    for (size_t i = 0; i < s.name.size() && i < 16; ++i) b[8 + i] = static_cast<uint8_t>(s.name[i]);
    Put32(b, 24, static_cast<uint32_t>(s.version));
    b[32] = s.mapAlpha;
    b[33] = s.layer;
    b[34] = s.greyLevel;
    b[35] = s.cellWidth;
    b[36] = s.cellHeight;
    Put16(b, 56, s.group);
    // A copy, as the content is const; given offsets survive for sections without a body.
    std::array<int32_t, 12> sections = s.sections;
    // Explicit flags win over `fullFlags` and are written at whatever length they have.
    if (!s.flags.empty()) {
        b.insert(b.end(), s.flags.begin(), s.flags.end());
    } else if (s.fullFlags && s.width > 0 && s.height > 0) {
        b.resize(b.size() + static_cast<size_t>(s.width) * s.height, 0);
    }
    for (const auto& [index, body] : s.sectionData) {
        if (index < 0 || index >= 12) continue;
        // Sections 0..7 count from 1 and 8..11 from 0: a body at byte 3212 is stored as 3213 for
        // section 1 but as 3212 for section 8.
        sections[index] = static_cast<int32_t>(b.size()) + (index < 8 ? 1 : 0);
        b.insert(b.end(), body.begin(), body.end());
    }
    for (int i = 0; i < 12; ++i) Put32(b, 92 + 4 * i, static_cast<uint32_t>(sections[i]));
    // Done after the offsets are stored, so a shortened file still names places beyond its end.
    if (s.truncateTo) b.resize(s.truncateTo);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Section 1 holds one reference, so the tiles should keep picture 0, the TileSpec default, to name
// the marker.
MapContent MarkerGroundMap(const std::vector<TileSpec>& tiles) {
    PictureRef marker;
    marker.bytes[0] = 64;
    marker.bytes[1] = 6;
    marker.bytes[5] = 6;
    MapContent map;
    map.width = 64;
    map.height = 48;
    map.sectionData[1] = RefSection({marker});
    map.sectionData[5] = CellSection(1, 1, {CellSpec{tiles, {}}});
    return map;
}

}  // namespace qx::mapwriter
