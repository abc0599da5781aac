// The ribbon trail of a particle group: chains of trail elements that follow particles. This
// holds the trail's settings and the assignment of nodes to chains; the elements along each
// chain and their geometry are built with the particle drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/scene/Vector3.h"

namespace quillon {

class RibbonTrailNode {
public:
    Vector3 position;
    bool changed = false;
    bool active = false;
    int32_t chain = -1;
    uint32_t colour = 0;
};

class RibbonTrail {
public:
    RibbonTrail(uint32_t chainCount, uint32_t elementsPerChain);

    // A free chain for `node`; false when every chain is in use.
    bool AssignChain(RibbonTrailNode* node);
    void ReleaseNode(RibbonTrailNode* node);
    void SetChainColour(int32_t chain, uint32_t colour);
    void SetInitialWidth(uint32_t chain, float width);
    void RebuildChains();
    // Collapses every chain onto its node.
    void Reset() { ++resetCount; }

    uint32_t chainCount;
    uint32_t elementsPerChain;
    float totalLength = 10.0f;
    float segmentLength = 1.0f;
    float segmentLengthSquared = 1.0f;
    bool worldSpace = false;
    bool buffersDirty = true;
    bool indicesDirty = true;
    uint32_t resetCount = 0;
    std::vector<RibbonTrailNode*> chainNodes;  // by chain, null when free
    std::vector<uint32_t> chainColours;
    std::vector<float> chainWidths;
};

}  // namespace quillon
