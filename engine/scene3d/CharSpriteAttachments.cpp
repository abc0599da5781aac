// A 3D character's effect attachments: bound by handle, put on and taken off its figure.
#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/CharSprite3D.h"

namespace quillon {

namespace {
AttachmentManager* Manager() { return AttachmentManager::Instance(); }
// Turns a stored handle into a live pointer, or null without a manager. The map keeps handles, not
// pointers, so each use looks the attachment up again and must allow for one that is gone.
Attachment* Resolve(int32_t handle) { return Manager() ? Manager()->Find(handle) : nullptr; }
}  // namespace

// Makes this character the owner and stores the handle under itself as key. Binding again what
// this character already owns is accepted and refreshes the figure id.
bool CharSprite3D::BindAttachment(int32_t handle, bool attachNow) {
    Attachment* a = Resolve(handle);
    if (!a) return false;
    // Owned by another character: nothing is stored, and the caller hears so.
    if (a->owner && a->owner != this) return false;
    a->figureId = current_.bodyId;
    a->owner = this;
    attachments_[handle] = handle;
    // Before the figure is built the attachment is only bound; AttachAll can put it on later.
    if (attachNow && current_.state == PartSet::BUILT) AttachmentManager::AttachToFigure(*a, *this, false);
    return true;
}

// Lets go without destroying: the attachment is detached and loses its owner but stays with the
// manager. ReleaseAttachment is the variant that destroys.
void CharSprite3D::UnbindAttachment(int32_t handle) {
    auto it = attachments_.find(handle);
    if (it == attachments_.end()) return;
    const int32_t real = it->second;
    attachments_.erase(it);
    if (Attachment* a = Resolve(real)) {
        AttachmentManager::DetachFromFigure(*a, *this, false);
        if (a->owner == this) a->owner = nullptr;
    }
}

// Destroys the stored attachments for which `pick` says yes.
template <class Pick>
static void DestroyWhere(CharSprite3D& self, std::map<int32_t, int32_t>& stored, Pick pick) {
    // A handle that no longer resolves is dropped whatever `pick` would say. Erasing yields the
    // next iterator, so the loop advances by itself only for entries that are kept.
    for (auto it = stored.begin(); it != stored.end();) {
        Attachment* a = Resolve(it->second);
        if (a && !pick(*a)) {
            ++it;
            continue;
        }
        const int32_t handle = it->second;
        it = stored.erase(it);
        if (!a) continue;
        // The detach needs the live object, so it comes before the manager destroys it.
        AttachmentManager::DetachFromFigure(*a, self, false);
        a->released = 1;
        if (Manager()) Manager()->DestroyAttachment(handle);
    }
}

// Takes everything off the figure, then splits the entries: those with a part id or targetKind 4
// are destroyed, the others are only let go. With partId 7 an attachment is destroyed; with partId
// 0 and targetKind 2 it survives without an owner.
void CharSprite3D::DestroyAllAttachments() {
    for (auto& [key, handle] : attachments_)
        if (Attachment* a = Resolve(handle)) AttachmentManager::DetachFromFigure(*a, *this, false);
    DestroyWhere(*this, attachments_, [](const Attachment& a) { return a.partId != 0 || a.targetKind == 4; });
    // What is left here survived the destruction, so its owner pointer must not keep naming this
    // character.
    for (auto& [key, handle] : attachments_)
        if (Attachment* a = Resolve(handle))
            if (a->owner == this) a->owner = nullptr;
    attachments_.clear();
}

void CharSprite3D::DestroyOwnedAttachments() {
    DestroyWhere(*this, attachments_, [](const Attachment& a) { return a.partId != 0; });
}

void CharSprite3D::DestroyAttachmentsOfPart(int32_t partId) {
    DestroyWhere(*this, attachments_, [partId](const Attachment& a) { return a.partId == partId; });
}

void CharSprite3D::DestroyMountAttachments() {
    DestroyWhere(*this, attachments_, [](const Attachment& a) { return a.targetKind == 4 || a.mountPartId != 0; });
}

// Skips what is already attached, so repeated calls do not attach twice. With the flag set,
// entries of targetKind 4 are passed over as well.
void CharSprite3D::AttachAll(bool mountOnly) {
    for (auto& [key, handle] : attachments_) {
        Attachment* a = Resolve(handle);
        if (!a || a->attached) continue;
        if (mountOnly && a->targetKind == 4) continue;
        AttachmentManager::AttachToFigure(*a, *this, false);
    }
}

// Keeps the map entries, so a later AttachAll can put the same attachments back on.
void CharSprite3D::DetachAll(bool portrait) {
    for (auto& [key, handle] : attachments_)
        if (Attachment* a = Resolve(handle)) {
            if (AttachmentManager::DetachFromFigure(*a, *this, portrait)) a->owner = this;  // still bound
        }
}

// The slot still belongs to the map's smart pointer; callers borrow it and must not delete it.
FigureSlot* CharSprite3D::FindAttachedSlot(int32_t partId, bool portrait) const {
    const auto& map = portrait ? portraitAttached_ : liveAttached_;
    auto it = map.find(partId);
    return it == map.end() ? nullptr : it->second.get();
}

bool CharSprite3D::CreateMarkerAttachment(const PartEntry& entry) {
    if (!Manager() || entry.markerValue == 0) return false;
    const int32_t handle =
        Manager()->CreateAttachmentById(static_cast<uint32_t>(entry.markerValue), current_.bodyId, 0, false);
    if (handle == 0) return false;
    // A created attachment that cannot be bound has no owner to clean it up later, so it is
    // destroyed at once.
    if (!BindAttachment(handle, false)) {
        Manager()->DestroyAttachment(handle);
        return false;
    }
    // Moves the entry from its handle to the marker value, the key ReleaseEntryAttachments looks
    // for. Marker value 500 with handle 12 turns {12: 12} into {500: 12}. Erasing comes first
    // because the two numbers may be equal.
    attachments_.erase(handle);
    attachments_[entry.markerValue] = handle;
    return true;
}

// Creates and owns the effects but does not attach them; AttachAll does that. Entries are keyed by
// effect id, so an id listed twice, or left from an earlier call, is created once.
void CharSprite3D::CreateEntryAttachments(const PartEntry& entry, bool) {
    if (!Manager()) return;
    for (uint32_t id : entry.effectIds) {
        const int32_t key = static_cast<int32_t>(id);
        if (attachments_.count(key)) continue;
        const int32_t handle = Manager()->CreateAttachmentById(id, current_.bodyId, 0, false);
        // One failed effect does not stop the remaining ids.
        if (handle == 0) continue;
        if (Attachment* a = Resolve(handle)) a->owner = this;
        attachments_[key] = handle;
    }
}

void CharSprite3D::ReleaseEntryAttachments(const PartEntry& entry) {
    if (entry.code == CODE_MARKER) ReleaseAttachment(entry.markerValue);
    for (uint32_t id : entry.effectIds) ReleaseAttachment(static_cast<int32_t>(id));
}

// Takes the map key, which is an effect id or marker value for created entries and the handle
// itself for bound ones. An unknown key is ignored.
void CharSprite3D::ReleaseAttachment(int32_t id) {
    auto it = attachments_.find(id);
    if (it == attachments_.end()) return;
    const int32_t handle = it->second;
    attachments_.erase(it);
    if (Attachment* a = Resolve(handle)) {
        AttachmentManager::DetachFromFigure(*a, *this, false);
        a->released = 1;
        if (Manager()) Manager()->DestroyAttachment(handle);
    }
}

}  // namespace quillon
