// The map writer of tools/mapwriter, under the names the engine's tests use.
#pragma once

#include "tools/mapwriter/MapFileWriter.h"

namespace quillon::test {
using qx::mapwriter::BackgroundSection;
using qx::mapwriter::BackgroundSpec;
using qx::mapwriter::BuildingSpec;
using qx::mapwriter::CellSection;
using qx::mapwriter::CellSpec;
using qx::mapwriter::Kind2PictureRef;
using qx::mapwriter::Kind4ClipRef;
using qx::mapwriter::kNoCountOverride;
using qx::mapwriter::MapContent;
using qx::mapwriter::MarkerGroundMap;
using qx::mapwriter::RefSection;
using qx::mapwriter::SectionFileOffset;
using qx::mapwriter::TileSpec;
using qx::mapwriter::WaypointGraphSpec;
using qx::mapwriter::WaypointLinkSpec;
using qx::mapwriter::WaypointNodeSpec;
using qx::mapwriter::WaypointSection;
using qx::mapwriter::WriteMapFile;
}  // namespace quillon::test
