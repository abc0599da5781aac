// The sample game skin: its bitmap, its document, and a 16-frame animation sheet (a turning
// gold star with a glow, 48 x 48 per frame in one row).
#pragma once

#include "tools/skinpaint/Painter.h"
#include "tools/uiwriter/SkinWriter.h"

namespace qx::skinpaint {

struct GameSkin {
    Canvas bitmap{320, 160};
    qx::uiwriter::SkinSpec spec;
};

GameSkin PaintGameSkin();
Canvas PaintStarSheet(int frames);

}  // namespace qx::skinpaint
