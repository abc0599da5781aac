/*
 * Gives the map a name, a size and 46592 zero walk flags, but no sections.
 */
#include "tools/mapwriter/TableMap.h"

namespace qx::mapwriter {

MapContent TableMap() {
    MapContent map;
    map.name = "tolmar";
    map.width = 1024 / 4;
    map.height = 728 / 4;
    map.flags.assign(static_cast<size_t>(map.width) * map.height, 0);
    return map;
}

}  // namespace qx::mapwriter
