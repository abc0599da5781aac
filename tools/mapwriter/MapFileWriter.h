// Writes map files: the 92-byte header, the twelve section offsets, the walk
// flags and the content sections (ground pictures, building clips, cells, backgrounds), with
// switches for broken files.
#pragma once

#include <array>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/resources/ResourceKey.h"

namespace qx::mapwriter {

using quillon::PictureRef;

struct MapContent {
    int16_t width = 32;
    int16_t height = 24;
    std::string name = "Town";
    int32_t version = 1;
    uint8_t layer = 0;
    uint8_t cellWidth = 0;
    uint8_t cellHeight = 0;
    uint16_t group = 0;
    uint8_t mapAlpha = 0;   // header byte 32
    uint8_t greyLevel = 0;  // header byte 34
    // Offsets as stored (one-based for sections 0..7); a section in `sectionData` gets its own.
    std::array<int32_t, 12> sections{};
    // Walk flags written after the header (all 0 when empty and `fullFlags`).
    std::vector<uint8_t> flags;
    bool fullFlags = true;
    // Section bodies, written after the walk flags in section order.
    std::map<int, std::vector<uint8_t>> sectionData;
    // Cut the file to this many bytes (0 keeps it whole).
    size_t truncateTo = 0;
};

struct TileSpec {
    int16_t x = 0, y = 0;
    int32_t picture = 0;
};
struct BuildingSpec {
    int16_t x = 0, y = 0;
    int32_t clip = 0;
    uint32_t id = 0;
};
struct CellSpec {
    std::vector<TileSpec> tiles;
    std::vector<BuildingSpec> buildings;
};
struct BackgroundSpec {
    PictureRef clip;
    int32_t x = 0, y = 0;
    float factor = 0.0f;
};

constexpr int32_t kNoCountOverride = INT32_MIN;

// Sections 1 and 2: int32 count (or `countOverride` when given), then the references.
std::vector<uint8_t> RefSection(const std::vector<PictureRef>& refs, int32_t countOverride = kNoCountOverride);
// Section 5: rows and columns, then the cells row by row.
std::vector<uint8_t> CellSection(int16_t rows, int16_t columns, const std::vector<CellSpec>& cells);
// Section 7: int16 count (or `countOverride`), then the records.
std::vector<uint8_t> BackgroundSection(const std::vector<BackgroundSpec>& backgrounds, int32_t countOverride = kNoCountOverride);
// A clip reference of a kind-4 pack: pack id in bytes 2..7, the clip code in byte 14.
PictureRef Kind4ClipRef(uint64_t packId, uint8_t clipCode);
// A kind-2 ground picture reference: four 12-bit words, the picture number in bytes 12..13.
PictureRef Kind2PictureRef(uint16_t w0, uint16_t w1, uint16_t w2, uint16_t w3, uint16_t number);

// Waypoint graphs (section 4). Counts written as given by the vectors unless overridden.
struct WaypointNodeSpec {
    int32_t x = 0, y = 0;
    std::vector<int16_t> neighbours;
    std::vector<int16_t> links;
    int32_t countOverride = kNoCountOverride;
};
struct WaypointLinkSpec {
    std::vector<std::pair<int32_t, int32_t>> points;
    int32_t countOverride = kNoCountOverride;
};
struct WaypointGraphSpec {
    // Column by column: the region of column i and row j is entry i * rows + j.
    std::vector<std::vector<int16_t>> regions;
    std::vector<WaypointNodeSpec> nodes;
    std::vector<WaypointLinkSpec> links;
    int32_t nodeCountOverride = kNoCountOverride;
    int32_t linkCountOverride = kNoCountOverride;
};
// The waypoint section as it stands at file offset `at`: six int32 (the three graphs' one-based
// offsets, absent graphs 0, then three unused), int16 columns, int16 rows, then the graphs.
// `offsetOverride[i]` replaces the stored offset of graph i when it is not kNoCountOverride.
std::vector<uint8_t> WaypointSection(int32_t at, int16_t columns, int16_t rows,
                                     const std::array<std::optional<WaypointGraphSpec>, 3>& graphs,
                                     const std::array<int32_t, 3>& offsetOverride = {kNoCountOverride, kNoCountOverride,
                                                                                    kNoCountOverride});
// The file offset at which WriteMapFile puts section `index` of `content` (sections are written
// after the walk flags in section order).
int32_t SectionFileOffset(const MapContent& content, int index);

// A 64 x 48 map of one cell whose ground tiles all show the sample installation's marker 6 (a
// 16 x 8 picture placed at (-8, -4)).
MapContent MarkerGroundMap(const std::vector<TileSpec>& tiles);

// Writes the map to `path`, making its folders.
void WriteMapFile(const std::filesystem::path& path, const MapContent& content);

}  // namespace qx::mapwriter
