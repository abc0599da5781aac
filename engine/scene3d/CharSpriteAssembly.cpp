// Composition, asynchronous loading and building of a 3D character's figure.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/clock/HighResTimer.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/SkeletalAnimation.h"

namespace quillon {

namespace {
// Besides marking an unset mount action, 128 is the fallback code: HangOnTable looks for a link
// point filed under it when the wanted action has none, and attached parts with their own skin
// fall back to the clip stored under it.
constexpr int32_t kNoAction = 128;

// The entry of a binding table for a body: entries are filed under the id of the body they were
// made for, and their value says which kind of body that is (1 a base body, 0 a body that
// replaces it). The body's own entry comes first, then the first entry for its kind of body,
// then the first entry at all.
const LinkTableEntry* FindBinding(const LinkTable& table, int32_t bodyId, uint8_t bodyFromDirect) {
    // The id is cut to 16 bits before the lookup, so body 65541 finds the entry filed under 5. The
    // returned pointer aims into the table and is valid only as long as the table is.
    auto own = table.entries.find(static_cast<uint16_t>(bodyId));
    if (own != table.entries.end()) return &own->second;
    for (const auto& [id, entry] : table.entries)
        if (entry.value == bodyFromDirect) return &entry;
    return table.entries.empty() ? nullptr : &table.entries.begin()->second;
}
}  // namespace

// Null when there is no manager or the named group is not found. Callers test for this before
// requesting or releasing.
ResourceGroup* CharSprite3D::Group() const {
    ResourceGroupManager* groups = ResourceGroupManager::Instance();
    return groups ? groups->FindGroup(groupName_) : nullptr;
}

// Direct parts are addressed by their id and type, plain parts by id and part number. For a plain
// part the binding record sits 15 part numbers higher, so part 2 has its mesh under 2 and its
// binding table under 17. For animations, frame carries the action.
ResourceKey CharSprite3D::KeyOf(const PartSpec& spec, int32_t code, int32_t frame) {
    if (spec.direct) return ResourceKey::MakeKind16(static_cast<uint32_t>(spec.id), spec.type, code, frame);
    const int32_t part = code == CODE_BINDING ? spec.partNo + 15 : spec.partNo;
    return ResourceKey::MakeKind8Part(spec.id, 16, part, code, frame);
}

// Serves as the existence test while composing: a null result means the part lacks that record,
// and the callers then try a fallback or leave the entry out.
FrameRecord* CharSprite3D::Probe(ResourceKey key) {
    SourceFileManager* sources = SourceFileManager::Instance();
    // Waiting for the lock: a loader holding it for a moment does not make the resource absent.
    return sources ? sources->GetPicture(SourceFileManager::INFINITE_WAIT, key, true) : nullptr;
}

// Files an entry under its code if the record exists. On false the map is untouched, which lets
// callers chain fallbacks with ||. On success an entry already filed under the code is replaced,
// so a map holds one animation at a time. Nothing is requested here; EnsureLoaded does that later
// from the stored key.
bool CharSprite3D::AddEntry(EntryMap& map, const PartSpec& spec, int32_t code, int32_t frame, bool readExtras) {
    const ResourceKey key = KeyOf(spec, code, frame);
    FrameRecord* record = Probe(key);
    if (!record) return false;
    PartEntry entry;
    entry.key = key;
    entry.code = code;
    if (code == CODE_MESH) {
        // The mesh record's 32-bit header value holds the figure's scale as a float (0: 1.0).
        float s;
        // The bits are copied rather than converted: 0x3FC00000 gives 1.5. Zero, negative,
        // infinite and NaN values all end up as 1.0, so HangOnTable can divide by this scale.
        std::memcpy(&s, &record->headerU32, 4);
        entry.scale = std::isfinite(s) && s > 0.0f ? s : 1.0f;
        entry.meshValue = record->headerValue;
        // Header offsets 36-39 hold the owner's id as one little-endian number, offset 21 the
        // forced action.
        entry.ownerId = static_cast<int32_t>(uint32_t{static_cast<uint16_t>(record->headerShorts[0])} |
                                             uint32_t{static_cast<uint16_t>(record->headerShorts[1])} << 16);
        entry.forcedAction = record->headerBytes[0];
    }
    // One array of four ids serves both lists, parts first and effects after them. With countA 3
    // and countB 5, parts is 3 and effects is cut to 1, so extra[3] is the single effect read.
    // Zero ids are skipped.
    if (readExtras && record->clip) {
        const ClipRecord& clip = *record->clip;
        const uint32_t parts = std::min<uint32_t>(clip.countA, 4);
        const uint32_t effects = std::min<uint32_t>(clip.countB, 4 - parts);
        for (uint32_t i = 0; i < parts; ++i)
            if (clip.extra[i] != 0) {
                PartSpec extra;
                extra.id = static_cast<int32_t>(clip.extra[i]);
                // An extra part takes over the part number of the part that named it, and is
                // marked direct so that KeyOf addresses it by id and type.
                extra.partNo = spec.partNo;
                extra.direct = 1;
                extraParts_.emplace(extra.id, extra);
            }
        for (uint32_t i = 0; i < effects; ++i)
            if (clip.extra[parts + i] != 0) entry.effectIds.push_back(clip.extra[parts + i]);
    }
    map[code] = std::move(entry);
    return true;
}

// ---- composing

void CharSprite3D::BeginCompose(uint8_t) {
    directParts_.clear();
    plainParts_.clear();
    extraParts_.clear();
    partList_.clear();
    composing_ = 1;
}

// Collects one part between BeginCompose and Assemble; outside that span the call is ignored.
// Types 26 to 29 are folded into 2 or 25, with a flag recording it: type 27 with part number 4
// becomes type 2, part number 2, with both remap flags set.
void CharSprite3D::AddPart(int32_t id, int32_t partNo, uint8_t type, uint8_t direct, int32_t extra) {
    if (!composing_) return;
    PartSpec spec;
    spec.id = id;
    spec.partNo = static_cast<uint8_t>(partNo);
    spec.direct = direct ? 1 : 0;
    spec.extra = extra;
    if (type == 29) {
        type = 25;
        spec.remapped = 1;
    } else if (type >= 26 && type <= 28) {
        type = 2;
        spec.remapped = 1;
        if (static_cast<int16_t>(partNo) == 4) {
            spec.partNo = 2;
            spec.partNoRemapped = 1;
        }
    }
    spec.type = type;
    (spec.direct ? directParts_ : plainParts_).emplace(type, spec);
    // The maps keep the first part given for a type, since emplace does not overwrite. This list
    // takes every part, and Assemble compares it with the previous one to tell whether only the
    // action changed.
    partList_.push_back(spec);
}

void CharSprite3D::SetActionParams(const ActionParams& params) {
    actionParams_ = params;
    // A speed of 2.0 gives 2 and 0.5 gives 8; the fraction is dropped, so speeds above 4 give 0. A
    // speed of zero or less gives -1 and avoids the division. StartClip reads the stored
    // parameters when a clip starts.
    frameInterval_ = params.speed > 0.0f ? static_cast<int32_t>(4.0f / params.speed) : -1;
    paramsTime_ = AnimationClock::Now();
}

void CharSprite3D::CopyForPortrait(const PartSet& from) {
    portrait_ = from;
    // The portrait holds no requests of its own: its entries are loaded when it is built.
    portrait_.ForEachEntry([](PartEntry& e) {
        e.ticket = 0;
        e.payload = nullptr;
        e.loaded = e.done = 0;
    });
    // The portrait plays the clip of action 0 where the body has one, in place of the clip copied
    // with the set.
    if (hasPortraitAnimation_) portrait_.figureEntries[CODE_ANIMATION] = portraitAnimation_;
    portrait_.mountAction = 0;
    portrait_.state = PartSet::IDLE;
}

// Turns the collected parts into the pending set of entries, without loading anything. If the
// parts match the built figure and there is no mount, only a new animation entry is filed.
// Otherwise the mount, the body and the attached parts are composed in that order, because the
// mount may change the action that the later ones use.
void CharSprite3D::Assemble(int32_t action, int32_t direction) {
    if (action == 2) orientations_[1] = Quaternion(0.9420412f, 0.33380675f, 0.0f, 0.0f);
    if (!composing_) return;
    // Each BeginCompose allows one Assemble; a second call returns at the check above.
    composing_ = 0;
    const int32_t requested = action;  // the mount plays this one, not the 35 it forces on the rider
    // mode is 0 without a body, 1 with a direct body of type 3 and 2 with a plain body of type 2.
    // A mount is composed only when it is above 0.
    int32_t mode = directParts_.count(3) ? 1 : 0;
    bool mount = false;
    for (auto& [type, spec] : plainParts_) {
        if (type == 2) mode = 2;
        // With a mount, Assemble(10) makes the rider play 35 while the mount plays 10, which was
        // saved in requested before this change.
        if (type == 25) {
            action = 35;
            mount = true;
        }
    }
    // An earlier assembly that was never built may still hold requests. They are given back before
    // pending_ is filled again.
    ReleaseSet(pending_);
    hasPortraitAnimation_ = false;
    const PartSpec* plainBody = plainParts_.count(2) ? &plainParts_.at(2) : nullptr;
    const PartSpec* directBody = directParts_.count(3) ? &directParts_.at(3) : nullptr;
    // Looks up the clip of action 0, first at the plain body and then at the direct one. It files
    // into a map of its own so that the pending entries are not disturbed.
    auto rememberPortraitAnimation = [&]() {
        EntryMap pose;
        if ((plainBody && AddEntry(pose, *plainBody, CODE_ANIMATION, 0, false)) ||
            (directBody && AddEntry(pose, *directBody, CODE_ANIMATION, 0, false))) {
            portraitAnimation_ = pose[CODE_ANIMATION];
            hasPortraitAnimation_ = true;
        }
    };

    // Order does not matter: the lists must be equally long and each previous part must be found
    // in the new one. previousPartList_ is written at the end of a successful build, so it
    // describes the figure last built.
    const bool sameParts = partList_.size() == previousPartList_.size() &&
                           std::all_of(previousPartList_.begin(), previousPartList_.end(), [&](const PartSpec& p) {
                               return std::find(partList_.begin(), partList_.end(), p) != partList_.end();
                           });
    // A mounted figure goes through the full path even with the same parts, since rider and mount
    // each need a clip of their own.
    if (current_.state == PartSet::BUILT && sameParts && !mount) {
        // Only the action changes: one animation request.
        const PartSpec* body = plainBody ? plainBody : directBody;
        bool ok = body != nullptr;
        if (ok) {
            // A plain body without a clip for the action borrows the clip of the direct body.
            // Unlike the full path, this one does not fall back to action 3.
            ok = AddEntry(pending_.figureEntries, *body, CODE_ANIMATION, action, false) ||
                 (body == plainBody && directBody &&
                  AddEntry(pending_.figureEntries, *directBody, CODE_ANIMATION, action, false));
        }
        if (ok || !body) {
            rememberPortraitAnimation();
            // The set now holds no mesh entry. BuildPending takes that as the sign of a mere
            // action change and leaves the other entries and the attached parts as they are.
            pending_.state = PartSet::REQUESTED;
            pending_.fresh = 1;
            pending_.action = action;
            // BuildPending copies these fields into current_, so they must be carried over even
            // though the body stays the same.
            pending_.bodyId = current_.bodyId;
            pending_.bodyFromDirect = current_.bodyFromDirect;
            direction_ = direction;
            CopyForPortrait(current_);
            return;
        }
        // The unchanged composition has no clip for the action: the figure comes down (nothing
        // is pending after the release above) and all sets are released.
        pending_.figureEntries.clear();
        TakeDown();
        ReleaseAllSets();
        direction_ = direction;
        return;
    }

    // Full path.
    portrait_.Clear();
    if (mode > 0 && plainParts_.count(25)) {
        const PartSpec& m = plainParts_.at(25);
        EntryMap& e = pending_.mountEntries;
        int32_t mAction = requested;
        bool ok = true;
        // The marker carries a value and has no record to probe, so it is filed by hand instead of
        // through AddEntry.
        if (m.extra != 0) {
            PartEntry marker;
            marker.code = CODE_MARKER;
            marker.markerValue = m.extra;
            e[CODE_MARKER] = marker;
        }
        ok = AddEntry(e, m, CODE_MESH, 0, true);
        if (ok) {
            meshValue_ = e[CODE_MESH].meshValue;  // the mount's mesh names the figure's value
            // A mount may impose the rider's action (a seat pose instead of 35).
            if (e[CODE_MESH].forcedAction != 0) action = e[CODE_MESH].forcedAction;
        }
        ok = ok && AddEntry(e, m, CODE_SKIN, 0, false) && AddEntry(e, m, CODE_MODEL, 0, false);
        // A mount without a clip for the requested action plays action 3. If that is missing too,
        // the mount is dropped.
        if (ok && !AddEntry(e, m, CODE_ANIMATION, mAction, false)) {
            mAction = 3;
            ok = AddEntry(e, m, CODE_ANIMATION, 3, false);
        }
        if (ok) {
            // The result is ignored because the binding table is optional: without it the rider is
            // simply not hung on the mount.
            AddEntry(e, m, CODE_BINDING, 0, false);
            pending_.mountAction = mAction;
            // The slot is made while composing because BuildPending skips the mount entries when
            // there is no slot to fill.
            if (!mountSlot_) mountSlot_ = std::make_unique<FigureSlot>();
            pending_.state = PartSet::REQUESTED;
        } else {
            // Without a usable mount the rider gives up the forced 35. It takes the requested
            // action, or 3 if the search for the mount's clip had already got that far.
            pending_.mountAction = kNoAction;
            e.clear();
            action = mAction;
        }
    }
    // Files the entries of one body and returns false as soon as a required one is missing.
    // Entries filed up to then stay in the map, so the caller clears it before trying the other
    // body.
    auto bodyFrom = [&](const PartSpec& spec, bool plain) -> bool {
        EntryMap& e = pending_.figureEntries;
        if (!AddEntry(e, spec, CODE_MESH, 0, true)) return false;
        // A remapped body skips the owner check in the next branch. Any other plain body must name
        // the id of the direct body as its owner when both are given.
        if (plain && spec.remapped) {
            pending_.remapFlag = spec.partNoRemapped;
        } else if (plain && directBody && e[CODE_MESH].ownerId != directBody->id) {
            return false;  // a body made for another base body
        }
        if (meshValue_ == 0) meshValue_ = e[CODE_MESH].meshValue;  // unless the mount stored one
        if (!AddEntry(e, spec, CODE_SKIN, 0, false) || !AddEntry(e, spec, CODE_MODEL, 0, false)) return false;
        if (plain && directBody) {
            // A nonzero fourth header byte in the plain body's model record asks for the direct
            // body's model as well. It is filed under its own code, so both models are loaded, and
            // it is left out when the record does not exist.
            FrameRecord* model = Probe(e[CODE_MODEL].key);
            if (model && model->headerBytes[3]) {
                PartEntry base = e[CODE_MODEL];
                base.key = KeyOf(*directBody, CODE_MODEL, 0);
                base.code = CODE_BASE_MODEL;
                base.effectIds.clear();
                if (Probe(base.key)) e[CODE_BASE_MODEL] = base;
            }
        }
        // The clip is sought in four steps: the body's own for the action, the direct body's for
        // the action, then action 3 from each in the same order. Falling back to 3 changes the
        // captured action, so the attached parts composed afterwards follow it.
        if (AddEntry(e, spec, CODE_ANIMATION, action, false)) {
        } else if (plain && directBody && AddEntry(e, *directBody, CODE_ANIMATION, action, false)) {
        } else if (AddEntry(e, spec, CODE_ANIMATION, 3, false) ||
                   (plain && directBody && AddEntry(e, *directBody, CODE_ANIMATION, 3, false))) {
            action = 3;
        } else {
            return false;
        }
        pending_.bodyFromDirect = plain ? 0 : 1;
        pending_.bodyId = spec.id;
        pending_.action = action;
        return true;
    };
    rememberPortraitAnimation();
    // Starts as true, so a composition without any body passes the failure test below and goes on
    // to its attached parts.
    bool bodyOk = true;
    if (plainBody) {
        bodyOk = bodyFrom(*plainBody, true);
        if (!bodyOk) {
            // Whatever the rejected body left behind must go before the direct body is tried,
            // including the extra parts its mesh record may have named.
            pending_.figureEntries.clear();
            extraParts_.clear();
            pending_.remapFlag = 0;
        }
    }
    if ((!plainBody || !bodyOk) && directBody) bodyOk = bodyFrom(*directBody, false);
    if (!bodyOk) {
        // The body cannot be made: the figure comes down, and the set says so.
        pending_.figureEntries.clear();
        TakeDown();
        ReleaseAllSets();
        pending_.state = PartSet::FAILED;
        direction_ = direction;
        return;
    }
    // Attached parts.
    auto attach = [&](const PartSpec& spec, uint8_t typeByte, bool extraPart) {
        AttachedPart part;
        part.id = spec.id;
        part.type = typeByte;
        EntryMap& e = part.entries;
        if (spec.extra != 0) {
            PartEntry marker;
            marker.code = CODE_MARKER;
            marker.markerValue = spec.extra;
            e[CODE_MARKER] = marker;
        }
        // A part without a mesh or model record is left out, and the figure is still assembled
        // without it.
        if (!AddEntry(e, spec, CODE_MESH, 0, true) || !AddEntry(e, spec, CODE_MODEL, 0, false)) return;
        part.action = action;
        // Extra parts may have a skin of their own. One that does also needs a clip, for the
        // action or under 128, and is left out if it has neither. One without a skin is kept
        // without a clip.
        if (extraPart && AddEntry(e, spec, CODE_SKIN, 0, false)) {
            if (AddEntry(e, spec, CODE_ANIMATION, action, false)) {
            } else if (AddEntry(e, spec, CODE_ANIMATION, kNoAction, false)) {
                part.action = kNoAction;  // the frame used is the attached slot's action
            } else {
                return;
            }
        }
        // This table is what HangOnBinding reads later. A part for which it gives no link point is
        // released again during the build.
        AddEntry(e, spec, CODE_BINDING, 0, false);
        // Parts are filed by id and the first one wins, so plain parts take precedence over direct
        // ones and those over extras.
        pending_.attachedParts.emplace(spec.id, std::move(part));
    };
    for (auto& [type, spec] : plainParts_)
        if (type != 2 && type != 25) attach(spec, type, false);
    // Adding 100 keeps direct types apart from plain ones: direct type 5 is stored as 105, plain
    // type 5 as 5. Extra parts are stored as 100.
    for (auto& [type, spec] : directParts_)
        if (type != 3) attach(spec, static_cast<uint8_t>(type + 100), false);
    // The loop walks a copy because AddEntry may insert into extraParts_ while parts are being
    // attached.
    const auto extras = extraParts_;  // attaching may name more; those wait for the next assembly
    for (auto& [id, spec] : extras) attach(spec, 100, true);
    pending_.state = PartSet::REQUESTED;
    pending_.fresh = 1;
    CopyForPortrait(pending_);
    direction_ = direction;
    const float ux = SceneManager::UnitsPerPixelX(), uy = SceneManager::UnitsPerPixelY();
    // A fixed box of 80 by 120 pixels, converted to scene units. It does not depend on the mesh,
    // which is not loaded at this point.
    localBox_ = BoundingBox(Vector3(-40 * ux, 0, -0.5f), Vector3(40 * ux, 120 * uy, 0.5f));
    UpdateBounds(boundsFlag_);
    SetScale(scale_);
}

// ---- releasing

void CharSprite3D::ReleaseEntry(PartEntry& entry) {
    if (entry.code == CODE_MARKER || !entry.effectIds.empty()) ReleaseEntryAttachments(entry);
    if (entry.ticket != 0 || entry.loaded) {
        if (ResourceGroup* group = Group()) group->ReleaseResource(entry.key, entry.ticket);
    }
    entry.ticket = 0;
    entry.payload = nullptr;
    entry.resource = nullptr;
    entry.loaded = entry.done = 0;
}

void CharSprite3D::ReleaseSet(PartSet& set) {
    set.ForEachEntry([this](PartEntry& e) { ReleaseEntry(e); });
    set.Clear();
}

void CharSprite3D::ReleaseAllSets() {
    ReleaseSet(pending_);
    ReleaseSet(current_);
    // The portrait set is only cleared: its copies carry no tickets, and what BuildPortrait
    // requests is tracked in portraitBuilt_ and returned by ReleasePortrait.
    portrait_.Clear();
}

// Undoes the hanging done by HangOnTable. It must run before the mount slot is reset or destroyed,
// because the rider's node is then still attached to a bone of the mount.
void CharSprite3D::TakeRiderOffMount() {
    if (!mainSlot_ || !mountSlot_ || mainSlot_->hungOn != mountSlot_.get()) return;
    mountSlot_->entity.ClearAttachments();
    mainSlot_->node.SetTagParent(nullptr);
    mainSlot_->hungOn = nullptr;
    mainSlot_->hangsOnMount = 0;
}

// Empties the slots but releases no entries; the callers follow it with ReleaseAllSets. That order
// matters, since slots point at loaded models and animations. The mount slot is destroyed, while
// the main slot is only reset and can be filled again.
void CharSprite3D::TakeDown() {
    DestroyAllAttachments();
    if (mountSlot_) {
        TakeRiderOffMount();
        mountSlot_->Reset();
        mountSlot_.reset();
    }
    for (auto& [id, slot] : liveAttached_)
        if (slot) slot->Reset();
    liveAttached_.clear();
    if (mainSlot_) mainSlot_->Reset();
}

// ---- loading

bool CharSprite3D::EnsureLoaded() {
    if (pending_.state == PartSet::REQUESTED) {
        // Set before the first request goes out, because OnNotify turns away messages in any other
        // state.
        pending_.state = PartSet::LOADING;
        if (pending_.Empty()) {
            pending_.state = PartSet::LOADED;
            return current_.state == PartSet::BUILT;
        }
        ResourceGroup* group = Group();
        bool failed = false;
        pending_.ForEachEntry([&](PartEntry& e) {
            // Codes from 200 up have no resource to wait for and count as done at once.
            if (e.code >= 200) {
                e.loaded = e.done = 1;
                return;
            }
            e.ticket = group ? group->RequestResource(this, e.key, 0, UsageOfCode(e.code, modelUsage_), 0) : 0;
            if (e.ticket == 0) failed = true;
        });
        if (failed) {
            // A ticket of 0 means the request was not accepted. Tickets already obtained stay in
            // the entries, and the next Assemble releases them along with the pending set.
            pending_.state = PartSet::FAILED;
            return current_.state == PartSet::BUILT;
        }
        // A set made up solely of codes from 200 up gets no notification, so it has to be
        // recognised as complete here.
        bool allDone = true;
        pending_.ForEachEntry([&](PartEntry& e) { allDone = allDone && e.done; });
        if (allDone) pending_.state = PartSet::LOADED;
    }
    if (pending_.state == PartSet::LOADED) {
        const bool built = BuildPending();
        if (built) {
            current_.state = PartSet::BUILT;
            // Cleared without releasing: merge has either handed each request to current_ or
            // already given it back.
            pending_.figureEntries.clear();
            pending_.mountEntries.clear();
            pending_.attachedParts.clear();
            pending_.state = PartSet::IDLE;
        } else {
            DestroyAllAttachments();
            TakeDown();
            ReleaseAllSets();
            pending_.state = PartSet::FAILED;  // the caller sees the failure instead of waiting
        }
    }
    return current_.state == PartSet::BUILT;
}

// Records the outcome of one request. It does not build anything; once the last entry is done the
// set becomes LOADED and EnsureLoaded builds it on a later call.
void CharSprite3D::OnNotify(const NotificationMessage& message, uint32_t) {
    auto* resource = static_cast<GroupEntry*>(message.resource);
    // A message arriving after the set stopped loading belongs to nobody here, so its resource is
    // handed straight back.
    if (pending_.state != PartSet::LOADING) {
        if (resource)
            if (ResourceGroup* group = Group()) group->ReleaseResource(resource->key, message.ticket);
        return;
    }
    bool matched = false;
    pending_.ForEachEntry([&](PartEntry& e) {
        if (e.ticket != message.ticket || !resource || e.done) return;
        matched = true;
        if (message.state == GroupEntry::COMPLETE) {
            e.loaded = e.done = 1;
            e.payload = resource;
            e.resource = resource->frame;
        } else {
            if (ResourceGroup* group = Group()) group->ReleaseResource(e.key, e.ticket);
            e.ticket = 0;
            e.loaded = 0;
            // A failed entry is done but not loaded. The wait can thus end, and BuildPending
            // decides whether the entry was required.
            e.done = 1;
        }
    });
    // The ticket belongs to none of the waiting entries, for example because a newer assembly has
    // replaced them.
    if (!matched) {
        if (resource)
            if (ResourceGroup* group = Group()) group->ReleaseResource(resource->key, message.ticket);
        return;
    }
    bool allDone = true;
    pending_.ForEachEntry([&](PartEntry& e) { allDone = allDone && e.done; });
    if (allDone) {
        pending_.state = PartSet::LOADED;
        if (ownerEntity_)
            if (SceneNode* node = ownerEntity_->GetParentSceneNode()) node->NeedUpdate();
    }
}

// ---- building

bool CharSprite3D::FillSlot(FigureSlot& slot, PartEntry& entry, int32_t setAction) {
    switch (entry.code) {
        case CODE_MESH: {
            auto* mesh = static_cast<Mesh*>(entry.Object());
            if (!mesh) return false;
            slot.entity.DeleteSubEntities();
            slot.mesh->CopyFrom(*mesh, true);
            slot.scale = entry.scale;
            CreateEntryAttachments(entry, false);
            return true;
        }
        case CODE_SKIN: {
            const std::vector<uint8_t>* bytes = entry.Stream();
            ModelManager* models = ModelManager::Instance();
            // StartClip attaches player1 to the skin, so the players are stopped and the
            // sub-entities removed before the skin is emptied.
            slot.player1.ResetPlay();
            slot.player2.ResetPlay();
            slot.entity.DeleteSubEntities();
            slot.skin->Reset();
            if (!bytes || !models) return false;
            DataStream stream(bytes->data(), bytes->size());
            if (!models->GetSkeletonSerializer().ImportSkeleton(*slot.skin, stream)) {
                // A failed import may leave a partly read skin, which is emptied again before the
                // failure is reported.
                slot.skin->Reset();
                return false;
            }
            return true;
        }
        case CODE_ANIMATION: {
            auto* animation = static_cast<SkeletalAnimation*>(entry.Object());
            if (!animation) return false;
            slot.player1.ResetPlay();
            slot.player1.animation = animation;
            slot.action = setAction;
            return true;
        }
        case CODE_MODEL:
            slot.model = static_cast<Model*>(entry.Object());
            return slot.model != nullptr;
        case CODE_BASE_MODEL:
            slot.baseModel = static_cast<Model*>(entry.Object());
            return slot.baseModel != nullptr;
        case CODE_BINDING:
            // May be null without failing, as HangOnTable checks the table before using it.
            slot.bindingTable = static_cast<LinkTable*>(entry.Object());
            return true;
        case CODE_MARKER: CreateMarkerAttachment(entry); return true;
        default: return true;
    }
}

// Starts the slot's clip from the beginning with the current action parameters. It runs after the
// slot is filled, since it needs the animation's length and a loaded skin.
void CharSprite3D::StartClip(FigureSlot& slot) {
    AnimationPlayback* playback = slot.clock.CreatePlayback(0.0f, 1.0f, 1.0f, 1);
    slot.clock.Restart();
    // A timed action (the fourth value: its duration in ms) plays its clip in that time; other
    // actions play at the speed of the parameters.
    const uint32_t length = slot.player1.animation ? slot.player1.animation->length : 0;
    // With a fourth value of 800, a clip of any nonzero length is fitted to 800 ms. A clip of
    // length 0 cannot be fitted and uses the plain speed instead.
    if (playback && actionParams_.fourth > 0 && length > 0)
        playback->SetSpeedForDuration(static_cast<uint32_t>(actionParams_.fourth), length);
    else if (playback && actionParams_.speed > 0.0f)
        playback->speed = actionParams_.speed;
    // Modes 1 and 2 both become player mode 1, and every other value becomes 0.
    slot.player1.mode = actionParams_.mode == 1 || actionParams_.mode == 2 ? 1 : 0;
    slot.player1.finished = false;
    if (slot.player1.animation && slot.skin->loaded) AnimationPlayer::Attach(slot.skin.get(), &slot.player1);
}

// Fills a slot in a fixed order, whatever order the map has. Codes absent from the map are
// skipped, so an action change can pass just the changed entries and leave the rest of the slot
// alone.
bool CharSprite3D::FillSlotFromEntries(FigureSlot& slot, EntryMap& entries, int32_t action) {
    // Skin before mesh: reading the skin clears the mesh's binding.
    static constexpr int32_t kOrder[] = {CODE_SKIN, CODE_MESH, CODE_MODEL, CODE_BASE_MODEL, CODE_ANIMATION,
                                         CODE_BINDING, CODE_MARKER};
    for (int32_t code : kOrder) {
        auto it = entries.find(code);
        if (it == entries.end()) continue;
        if (!FillSlot(slot, it->second, action) && code != CODE_BINDING) return false;
    }
    return true;
}

// An attached part brings its own table and keeps its own scale, hence the host scale of 1.0. The
// rider instead calls HangOnTable with the mount's table.
bool CharSprite3D::HangOnBinding(FigureSlot& part, FigureSlot& host, int32_t action) {
    return HangOnTable(part, part.bindingTable, host, action, 1.0f);
}

bool CharSprite3D::HangOnTable(FigureSlot& part, const LinkTable* table, FigureSlot& host, int32_t action,
                               float hostScale) {
    if (!table) return false;
    // The body is read from current_, so BuildPending must store the new body there before it
    // hangs anything.
    const LinkTableEntry* binding = FindBinding(*table, current_.bodyId, current_.bodyFromDirect);
    if (!binding || !binding->set) return false;
    // The action's own link point is preferred, then the one under 128. Up to here nothing in the
    // part has changed, so a false result leaves it as it was.
    const LinkPoint* point = binding->set->FindByCode(static_cast<uint32_t>(action));
    if (!point) point = binding->set->FindByCode(kNoAction);
    if (!point) return false;
    part.bindingRef = point;
    part.node.SetPosition(point->position);
    part.node.SetOrientation(point->orientation);
    // The host's scale is divided out: a rider of 1.2 on a mount of 1.5 gets 0.8, then multiplied
    // by the link point's scale. A host scale of zero or less is left out of the calculation.
    const float s = hostScale > 0.0f ? part.scale / hostScale : part.scale;
    part.node.SetScale(point->scale * s);
    host.entity.AttachToBone(point->bone, &part.node);
    // TakeRiderOffMount compares this pointer to find out whether the rider really hangs on the
    // mount.
    part.hungOn = &host;
    return true;
}

// Moves the loaded pending entries into current_ and fills the slots from them: mount first, then
// the body, then the attached parts, since each hangs on the one before. False means the caller
// must take the figure down.
bool CharSprite3D::BuildPending() {
    if (!mainSlot_) return false;
    DetachAll(false);
    // Entries already built under the same key stay; the others replace them.
    auto merge = [this](EntryMap& from, EntryMap& into, bool full) {
        // For a full composition, entries whose code no longer occurs are released. An action
        // change skips this, or its single animation entry would drive out the mesh and skin.
        if (full) {
            for (auto it = into.begin(); it != into.end();) {
                if (!from.count(it->first)) {
                    ReleaseEntry(it->second);
                    it = into.erase(it);
                } else {
                    ++it;
                }
            }
        }
        EntryMap changed;
        for (auto& [code, entry] : from) {
            auto old = into.find(code);
            // The same key is already loaded, so the new request is redundant and is given back.
            // Such entries stay out of the returned map, which lists what the slot has to take in
            // again. Binding tables are always replaced.
            if (old != into.end() && old->second.key == entry.key && code != CODE_BINDING && old->second.loaded) {
                ReleaseEntry(entry);
                continue;
            }
            if (old != into.end()) ReleaseEntry(old->second);
            into[code] = entry;
            changed[code] = entry;
            entry.ticket = 0;  // the current set holds the request now
        }
        return changed;
    };
    // Required entries that did not load fail the build.
    for (auto* map : {&pending_.figureEntries, &pending_.mountEntries})
        for (auto& [code, e] : *map)
            if (code < 200 && code != CODE_BINDING && !e.loaded) return false;

    // An action change files just an animation entry, so the presence of a mesh tells the two
    // kinds of pending set apart.
    const bool full = pending_.figureEntries.count(CODE_MESH) != 0;
    const bool mountFull = !pending_.mountEntries.empty();
    if (mountFull && mountSlot_) {
        EntryMap changed = merge(pending_.mountEntries, current_.mountEntries, true);
        const bool rebuild = changed.count(CODE_MESH) || changed.count(CODE_SKIN) || changed.count(CODE_MODEL);
        // A new mesh, skin or model means emptying the slot and refilling it from all current
        // entries. Otherwise, as when just the clip differs, the changed entries are enough.
        if (rebuild) {
            TakeRiderOffMount();
            mountSlot_->Reset();
        }
        if (!FillSlotFromEntries(*mountSlot_, rebuild ? current_.mountEntries : changed, pending_.mountAction))
            return false;
        current_.mountAction = pending_.mountAction;
        if (!mountSlot_->BuildEntity()) return false;
        StartClip(*mountSlot_);
        mountSlot_->active = 1;
    }
    EntryMap changed = merge(pending_.figureEntries, current_.figureEntries, full);
    const int32_t action = pending_.action;
    // Stored before any hanging, because HangOnTable picks the table entry by these two fields.
    current_.bodyId = pending_.bodyId;
    current_.bodyFromDirect = pending_.bodyFromDirect;
    current_.action = action;
    current_.remapFlag = pending_.remapFlag;
    FigureSlot& main = *mainSlot_;
    // An inactive main slot has nothing to keep, so it is filled completely even for a mere action
    // change.
    const bool rebuild = full || !main.active;
    if (rebuild) {
        main.Reset();
        if (!FillSlotFromEntries(main, current_.figureEntries, action)) {
            partList_.clear();
            return false;
        }
        main.flatTable = current_.remapFlag;
        if (!main.BuildEntity()) {
            partList_.clear();
            return false;
        }
    } else if (!FillSlotFromEntries(main, changed, action)) {
        return false;
    }
    main.action = action;
    StartClip(main);
    main.active = 1;
    needsUpdate_ = 1;
    // The rider hangs on its mount by the mount's own table, looked up for the body; its scale is
    // taken relative to the mount's.
    if (MountActive() && mountSlot_->bindingTable) {
        main.hangsOnMount = HangOnTable(main, mountSlot_->bindingTable, *mountSlot_, current_.mountAction,
                                        mountSlot_->scale)
                                ? 1
                                : 0;
        if (main.hangsOnMount) mountSlot_->bindingRef = main.bindingRef;
    }

    // Attached parts: a full build makes them anew; an action change keeps them.
    if (full) {
        for (auto& [id, part] : current_.attachedParts)
            for (auto& [code, e] : part.entries) ReleaseEntry(e);
        current_.attachedParts.clear();
        liveAttached_.clear();
        for (auto& [id, part] : pending_.attachedParts) {
            bool loaded = true;
            // A binding that failed to load is tolerated here, but HangOnBinding then finds no
            // table and the part is dropped.
            for (auto& [code, e] : part.entries)
                if (code < 200 && code != CODE_BINDING && !e.loaded) loaded = false;
            auto slot = std::make_unique<FigureSlot>();
            if (loaded && FillSlotFromEntries(*slot, part.entries, part.action) && slot->BuildEntity()) {
                StartClip(*slot);
                slot->active = 1;
                if (HangOnBinding(*slot, main, action)) {
                    liveAttached_[id] = std::move(slot);
                    current_.attachedParts[id] = part;
                    // current_ has just taken a copy of the part with its tickets, so the pending
                    // one gives them up.
                    for (auto& [code, e] : part.entries) e.ticket = 0;
                    continue;
                }
            }
            // A part that cannot be loaded, built or hung is released on its own, and the figure
            // stands without it.
            for (auto& [code, e] : part.entries) ReleaseEntry(e);
        }
        pending_.attachedParts.clear();
    }
    previousPartList_ = partList_;
    AttachAll(false);
    ApplyDirection(true, direction_);
    return true;
}

// ---- unloading

void CharSprite3D::Unload() {
    DetachAll(false);
    if (pending_.state == PartSet::LOADING || pending_.state == PartSet::LOADED)
        pending_.ForEachEntry([this](PartEntry& e) { ReleaseEntry(e); });
    // 0 keeps nothing, 1 keeps the pending set as it is, 2 rebuilds the pending set from the
    // figure on show.
    int keep = 0;
    if (pending_.state != PartSet::IDLE) {
        // A fresh set comes from Assemble and is dropped here; one that an earlier Unload left
        // behind has fresh at 0 and is kept.
        if (pending_.fresh) {
            pending_.state = PartSet::IDLE;
            pending_.fresh = 0;
        } else {
            keep = 1;
        }
    }
    if (current_.state == PartSet::BUILT) {
        if (keep == 0) keep = 2;
        current_.ForEachEntry([this](PartEntry& e) {
            const PartEntry copy = e;
            ReleaseEntry(e);
            e.key = copy.key;  // the composition stays for the rebuild
        });
        TakeRiderOffMount();
        if (mountSlot_) mountSlot_->Reset();
        for (auto& [id, slot] : liveAttached_)
            if (slot) slot->Reset();
        liveAttached_.clear();
        if (mainSlot_) mainSlot_->Reset();
    }
    if (keep == 0) {
        ReleaseAllSets();
        mountSlot_.reset();
    } else {
        // The mount slot is left in place on this path, merely reset, because the rebuild goes
        // through BuildPending, which does not create one.
        if (keep == 2) {
            pending_.figureEntries = current_.figureEntries;
            pending_.mountEntries = current_.mountEntries;
            pending_.attachedParts = current_.attachedParts;
            pending_.bodyId = current_.bodyId;
            pending_.bodyFromDirect = current_.bodyFromDirect;
            pending_.action = current_.action;
            pending_.mountAction = current_.mountAction;
            pending_.remapFlag = current_.remapFlag;
        }
        // The copied entries must not look loaded or hold tickets, as everything is requested
        // anew.
        pending_.ForEachEntry([](PartEntry& e) {
            e.ticket = 0;
            e.payload = nullptr;
            e.resource = nullptr;
            e.loaded = e.done = 0;
        });
        pending_.state = PartSet::REQUESTED;
        // Calling Unload again before the rebuild then finds a set that is not fresh and keeps it,
        // instead of losing the composition.
        pending_.fresh = 0;
        // Clearing is enough, since the entries of a built figure were released above.
        current_.Clear();
        CopyForPortrait(pending_);
    }
    modelUsage_ = 5;
}

// ---- the portrait and the length of an action

bool CharSprite3D::BuildPortrait() {
    if (portrait_.state == PartSet::FAILED || !portraitSlot_) return false;
    ResourceGroup* group = Group();
    if (!group) return false;
    auto load = [&](PartEntry& e) -> bool {
        if (e.code >= 200) return true;
        // Requested without a listener, so no notification follows. The entry must be COMPLETE
        // right after the call, or the load counts as failed.
        group->RequestResource(nullptr, e.key, 0, UsageOfCode(e.code, modelUsage_), 0);
        GroupEntry* entry = group->FindEntry(e.key);
        // Noted before the check, so that ReleasePortrait also gives back requests that failed or
        // belong to a portrait that was never finished.
        portraitBuilt_.push_back(e);
        if (!entry || entry->state != GroupEntry::COMPLETE) return false;
        e.payload = entry;
        e.loaded = e.done = 1;
        return true;
    };
    FigureSlot& slot = *portraitSlot_;
    slot.Reset();
    for (auto& [code, e] : portrait_.figureEntries)
        if (!load(e)) return false;
    if (!FillSlotFromEntries(slot, portrait_.figureEntries, 0) || !slot.BuildEntity()) return false;
    StartClip(slot);
    slot.active = 1;
    for (auto& [id, part] : portrait_.attachedParts) {
        bool ok = true;
        for (auto& [code, e] : part.entries) ok = ok && load(e);
        auto partSlot = std::make_unique<FigureSlot>();
        if (ok && FillSlotFromEntries(*partSlot, part.entries, 0) && partSlot->BuildEntity() &&
            HangOnBinding(*partSlot, slot, 0)) {
            partSlot->active = 1;
            portraitAttached_[id] = std::move(partSlot);
        }
    }
    portrait_.state = PartSet::BUILT;
    portraitBuiltFlag_ = 1;
    return true;
}

// Works after a partial build too, since it goes by the list of requests made and not by the
// portrait's state.
void CharSprite3D::ReleasePortrait() {
    if (ResourceGroup* group = Group())
        for (PartEntry& e : portraitBuilt_)
            if (e.code < 200) group->ReleaseResource(e.key, 0);
    portraitBuilt_.clear();
    portraitBuiltFlag_ = 0;
    for (auto& [id, slot] : portraitAttached_)
        if (slot) slot->Reset();
    portraitAttached_.clear();
    if (portraitSlot_) portraitSlot_->Reset();
}

// Returns the length of the clip for an action, or 0 if it cannot be found or loaded. With a mount
// the mount's clip counts, otherwise the plain body's, otherwise the direct one's. It does not try
// action 3.
uint32_t CharSprite3D::GetActionDuration(int32_t action) {
    const PartSpec* body = plainParts_.count(25)  ? &plainParts_.at(25)
                           : plainParts_.count(2) ? &plainParts_.at(2)
                           : directParts_.count(3) ? &directParts_.at(3)
                                                   : nullptr;
    if (!body) return 0;
    EntryMap found;
    bool ok = AddEntry(found, *body, CODE_ANIMATION, action, false);
    if (!ok && !body->direct && directParts_.count(3))
        ok = AddEntry(found, directParts_.at(3), CODE_ANIMATION, action, false);
    ResourceGroup* group = Group();
    if (!ok || !group) return 0;
    const PartEntry& e = found[CODE_ANIMATION];
    // The clip is held just long enough to read its length and is released below, after the last
    // use of the entry.
    group->RequestResource(nullptr, e.key, 0, 7, 0);
    GroupEntry* entry = group->FindEntry(e.key);
    uint32_t length = 0;
    if (entry && entry->state == GroupEntry::COMPLETE && !entry->pieces.empty() && entry->pieces[0].object)
        length = static_cast<SkeletalAnimation*>(entry->pieces[0].object)->length;
    group->ReleaseResource(e.key, 0);
    // Short clips are raised to 500: 320 becomes 500, 700 stays. A length of 0 is left alone, so
    // callers can still tell that there is no clip.
    if (length > 0 && length < 500) length = 500;
    return length;
}

}  // namespace quillon
