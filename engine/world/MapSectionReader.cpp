/*
 * Decodes the reference, cell and background sections of a map file into in-memory records.
 * ReadRefs, ReadCells and ReadBackgrounds each seek to the offset they are given and clear their
 * output first, so they don't depend on each other's order. ReadCell has no seek: it continues
 * where the previous cell ended, so cells can only be read in sequence.
 */
#include "engine/world/MapSectionReader.h"

#include <cstring>

#include "engine/world/MapFileHeader.h"

namespace quillon {

namespace {

int16_t I16(const uint8_t* p) { return static_cast<int16_t>(MapFileHeader::U16(p)); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(MapFileHeader::U32(p)); }

}  // namespace

bool MapSectionReader::ReadRefs(int32_t offset, std::vector<PictureRef>& out) {
    out.clear();
    int32_t count = 0;
    if (!Seek(offset) || !ReadI32(count)) return false;
    if (count == 0) return true;
    if (!Fits(count, kRefSize)) return false;
    out.resize(static_cast<size_t>(count));
    for (PictureRef& ref : out) {
        // One short read drops the whole list, so a caller gets either all references or none.
        if (!ReadBytes(ref.bytes, kRefSize)) {
            out.clear();
            return false;
        }
    }
    return true;
}

// Cells vary in length: 2 tiles and 1 building take 2 + 16 + 2 + 12 = 32 bytes. On false the cell
// may be half filled, and ReadCells resets it.
bool MapSectionReader::ReadCell(MapCell& cell) {
    int16_t tiles = 0;
    if (!ReadI16(tiles)) return false;
    if (tiles > 0) {
        if (!Fits(tiles, MapTileRecord::kSize)) return false;
        cell.tiles.resize(static_cast<size_t>(tiles));
        for (MapTileRecord& t : cell.tiles) {
            uint8_t b[MapTileRecord::kSize];
            if (!ReadBytes(b, sizeof b)) return false;
            t.x = I16(b);
            t.y = I16(b + 2);
            t.picture = I32(b + 4);
        }
        // Set only after every record was read, so the count matches the vector's size.
        cell.tileCount = tiles;
    }
    int16_t buildings = 0;
    if (!ReadI16(buildings)) return false;
    if (buildings > 0) {
        if (!Fits(buildings, MapBuildingRecord::kSize)) return false;
        cell.buildings.resize(static_cast<size_t>(buildings));
        for (MapBuildingRecord& r : cell.buildings) {
            uint8_t b[MapBuildingRecord::kSize];
            if (!ReadBytes(b, sizeof b)) return false;
            r.x = I16(b);
            r.y = I16(b + 2);
            r.clip = I32(b + 4);
            r.id = static_cast<uint32_t>(I32(b + 8));
        }
        cell.buildingCount = buildings;
    }
    return true;
}

bool MapSectionReader::ReadCells(int32_t offset, int16_t& rows, int16_t& columns, std::vector<MapCell>& cells) {
    rows = columns = 0;
    cells.clear();
    int16_t r = 0, c = 0;
    if (!Seek(offset) || !ReadI16(r) || !ReadI16(c)) return false;
    const int64_t count = static_cast<int64_t>(r) * c;
    // Two negative counts have a positive product (-2 x -3 = 6), hence the separate test of r.
    if (count <= 0 || r <= 0) return true;
    // Only a lower bound: 10 x 20 cells need at least 800 bytes. ReadCell checks the record counts
    // itself.
    if (!Fits(count, MapCell::kMinSize)) return false;
    rows = r;
    columns = c;
    cells.resize(static_cast<size_t>(count));
    for (MapCell& cell : cells) {
        if (!ReadCell(cell)) {
            // The damaged cell keeps nothing; the cells after it were never read.
            cell = MapCell{};
            // Rows, columns and the earlier cells stay filled in despite the false result.
            return false;
        }
    }
    return true;
}

bool MapSectionReader::ReadBackgrounds(int32_t offset, std::vector<MapBackgroundRecord>& out) {
    out.clear();
    int16_t count = 0;
    if (!Seek(offset) || !ReadI16(count)) return false;
    if (count <= 0) return true;
    if (!Fits(count, MapBackgroundRecord::kSize)) return false;
    out.resize(static_cast<size_t>(count));
    for (MapBackgroundRecord& rec : out) {
        uint8_t b[MapBackgroundRecord::kSize];
        if (!ReadBytes(b, sizeof b)) {
            out.clear();
            return false;
        }
        std::memcpy(rec.clip.bytes, b, 16);
        rec.x = I32(b + 16);
        rec.y = I32(b + 20);
        // The float's bits are copied unchanged, so a factor of 0 or less reaches the caller as
        // stored.
        std::memcpy(&rec.factor, b + 24, 4);
    }
    return true;
}

}  // namespace quillon
