// One cell of the scene manager's grid: the scene nodes overlapping it, its view state and box.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/scene/BoundingBox.h"

namespace quillon {

class SceneNode;

struct GridCell {
    enum ViewState : int32_t { OUTSIDE = 0, PARTLY_INSIDE = 1, INSIDE = 2 };

    std::map<std::string, SceneNode*> nodes;
    int32_t state = OUTSIDE;
    BoundingBox box;
    uint32_t stamp = 0;
};

}  // namespace quillon
