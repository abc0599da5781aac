/*
 * Builds attachments from binary records and hangs their particle effects on a character. A record
 * is parsed into groups, which the attachment owns, while its two key maps point into them.
 * AttachToFigure looks up one group for the character's part, body or mount and hangs its effect
 * nodes on that slot; UpdateEffects then steps and draws them until DetachFromFigure takes them
 * off. Particle systems outlive a detach and are released when the attachment is destroyed.
 */
#include "engine/scene3d/AttachmentManager.h"

#include <cstring>

#include "engine/core/resources/ByteReader.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/scene3d/CharSprite3D.h"

namespace quillon {

namespace {
AttachmentManager* g_attachments = nullptr;

// Copying the bits with memcpy avoids an unaligned or type-punned read of the record.
float F32(const ByteReader& r, size_t o) {
    const uint32_t bits = r.U32(o);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// One group of a definition record at `o`; the offset after it, or 0 when the record ends early.
size_t ParseGroup(const ByteReader& r, size_t o, Attachment& attachment) {
    if (!r.Has(o, 6)) return 0;
    const uint8_t kind = r.U8(o), target = r.U8(o + 1);
    const uint32_t keyCount = r.U32(o + 2);
    // The 6-byte head is followed by 8 bytes per key and a 10-byte tail that starts with the
    // effect count. With 2 keys, 26 bytes must follow the head, and the effects begin at o + 32.
    if (!r.Has(o + 6, size_t{keyCount} * 8 + 10)) return 0;
    auto group = std::make_unique<AttachmentGroup>();
    for (uint32_t k = 0; k < keyCount; ++k) {
        const uint32_t id = r.U32(o + 6 + k * 8), e = r.U32(o + 10 + k * 8);
        const Attachment::GroupKey key{id, AttachmentManager::KeyValue(kind, target, e)};
        if (kind == 1) {
            // The first group under a key wins. useCount counts the map entries that point to this
            // group, so a key that was already taken doesn't add to it. Body keys with target 1 to
            // 3 ignore e, so the same id with e 2 and e 3 makes one entry.
            if (attachment.bodyGroups.emplace(key, group.get()).second) ++group->useCount;
        } else if (kind == 2 && id != 0) {
            if (attachment.partGroups.emplace(key, group.get()).second) ++group->useCount;
        }
    }
    size_t p = o + 6 + size_t{keyCount} * 8;
    const uint32_t effectCount = r.U32(p);
    p += 10;
    for (uint32_t m = 0; m < effectCount; ++m) {
        // An effect has 64 fixed bytes, then 8 per action and bone pair, so one with 2 pairs takes
        // 80. Returning 0 here destroys the group while the maps may already point to it, so the
        // caller must discard the whole attachment, as CreateAttachment does.
        if (!r.Has(p, 64)) return 0;
        auto effect = std::make_unique<AttachmentEffect>();
        effect->templateId = r.U32(p);
        for (int i = 0; i < 4; ++i) effect->rotation[i] = F32(r, p + 4 + i * 4);
        for (int i = 0; i < 3; ++i) effect->position[i] = F32(r, p + 20 + i * 4);
        for (int i = 0; i < 3; ++i) effect->scale[i] = F32(r, p + 32 + i * 4);
        effect->particleTemplate = r.U32(p + 44);
        effect->followsBone = r.U8(p + 48) == 1 ? 1 : 0;
        const uint32_t pairs = r.U32(p + 49);
        const uint8_t mode = r.U8(p + 53);
        // Modes 0 and 1 both become 1; higher values are kept.
        effect->mode = mode <= 1 ? 1 : mode;
        p += 64;
        if (!r.Has(p, size_t{pairs} * 8)) return 0;
        for (uint32_t k = 0; k < pairs; ++k) effect->boneByAction.emplace(r.U32(p + k * 8), r.U32(p + k * 8 + 4));
        p += size_t{pairs} * 8;
        group->effects.push_back(std::move(effect));
    }
    // A group that no map points to can't be looked up, so it is dropped here. Its bytes were
    // still parsed, because the offset of the next group depends on them.
    if (group->useCount > 0) attachment.groups.push_back(std::move(group));
    return p;
}

// Undoes all of HangGroup, including the particle system. The node is taken from its entity and
// its parent while both pointers are still known, so neither keeps a node that is about to be
// destroyed.
void ReleaseEffect(AttachmentEffect& effect) {
    if (effect.systemId != 0)
        if (ParticleSystemManager* particles = ParticleSystemManager::Instance())
            particles->ReleaseSystem(static_cast<uint32_t>(effect.systemId));
    effect.systemId = 0;
    if (effect.host) effect.host->DetachNode(effect.node.get());
    if (effect.node->GetParent()) effect.node->GetParent()->RemoveChild(effect.node.get());
    effect.host = nullptr;
    effect.active = 0;
}

// Hangs every effect of `group` on `slot` for `action`.
void HangGroup(AttachmentGroup& group, FigureSlot& slot, int32_t action, bool requestSystems) {
    for (auto& effect : group.effects) {
        // A non-zero systemId means that a system was requested earlier; hanging the group again
        // after a detach uses it again.
        if (requestSystems && effect->systemId == 0 && effect->particleTemplate > 0)
            if (ParticleSystemManager* particles = ParticleSystemManager::Instance())
                effect->systemId = static_cast<int32_t>(particles->RequestSystem(effect->particleTemplate, 2));
        TransformNode& node = *effect->node;
        node.SetOrientation(Quaternion(effect->rotation[0], effect->rotation[1], effect->rotation[2], effect->rotation[3]));
        node.SetPosition(Vector3(effect->position[0], effect->position[1], effect->position[2]));
        node.SetScale(Vector3(effect->scale[0], effect->scale[1], effect->scale[2]));
        if (effect->followsBone) {
            // The bone depends on the action at the time of hanging. An action without an entry
            // makes the effect inactive, and UpdateEffects passes over it.
            auto bone = effect->boneByAction.find(static_cast<uint32_t>(action));
            if (bone == effect->boneByAction.end()) {
                effect->active = 0;
                continue;
            }
            slot.entity.AttachToBone(bone->second, &node);
        } else {
            // The node leaves its old parent first, so that it doesn't end up in two child lists.
            if (node.GetParent()) node.GetParent()->RemoveChild(&node);
            slot.node.AddChild(&node);
        }
        effect->host = &slot.entity;
        effect->active = 1;
    }
}

AttachmentGroup* FindVariantGroup(const std::map<Attachment::GroupKey, AttachmentGroup*>& groups, uint32_t id,
                                  uint8_t kind, uint8_t target, int32_t bindVariant) {
    // A bind variant of 0 tries 2 and then 3, any other tries 3 and then 2, so a record with only
    // one variant still matches. For kind 2 and target 3, variant 2 gives the key value
    // 0x02030200.
    const uint32_t first = bindVariant != 0 ? 3 : 2, second = first == 3 ? 2 : 3;
    for (uint32_t v : {first, second}) {
        auto it = groups.find({id, AttachmentManager::KeyValue(kind, target, v)});
        if (it != groups.end()) return it->second;
    }
    return nullptr;
}
}  // namespace

AttachmentManager* AttachmentManager::Instance() { return g_attachments; }
// The manager made last is the one Instance returns; the destructor clears the pointer only if it
// still names this manager.
AttachmentManager::AttachmentManager() { g_attachments = this; }
AttachmentManager::~AttachmentManager() {
    DestroyAll();
    if (g_attachments == this) g_attachments = nullptr;
}

uint32_t AttachmentManager::KeyValue(uint8_t kind, uint8_t target, uint32_t e) {
    if (kind == 1 && target >= 1 && target <= 3) return 1u << 24;
    // Only the low 8 bits of e count, so 0x102 gives the same key as 2.
    return (uint32_t{kind} << 24) | (uint32_t{target} << 16) | ((e & 0xFFu) << 8);
}

int32_t AttachmentManager::CreateAttachment(const uint8_t* record, uint32_t length, int32_t target, int32_t ownerId,
                                            bool mountFlag) {
    if (!record) return 0;
    const ByteReader r(record, length);
    // The record's fixed head is 20 bytes, with the group count at offset 4. That count needs no
    // bound of its own, since the loop stops at the first group that runs past the data.
    if (!r.Has(0, 20)) return 0;
    auto attachment = std::make_unique<Attachment>();
    (mountFlag ? attachment->mountPartId : attachment->partId) = ownerId;
    attachment->figureId = target;
    const uint32_t groupCount = r.U32(4);
    size_t o = 20;
    for (uint32_t g = 0; g < groupCount; ++g) {
        o = ParseGroup(r, o, *attachment);
        if (o == 0) return 0;  // a record that ends inside a group makes nothing
    }
    // The number is raised only after the record has parsed, so a failed record uses up no handle.
    // The first one is 2, which leaves 0 free to mean failure.
    attachment->handle = ++lastHandle_;
    const int32_t handle = attachment->handle;
    attachments_.emplace(handle, std::move(attachment));
    return handle;
}

int32_t AttachmentManager::CreateAttachmentById(uint32_t definitionId, int32_t target, int32_t ownerId,
                                                bool mountFlag) {
    DataFileLoader* loader = DataFileLoader::Instance();
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!loader || !loader->FindRecordData(definitionId, &data, &length)) return 0;
    return CreateAttachment(data, length, target, ownerId, mountFlag);
}

Attachment* AttachmentManager::Find(int32_t handle) const {
    auto it = attachments_.find(handle);
    return it == attachments_.end() ? nullptr : it->second.get();
}

void AttachmentManager::DeleteAttachment(std::unique_ptr<Attachment>& attachment) {
    if (!attachment) return;
    if (!attachment->released && attachment->owner) attachment->owner->UnbindAttachment(attachment->handle);
    // Every group is released, not just the active one, because a detached group's effects can
    // still hold particle systems.
    for (auto& group : attachment->groups)
        for (auto& effect : group->effects) ReleaseEffect(*effect);
    attachment.reset();
}

void AttachmentManager::DestroyAttachment(int32_t handle) {
    auto it = attachments_.find(handle);
    if (it == attachments_.end()) return;
    std::unique_ptr<Attachment> doomed = std::move(it->second);
    // The entry leaves the map before the owner is told, so during the unbinding Find no longer
    // returns this attachment and a second destroy of the same handle does nothing.
    attachments_.erase(it);
    DeleteAttachment(doomed);
}

void AttachmentManager::DestroyAll() {
    while (!attachments_.empty()) DestroyAttachment(attachments_.begin()->first);
}

bool AttachmentManager::AttachToFigure(Attachment& a, CharSprite3D& character, bool portrait) {
    // An attachment on another character must be detached first; putting it on the same one again
    // is allowed.
    if (a.owner && a.owner != &character) return false;
    FigureSlot* main = character.MainSlot();
    const int32_t action = main ? main->action : 0;
    AttachmentGroup* group = nullptr;
    FigureSlot* slot = nullptr;
    bool requestSystems = false;
    // A part id comes first, then the body, and the mount only when the character is set to attach
    // there alone. Only the body route has HangGroup request particle systems.
    if (a.partId != 0) {
        group = FindVariantGroup(a.partGroups, static_cast<uint32_t>(a.partId), 2, 3, character.GetBindVariant());
        slot = character.FindAttachedSlot(a.partId, portrait);
    } else if (character.GetAttachToMountOnly() == 0) {
        a.targetKind = character.GetBindVariant() != 0 ? 2 : 1;
        // 1 << 24 is what KeyValue gives for kind 1 with targets 1 to 3, so the body lookup
        // depends on the figure id alone.
        auto it = a.bodyGroups.find({static_cast<uint32_t>(a.figureId), 1u << 24});
        group = it == a.bodyGroups.end() ? nullptr : it->second;
        slot = portrait ? character.PortraitSlot() : main;
        requestSystems = true;
    } else {
        group = FindVariantGroup(a.bodyGroups, static_cast<uint32_t>(a.mountPartId), 1, 4, character.GetBindVariant());
        a.targetKind = 4;
        slot = character.MountSlot();
    }
    // The checks come before any node is hung, so a refusal leaves the owner and the active group
    // as they were.
    if (!group || !slot || !slot->active) return false;
    a.bindingAction = action;
    HangGroup(*group, *slot, action, requestSystems);
    a.activeGroup = group;
    a.attached = 1;
    a.owner = &character;
    return true;
}

bool AttachmentManager::DetachFromFigure(Attachment& a, CharSprite3D& character, bool) {
    // The particle systems keep their ids here, unlike in ReleaseEffect.
    if (a.owner != &character || !a.activeGroup) return false;
    for (auto& effect : a.activeGroup->effects) {
        if (!effect->active) continue;
        if (effect->host) effect->host->DetachNode(effect->node.get());
        if (effect->node->GetParent()) effect->node->GetParent()->RemoveChild(effect->node.get());
        effect->host = nullptr;
        effect->active = 0;
    }
    a.activeGroup = nullptr;
    a.owner = nullptr;
    a.attached = 0;
    return true;
}

void AttachmentManager::UpdateEffects(Attachment& a) {
    if (!a.activeGroup) return;
    ParticleSystemManager* particles = ParticleSystemManager::Instance();
    for (auto& effect : a.activeGroup->effects) {
        if (!effect->active) continue;
        // The world matrix must be current before the system steps. The system is given its
        // address, not a copy, so the node has to exist for as long as the system uses it.
        effect->node->UpdateDerived();
        if (!particles) continue;
        if (ParticleSystem* system = particles->FindLiveSystem(static_cast<uint32_t>(effect->systemId))) {
            system->attachedNode = &effect->node->GetWorldMatrix();
            system->Update();
        }
        particles->RenderSystemById(static_cast<uint32_t>(effect->systemId));
    }
}

}  // namespace quillon
