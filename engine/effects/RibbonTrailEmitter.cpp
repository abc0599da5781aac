/*
 * Reads the chain count, elements per chain, length and width from the emitter block and sets up
 * the group's trail with them; the trail goes when this emitter goes.
 */
#include "engine/core/resources/ByteReader.h"
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/RibbonTrail.h"

namespace quillon {

bool RibbonTrailEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 16) || !group) return r.Has(0x60, 16);
    chainCount = r.U32(0x60);
    elementsPerChain = r.U32(0x64);
    length = r.F32(0x68);
    initialWidth = r.F32(0x6C);
    // Chains and elements are bounded so that a record cannot ask for huge trails.
    if (chainCount > 5000 || elementsPerChain == 0 || elementsPerChain > 1000) return false;
    if (!group->ribbonTrail) group->ribbonTrail = std::make_unique<RibbonTrail>(chainCount, elementsPerChain);
    RibbonTrail& t = *group->ribbonTrail;
    if (directionFromPosition) t.worldSpace = true;
    t.totalLength = length;
    // A length of 10 over 20 elements gives segments of 0.5; zero elements were refused above.
    t.segmentLength = length / static_cast<float>(elementsPerChain);
    t.segmentLengthSquared = t.segmentLength * t.segmentLength;
    t.elementsPerChain = elementsPerChain;
    // Must come before the widths, which it puts back to 10. A trail that already existed keeps
    // its own chainCount, hence the double bound below.
    t.RebuildChains();
    for (uint32_t i = 0; i < chainCount && i < t.chainCount; ++i) t.SetInitialWidth(i, initialWidth);
    for (auto& e : group->emitters) e->hasTrail = 1;
    hasTrail = 1;
    return true;
}

RibbonTrailEmitter::~RibbonTrailEmitter() {
    if (group) group->ribbonTrail.reset();
}

}  // namespace quillon
