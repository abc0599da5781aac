// The platform client's lobby map (data/UI/dating.map): 256 x 192 blocks (1024 x 768 pixels)
// of 32 x 32 ground tiles of the sample pack's icon group 9 (grass, flagstones, path, water):
// a flagstone square round the hall's view centre (block 128, 96), sandy paths from it to the
// four sides and a pond in the upper right.
#pragma once

#include "tools/mapwriter/MapFileWriter.h"

namespace qx::mapwriter {

// The ground picture (0 grass, 1 flagstones, 2 path, 3 water) of the tile at column x, row y
// of the 32 x 24 tiles.
int LobbyTile(int x, int y);
MapContent LobbyMap();

}  // namespace qx::mapwriter
