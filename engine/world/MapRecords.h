// The map content as read from a map file: tile and building records grouped in cells, and
// background records.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/resources/ResourceKey.h"

namespace quillon {

// A ground tile at (x, y) in 32-unit steps, showing ground picture `picture` (zero-based).
struct MapTileRecord {
    static constexpr int32_t kSize = 8;
    int16_t x = 0;
    int16_t y = 0;
    int32_t picture = 0;
};

// A building at (x, y) in 32-unit steps, made of the parts of building clip `clip`.
struct MapBuildingRecord {
    static constexpr int32_t kSize = 12;
    int16_t x = 0;
    int16_t y = 0;
    int32_t clip = 0;
    uint32_t id = 0;
};

struct MapCell {
    static constexpr int32_t kStateNew = 0;
    static constexpr int32_t kStateCreated = 2;
    // The two counts of an empty cell.
    static constexpr int32_t kMinSize = 4;

    int16_t tileCount = 0;
    int16_t tilesCreated = 0;
    std::vector<MapTileRecord> tiles;
    int16_t buildingCount = 0;
    int16_t buildingsCreated = 0;
    std::vector<MapBuildingRecord> buildings;
    int32_t state = kStateNew;
};

// A background: a clip whose top-left corner stands on block (x, y), moving with the camera
// by `factor` (0 or less means 1).
struct MapBackgroundRecord {
    static constexpr int32_t kSize = 28;
    PictureRef clip;
    int32_t x = 0;
    int32_t y = 0;
    float factor = 0.0f;
};

}  // namespace quillon
