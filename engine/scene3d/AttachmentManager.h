// The registry of attachments: sets of particle effects fastened to a 3D character's body, one
// of its attached parts or its mount, and to bones of their skeletons. Attachments are made
// from definition records (the data files' record data), numbered from 2, and deleted here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene3d/TransformNode.h"

namespace quillon {

class CharSprite3D;
class Entity;

struct AttachmentEffect {
    std::unique_ptr<TransformNode> node = std::make_unique<TransformNode>();
    uint32_t templateId = 0;
    float rotation[4] = {1, 0, 0, 0};  // w, x, y, z
    float position[3] = {};
    float scale[3] = {1, 1, 1};
    int32_t systemId = 0;
    uint8_t followsBone = 0;
    std::map<uint32_t, uint32_t> boneByAction;
    int32_t mode = 1;
    uint8_t active = 0;
    uint32_t particleTemplate = 0;
    Entity* host = nullptr;  // the entity the node hangs on while active
};

struct AttachmentGroup {
    std::vector<std::unique_ptr<AttachmentEffect>> effects;
    int32_t useCount = 0;
};

struct Attachment {
    using GroupKey = std::pair<uint32_t, uint32_t>;  // (id, key value)
    int32_t handle = 0;
    int32_t partId = 0;
    int32_t mountPartId = 0;
    int32_t figureId = 0;
    std::vector<std::unique_ptr<AttachmentGroup>> groups;
    std::map<GroupKey, AttachmentGroup*> bodyGroups;
    std::map<GroupKey, AttachmentGroup*> partGroups;
    CharSprite3D* owner = nullptr;
    AttachmentGroup* activeGroup = nullptr;
    int32_t bindingAction = 0;
    uint8_t attached = 0;
    int32_t targetKind = 0;
    uint8_t released = 0;
};

class AttachmentManager {
public:
    AttachmentManager();
    ~AttachmentManager();
    AttachmentManager(const AttachmentManager&) = delete;
    AttachmentManager& operator=(const AttachmentManager&) = delete;
    static AttachmentManager* Instance();

    // Key value of a group key: (kind << 24) | (target << 16) | (e << 8); a body key (kind 1)
    // with target 1, 2 or 3 is 1 << 24 alone.
    static uint32_t KeyValue(uint8_t kind, uint8_t target, uint32_t e);

    // A new attachment from a definition record; its handle, or 0 when the record is missing
    // or malformed. With `mountFlag` the owner id names the mount part, else the part.
    int32_t CreateAttachment(const uint8_t* record, uint32_t length, int32_t target, int32_t ownerId, bool mountFlag);
    // The same from the record the data-file loader holds for `definitionId`.
    int32_t CreateAttachmentById(uint32_t definitionId, int32_t target, int32_t ownerId, bool mountFlag);
    void DestroyAttachment(int32_t handle);
    void DestroyAll();
    Attachment* Find(int32_t handle) const;
    size_t Count() const { return attachments_.size(); }

    // Puts the attachment's matching group on the character's figure (live or portrait);
    // true when it was put on.
    static bool AttachToFigure(Attachment& attachment, CharSprite3D& character, bool portrait);
    static bool DetachFromFigure(Attachment& attachment, CharSprite3D& character, bool portrait);
    // Per frame: steps and draws the particle systems of the active group's effects.
    static void UpdateEffects(Attachment& attachment);

private:
    static void DeleteAttachment(std::unique_ptr<Attachment>& attachment);

    std::map<int32_t, std::unique_ptr<Attachment>> attachments_;
    int32_t lastHandle_ = 1;
};

}  // namespace quillon
