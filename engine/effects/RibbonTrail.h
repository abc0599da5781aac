// The ribbon trail of a particle group: chains of trail elements that follow the trail nodes of
// the group's particles, drawn as strips of quads facing the camera from the trail's own vertex
// and index buffers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/scene/Vector3.h"
#include "platform/gfx/Device.h"

namespace quillon {

class RibbonTrailNode {
public:
    Vector3 position;  // the particle's position (the node's local position)
    bool changed = false;
    bool active = false;
    int32_t chain = -1;
    uint32_t colour = 0;
};

struct RibbonElement {
    Vector3 position;
    float width = 1.0f;
    float texCoord = 0.0f;
    float r = 0, g = 0, b = 0, a = 0;
    static RibbonElement Make(const Vector3& p, float width, float texCoord, uint32_t argb);
};

struct RibbonChain {
    uint32_t firstSlot = 0;
    int32_t head = -1, tail = -1;
    RibbonTrailNode* node = nullptr;
    bool resetPending = false;
};

class RibbonTrail {
public:
    RibbonTrail(uint32_t chainCount, uint32_t elementsPerChain);

    // Resets every chain, element and per-chain setting (widths 10, colours 0, all chains free).
    void BuildChains();
    void RebuildChains() { BuildChains(); }
    // A free chain for `node`; false when every chain is in use.
    bool AttachNode(RibbonTrailNode* node);
    bool AssignChain(RibbonTrailNode* node) { return AttachNode(node); }
    // Frees the node's chain; its two elements stay where the node was.
    void DetachNode(RibbonTrailNode* node);
    void ReleaseNode(RibbonTrailNode* node) { DetachNode(node); }
    void ResetChains();
    void Reset() { ResetChains(); }
    void SetChainColour(RibbonTrailNode* node, uint32_t argb);
    void SetChainColour(int32_t chain, uint32_t argb);
    void SetInitialWidth(uint32_t chain, float width);
    // One step of a node's chain; `offset` turns the node's position into its trail position.
    void NodeUpdated(RibbonTrailNode* node, const Vector3& offset);
    void AddElement(uint32_t chain, const RibbonElement& e);

    // Drawing: the buffers (made on first use), the indices of the filled slots, and the strips
    // facing the eye at `eye` (the group origin is added unless the trail is in world space).
    void FillIndexBuffer();
    void FillVertexBuffer(const Vector3& eye, const Vector3& groupOrigin);
    struct Buffers {
        platform::gfx::IVertexBuffer* vertices = nullptr;
        platform::gfx::IIndexBuffer* indices = nullptr;
        uint32_t indexCount = 0;
        uint32_t vertexCount = 0;
    };
    Buffers GetBuffers() const;

    const RibbonChain& Chain(uint32_t c) const { return chains[c]; }
    const RibbonElement& Element(uint32_t chain, uint32_t slot) const {
        return elements[chain * elementsPerChain + slot];
    }

    uint32_t chainCount;
    uint32_t elementsPerChain;
    float totalLength = 10.0f;
    float segmentLength = 1.0f;
    float segmentLengthSquared = 1.0f;
    bool worldSpace = false;
    bool buffersDirty = true;
    bool indicesDirty = true;
    std::vector<RibbonElement> elements;
    std::vector<RibbonChain> chains;
    std::vector<float> chainWidths;
    std::vector<uint32_t> chainColours;
    std::vector<bool> colourChanged;
    std::vector<uint32_t> freeChains;
    std::map<RibbonTrailNode*, uint32_t> nodeChains;
    uint32_t indexCount = 0;

private:
    void ResetChain(uint32_t c, RibbonTrailNode* node);
    bool MakeBuffers();
    uint32_t Next(uint32_t slot) const { return slot + 1 == elementsPerChain ? 0 : slot + 1; }
    uint32_t Prev(uint32_t slot) const { return slot == 0 ? elementsPerChain - 1 : slot - 1; }

    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> vb_;
    platform::gfx::RefPtr<platform::gfx::IIndexBuffer> ib_;
};

}  // namespace quillon
