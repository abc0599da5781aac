// Fuzz target of an attachment definition record (the data files' record data): parsed into an
// attachment, looked up by every group key and destroyed.
#include <cstddef>
#include <cstdint>

#include "engine/scene3d/AttachmentManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    AttachmentManager manager;
    const int32_t handle = manager.CreateAttachment(data, static_cast<uint32_t>(size), 60, 7, size % 2 == 0);
    if (Attachment* a = manager.Find(handle)) {
        size_t effects = 0;
        for (auto& group : a->groups) effects += group->effects.size();
        for (auto& [key, group] : a->bodyGroups) effects += group->useCount > 0;
        for (auto& [key, group] : a->partGroups) effects += group->useCount > 0;
        (void)effects;
    }
    manager.DestroyAll();
    return 0;
}
