// The game client's table map, as its UI folder's tolmar.map holds it: 256 x 182 blocks (1024 x 728
// pixels, the table window's size) with no ground, buildings or backgrounds, for the interface
// draws the table. The map gives the camera the place it is fixed on (unit 127, 84) and the
// effects anchored at a map cell (a server notice's effect at cell 185, 145) their place.
#pragma once

#include "tools/mapwriter/MapFileWriter.h"

namespace qx::mapwriter {

MapContent TableMap();

}  // namespace qx::mapwriter
