#include "engine/effects/RibbonTrail.h"

#include <cstddef>

namespace quillon {

RibbonTrail::RibbonTrail(uint32_t chains, uint32_t elements) : chainCount(chains), elementsPerChain(elements) {
    RebuildChains();
}

void RibbonTrail::RebuildChains() {
    chainNodes.assign(chainCount, nullptr);
    chainColours.assign(chainCount, 0xFFFFFFFFu);
    chainWidths.resize(chainCount, 0.0f);
    buffersDirty = true;
    indicesDirty = true;
}

bool RibbonTrail::AssignChain(RibbonTrailNode* node) {
    for (uint32_t i = 0; i < chainNodes.size(); ++i) {
        if (!chainNodes[i]) {
            chainNodes[i] = node;
            node->chain = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

void RibbonTrail::ReleaseNode(RibbonTrailNode* node) {
    if (!node) return;
    if (node->chain >= 0 && static_cast<size_t>(node->chain) < chainNodes.size() && chainNodes[node->chain] == node)
        chainNodes[node->chain] = nullptr;
    node->chain = -1;
    node->active = false;
}

void RibbonTrail::SetChainColour(int32_t chain, uint32_t colour) {
    if (chain >= 0 && static_cast<size_t>(chain) < chainColours.size()) chainColours[chain] = colour;
}

void RibbonTrail::SetInitialWidth(uint32_t chain, float width) {
    if (chain < chainWidths.size()) chainWidths[chain] = width;
}

}  // namespace quillon
