#include "tools/mapwriter/LobbyMap.h"

namespace qx::mapwriter {

namespace {

constexpr int kLobbyColumns = 32, kLobbyRows = 24;

PictureRef GroundRef(int number) {
    PictureRef r;
    r.bytes[0] = 64;  // an icon of the sample pack
    r.bytes[1] = 9;   // the ground group
    r.bytes[5] = static_cast<uint8_t>(number);
    return r;
}

}  // namespace

int LobbyTile(int x, int y) {
    // The square: tiles 12..19 x 8..15, round block (128, 96) = pixel (512, 384).
    if (x >= 12 && x <= 19 && y >= 8 && y <= 15) return 1;
    // The pond, an ellipse round tile (25, 7).
    const int dx = x - 25, dy = y - 7;
    if (dx * dx * 9 + dy * dy * 16 <= 144) return 3;
    // Paths two tiles wide from the square to the four sides.
    if ((x == 15 || x == 16) || (y == 11 || y == 12)) return 2;
    return 0;
}

MapContent LobbyMap() {
    MapContent map;
    map.name = "dating";
    map.width = kLobbyColumns * 8;
    map.height = kLobbyRows * 8;
    map.sectionData[1] = RefSection({GroundRef(1), GroundRef(2), GroundRef(3), GroundRef(4)});
    CellSpec cell;
    for (int y = 0; y < kLobbyRows; ++y)
        for (int x = 0; x < kLobbyColumns; ++x)
            cell.tiles.push_back(TileSpec{static_cast<int16_t>(x), static_cast<int16_t>(y), LobbyTile(x, y)});
    map.sectionData[5] = CellSection(1, 1, {cell});
    // Water is not walkable.
    map.flags.assign(static_cast<size_t>(map.width) * map.height, 0);
    for (int by = 0; by < map.height; ++by)
        for (int bx = 0; bx < map.width; ++bx)
            if (LobbyTile(bx / 8, by / 8) == 3) map.flags[static_cast<size_t>(by) * map.width + bx] = 0xFF;  // fully blocked
    return map;
}

}  // namespace qx::mapwriter
