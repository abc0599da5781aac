/*
 * Translates part codes to load types and reaches into the first piece of an entry's payload,
 * which the entry points at but does not own.
 */
#include "engine/scene3d/PartSet.h"

#include "engine/core/resources/ResourceGroup.h"

namespace quillon {

int32_t UsageOfCode(int32_t code, int32_t modelUsage) {
    switch (code) {
        case CODE_MESH: return 9;
        case CODE_SKIN: return 3;
        case CODE_ANIMATION: return 7;
        case CODE_MODEL:
        case CODE_BASE_MODEL: return modelUsage;
        case CODE_BINDING: return 8;
        // Markers and unknown codes get the same load type as skins.
        default: return 3;
    }
}

void* PartEntry::Object() const {
    // Pieces are looked at only once the payload is COMPLETE; before that the answer is null.
    if (!payload || payload->state != GroupEntry::COMPLETE || payload->pieces.empty()) return nullptr;
    return payload->pieces[0].object;
}

const std::vector<uint8_t>* PartEntry::Stream() const {
    if (!payload || payload->state != GroupEntry::COMPLETE || payload->pieces.empty()) return nullptr;
    return &payload->pieces[0].stream;
}

void PartSet::Clear() {
    // Drops the entries without freeing what they point at.
    figureEntries.clear();
    mountEntries.clear();
    attachedParts.clear();
    bodyFromDirect = 0;
    bodyId = 0;
    action = 128;
    mountAction = 128;
    state = IDLE;
    fresh = 0;
    remapFlag = 0;
}

}  // namespace quillon
