// The composition of a 3D character: the parts its caller names, the resources each part is
// made of (one entry per resource) and the three sets of entries (pending, current, portrait).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/resources/ResourceKey.h"

namespace quillon {

struct FigureSlot;
struct FrameRecord;
struct GroupEntry;

struct PartSpec {
    int32_t id = 0;
    uint8_t partNo = 0;
    uint8_t type = 0;
    uint8_t direct = 0;
    int32_t extra = 0;
    uint8_t remapped = 0;
    uint8_t partNoRemapped = 0;
    bool operator==(const PartSpec& o) const {
        return id == o.id && partNo == o.partNo && type == o.type && direct == o.direct && extra == o.extra &&
               remapped == o.remapped && partNoRemapped == o.partNoRemapped;
    }
};

// The resource code of an entry (the direction field of the part's key).
enum PartCode : int32_t {
    CODE_MESH = 1,
    CODE_SKIN = 2,
    CODE_ANIMATION = 3,
    CODE_MODEL = 4,
    CODE_BINDING = 5,
    CODE_BASE_MODEL = 104,
    CODE_MARKER = 201,
};

// The request's load type for an entry code (`modelUsage` for models).
int32_t UsageOfCode(int32_t code, int32_t modelUsage);

struct PartEntry {
    uint8_t loaded = 0, done = 0;
    GroupEntry* payload = nullptr;
    FrameRecord* resource = nullptr;
    uint64_t ticket = 0;
    ResourceKey key;
    int32_t code = 0;
    uint8_t flag = 0;
    float scale = 1.0f;
    int32_t meshValue = 0;  // code 1: the value of the mesh resource's picture record
    int32_t ownerId = 0;       // code 1: the id of the base body the mesh is made for (0 = any)
    uint8_t forcedAction = 0;  // code 1: an action the mesh imposes on its rider (0 = none)
    std::vector<uint32_t> effectIds;
    int32_t markerValue = 0;
    // The loaded object of the first piece (mesh, animation, model, table) or null.
    void* Object() const;
    // The raw bytes of the first piece (skinning streams), or null.
    const std::vector<uint8_t>* Stream() const;
};

using EntryMap = std::map<int32_t, PartEntry>;

struct AttachedPart {
    int32_t id = 0;
    EntryMap entries;
    uint8_t type = 0;
    int32_t action = 0;  // the clip frame the part plays (the figure's action, or 128 = any)
    FigureSlot* slot = nullptr;
};

struct PartSet {
    enum State : int32_t { IDLE = 0, REQUESTED = 1, LOADED = 2, LOADING = 3, BUILT = 4, FAILED = 5 };
    EntryMap figureEntries;
    EntryMap mountEntries;
    std::map<int32_t, AttachedPart> attachedParts;
    uint8_t bodyFromDirect = 0;
    int32_t bodyId = 0;
    int32_t action = 128;
    int32_t mountAction = 128;
    int32_t state = IDLE;
    uint8_t fresh = 0;
    uint8_t remapFlag = 0;

    bool Empty() const { return figureEntries.empty() && mountEntries.empty() && attachedParts.empty(); }
    // Maps emptied, fields back to their defaults (tickets untouched).
    void Clear();
    // Calls f(entry) for every entry of the three maps.
    template <class F>
    void ForEachEntry(F&& f) {
        for (auto& [code, e] : figureEntries) f(e);
        for (auto& [code, e] : mountEntries) f(e);
        for (auto& [id, part] : attachedParts)
            for (auto& [code, e] : part.entries) f(e);
    }
};

}  // namespace quillon
