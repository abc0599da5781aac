/*
 * Composes a character, loads it at once on the calling thread and draws it at a chosen point of
 * its clip. RenderReference unpacks a picture reference into a part, and Assemble turns the parts
 * into resource entries held in pending_. BuildNow loads those entries into either the picture
 * slot or the portrait slot with its attached parts, RenderAt poses and draws the filled slot, and
 * ReleaseNow gives back what built_ recorded. The order matters: Assemble does nothing unless a
 * composition is open, BuildNow needs its result, and RenderAt draws nothing until a build
 * succeeds.
 */
#include "engine/scene3d/PictureCharSprite3D.h"

#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/SkeletalAnimation.h"

namespace quillon {

namespace {
constexpr int32_t kPictureFrames = 6;
}

PictureCharSprite3D::PictureCharSprite3D() : CharSprite3D("player", nullptr, 0) {}

// A sprite destroyed between BuildNow and ReleaseNow still gives back its requests; after a
// ReleaseNow this call finds built_ empty.
PictureCharSprite3D::~PictureCharSprite3D() { ReleaseNow(); }

void PictureCharSprite3D::Assemble(int32_t action, int32_t direction) {
    // The flag is cleared on the first call, so a second Assemble without a new composition leaves
    // pending_ untouched.
    if (!composing_) return;
    composing_ = 0;
    // Saved before the loop overwrites action. With a plain part of type 25 and action 4, the
    // single model asks for clip 4 while the figure asks for 35.
    const int32_t requested = action;
    for (auto& [type, spec] : plainParts_)
        if (type == 25) action = 35;
    pending_.Clear();
    const PartSpec* plainBody = plainParts_.count(2) ? &plainParts_.at(2) : nullptr;
    const PartSpec* directBody = directParts_.count(3) ? &directParts_.at(3) : nullptr;
    if (plainParts_.count(25)) {
        // The single model: the reference's own action, not the mount's 35.
        const PartSpec& m = plainParts_.at(25);
        EntryMap& e = pending_.mountEntries;
        const int32_t modelAction = requested;
        const bool ok = AddEntry(e, m, CODE_MESH, 0, false) && AddEntry(e, m, CODE_SKIN, 0, false) &&
                        AddEntry(e, m, CODE_MODEL, 0, false) && AddEntry(e, m, CODE_ANIMATION, modelAction, false);
        if (ok) {
            meshValue_ = e[CODE_MESH].meshValue;
            AddEntry(e, m, CODE_BINDING, 0, false);
            pending_.mountAction = modelAction;
        } else {
            // The partial entries must go, because BuildNow chooses the picture slot whenever
            // mountEntries is not empty.
            e.clear();
            pending_.mountAction = 128;
        }
    }
    auto body = [&](const PartSpec& spec, bool plain) -> bool {
        EntryMap& e = pending_.figureEntries;
        if (!AddEntry(e, spec, CODE_MESH, 0, false) || !AddEntry(e, spec, CODE_SKIN, 0, false) ||
            !AddEntry(e, spec, CODE_MODEL, 0, false))
            return false;
        // A plain body also takes the direct body's model as its base model, but only if Probe
        // finds it; without it the body still counts as complete.
        if (plain && directBody) {
            PartEntry base;
            base.key = KeyOf(*directBody, CODE_MODEL, 0);
            base.code = CODE_BASE_MODEL;
            if (Probe(base.key)) e[CODE_BASE_MODEL] = base;
        }
        // The clip is looked up in the body's own part, then in the direct body, and then both are
        // tried again with action 3. If action 7 exists in neither, pending_.action ends as 3, and
        // attached parts are built with that too.
        int32_t a = action;
        if (!AddEntry(e, spec, CODE_ANIMATION, a, false) &&
            !(plain && directBody && AddEntry(e, *directBody, CODE_ANIMATION, a, false))) {
            a = 3;
            if (!AddEntry(e, spec, CODE_ANIMATION, 3, false) &&
                !(plain && directBody && AddEntry(e, *directBody, CODE_ANIMATION, 3, false)))
                return false;
        }
        pending_.bodyId = spec.id;
        pending_.bodyFromDirect = plain ? 0 : 1;
        pending_.action = a;
        return true;
    };
    bool ok = false;
    if (plainBody) ok = body(*plainBody, true);
    if (!ok) {
        // A plain body that failed midway leaves entries behind; they are dropped so they cannot
        // mix with those of the direct body.
        pending_.figureEntries.clear();
        if (directBody) ok = body(*directBody, false);
        if (!ok) pending_.figureEntries.clear();
    }
    auto attach = [&](const PartSpec& spec, uint8_t typeByte) {
        AttachedPart part;
        part.id = spec.id;
        part.type = typeByte;
        if (!AddEntry(part.entries, spec, CODE_MESH, 0, false) || !AddEntry(part.entries, spec, CODE_MODEL, 0, false))
            return;
        // The result is ignored: a part lacking this entry is still attached, while one lacking
        // its mesh or model is left out.
        AddEntry(part.entries, spec, CODE_BINDING, 0, false);
        // Parts are keyed by id and emplace keeps the first one, so a plain part wins over a
        // direct part with the same id.
        pending_.attachedParts.emplace(spec.id, std::move(part));
    };
    for (auto& [type, spec] : plainParts_)
        if (type != 2 && type != 25) attach(spec, type);
    // Direct parts are told apart by adding 100 to their type, so direct type 4 is stored as 104.
    // The sum fits the byte up to type 155.
    for (auto& [type, spec] : directParts_)
        if (type != 3) attach(spec, static_cast<uint8_t>(type + 100));
    // Set even when no body was found; BuildNow then reports the failure, because both entry maps
    // are empty.
    pending_.state = PartSet::REQUESTED;
    direction_ = direction;
}

bool PictureCharSprite3D::LoadEntry(PartEntry& e) {
    if (e.code >= 200) return true;
    if (e.code == CODE_MODEL || e.code == CODE_BASE_MODEL) {
        // Models are read straight from their pack entry and owned by the slot.
        return true;
    }
    ResourceGroup* group = Group();
    if (!group) return false;
    ResourceGroupManager* groups = ResourceGroupManager::Instance();
    std::lock_guard<std::recursive_mutex> lock(groups->Mutex());
    group->RequestResource(nullptr, e.key, 0, UsageOfCode(e.code, modelUsage_), 0);
    // Recorded before the state is checked, so a request that did not complete is still given back
    // by ReleaseNow.
    built_.push_back(e);
    GroupEntry* entry = group->FindEntry(e.key);
    if (!entry || entry->state != GroupEntry::COMPLETE) return false;
    e.payload = entry;
    e.loaded = e.done = 1;
    return true;
}

bool PictureCharSprite3D::BuildNow() {
    if (pending_.state != PartSet::REQUESTED) return false;
    // Fills one slot from its entries and stops at the first failure. Requests made up to then
    // stay in built_ until ReleaseNow.
    auto fill = [&](FigureSlot& slot, EntryMap& entries, int32_t action) -> bool {
        slot.Reset();
        for (auto& [code, e] : entries)
            if (!LoadEntry(e)) return false;
        for (int32_t code : {CODE_MODEL, CODE_BASE_MODEL}) {
            auto it = entries.find(code);
            if (it == entries.end()) continue;
            std::unique_ptr<Model> model = ModelFile::LoadResource(it->second.key);
            if (!model) return false;
            (code == CODE_MODEL ? slot.ownedModel : slot.ownedBaseModel) = std::move(model);
        }
        // Model entries get no payload from LoadEntry, since the slot owns those models itself, so
        // only the other entries are passed on.
        EntryMap rest;
        for (auto& [code, e] : entries)
            if (code != CODE_MODEL && code != CODE_BASE_MODEL) rest[code] = e;
        if (!FillSlotFromEntries(slot, rest, action)) return false;
        slot.model = slot.ownedModel.get();
        slot.baseModel = slot.ownedBaseModel.get();
        if (!slot.BuildEntity()) return false;
        StartClip(slot);
        slot.player1.byProgress = true;
        // Set only after every step above succeeded; SetScreenPosition and RenderAt skip a slot
        // without it.
        slot.active = 1;
        return true;
    };
    bool ok;
    // The single model takes precedence: when its entries exist, the figure and its attached parts
    // are not built at all.
    if (!pending_.mountEntries.empty()) {
        ok = fill(*pictureSlot_, pending_.mountEntries, 3);
    } else if (!pending_.figureEntries.empty()) {
        ok = fill(*portraitSlot_, pending_.figureEntries, pending_.action);
        current_.bodyId = pending_.bodyId;
        current_.bodyFromDirect = pending_.bodyFromDirect;
        for (auto& [id, part] : pending_.attachedParts) {
            if (!ok) break;
            auto slot = std::make_unique<FigureSlot>();
            // A part that cannot be built or hung is dropped without failing the picture; only the
            // body decides the result. Parts come after the body because they hang on its slot.
            if (fill(*slot, part.entries, pending_.action) && HangOnBinding(*slot, *portraitSlot_, pending_.action))
                portraitAttached_[id] = std::move(slot);
        }
    } else {
        ok = false;  // parts without a body or model draw nothing
    }
    portraitBuiltFlag_ = ok ? 1 : 0;
    return ok;
}

void PictureCharSprite3D::ReleaseNow() {
    // One release is made per recorded request. Clearing the list afterwards makes repeated calls
    // harmless to the group's counts.
    if (ResourceGroup* group = Group())
        for (PartEntry& e : built_) group->ReleaseResource(e.key, 0);
    built_.clear();
    portraitBuiltFlag_ = 0;
    for (auto& [id, slot] : portraitAttached_)
        if (slot) slot->Reset();
    portraitAttached_.clear();
    if (pictureSlot_) pictureSlot_->Reset();
    if (portraitSlot_) portraitSlot_->Reset();
    pending_.Clear();
}

void PictureCharSprite3D::SetScreenPosition(float x, float y) {
    // On the scene's layer, like any character; the picture's view is placed to see it there.
    position_ = Vector3(x, y, -LayerDepth());
    if (portraitSlot_ && portraitSlot_->active) portraitSlot_->node.SetPosition(position_);
    if (pictureSlot_ && pictureSlot_->active) pictureSlot_->node.SetPosition(position_);
}

uint32_t PictureCharSprite3D::GetPortraitAnimationLength() {
    // The figure's clip is preferred; the picture slot answers only when the portrait slot has no
    // animation, and 0 means neither slot exists.
    if (portraitSlot_ && portraitSlot_->player1.animation) return portraitSlot_->ClipLength();
    return pictureSlot_ ? pictureSlot_->ClipLength() : 0;
}

void PictureCharSprite3D::GetPosition(float& x, float& y) {
    const Vector3 p = CharSprite3D::GetPosition();
    x = p.x;
    y = p.y;
}

// RenderAt draws at the screen position (0, 0), on the layer.
float PictureCharSprite3D::GetDepth() { return -LayerDepth(); }

void PictureCharSprite3D::RenderAt(float time) {
    if (!portraitBuiltFlag_ || isPicture != 1) return;
    RenderSystem* system = RenderSystem::Instance();
    if (!system) return;
    SetScreenPosition(0, 0);
    // The clip is set to a fraction instead of being advanced, so frames can be drawn in any
    // order. The slot's own scale multiplies the view's: 1.6 with a slot scale of 0.5 gives 0.8.
    auto pose = [time](FigureSlot& slot, const Quaternion& orientation, float scale) {
        slot.player1.byProgress = true;
        slot.player1.SetProgress(time);
        slot.node.SetOrientation(orientation);
        const float s = scale * slot.scale;
        slot.node.SetScale(Vector3(s, s, s));
    };
    if (pictureSlot_ && pictureSlot_->active) {
        pose(*pictureSlot_, Quaternion(0.923f, 0.0403f, -0.3823f, 0.01669f), 1.6f);
        system->DrawEntity(true, pictureSlot_->entity, nullptr, nullptr, nullptr);
    } else if (portraitSlot_ && portraitSlot_->active) {
        pose(*portraitSlot_, Quaternion(0.99f, 0.13f, -0.026f, 0.0034f), 2.8f);
        system->DrawEntity(true, portraitSlot_->entity, nullptr, nullptr, nullptr);
        // The tints are passed to the attached parts only; the body is drawn without them. A
        // disabled tint counts as none.
        const LayerBlendMode* colour = tintColour_ && tintColour_->enabled ? &tintColour_->blend : nullptr;
        const LayerBlendMode* alpha = tintMode_ && tintMode_->enabled ? &tintMode_->blend : nullptr;
        for (auto& [id, part] : portraitAttached_)
            if (part && part->active) system->DrawEntity(true, part->entity, colour, alpha, nullptr);
    }
}

BoundingBox PictureCharSprite3D::GetPortraitBox() {
    BoundingBox box;
    box.SetNull();
    // Without a mesh or submeshes the box stays null, so callers must be ready for a null box.
    if (!portraitSlot_ || !portraitSlot_->mesh || portraitSlot_->mesh->GetNumSubMeshes() == 0) return box;
    const BoundingBox& bounds = portraitSlot_->mesh->GetBounds();
    if (bounds.IsInfinite()) {
        box.SetInfinite();
    } else if (bounds.IsFinite()) {
        const Vector3& s = portraitSlot_->node.GetScale();
        const Vector3& lo = bounds.GetMinimum();
        const Vector3& hi = bounds.GetMaximum();
        // Only the node's scale is applied, not its position or orientation. Bounds of -10 to 10
        // in x at scale 2.8 become -28 to 28.
        box = BoundingBox(Vector3(lo.x * s.x, lo.y * s.y, lo.z * s.z), Vector3(hi.x * s.x, hi.y * s.y, hi.z * s.z));
    }
    return box;
}

Picture* PictureCharSprite3D::RenderReference(RenderSystem& system, const PictureRef& ref) {
    // The cast yields null both when no picture character is set and when it is of another class.
    auto* character = dynamic_cast<PictureCharSprite3D*>(system.GetPictureCharacter());
    if (!character) return nullptr;
    const uint8_t* b = ref.bytes;
    // The id is stored high byte first: bytes 0, 1, 2, 3 give 66051. Widening to unsigned before
    // the shift keeps a high byte of 128 or more from overflowing a signed int.
    const int32_t id = static_cast<int32_t>((uint32_t{b[3]} << 24) | (uint32_t{b[4]} << 16) | (uint32_t{b[5]} << 8) | b[6]);
    character->BeginCompose(0);
    character->AddPart(id, b[7], 25, b[0] != 8 ? 1 : 0, 0);
    // A zero action byte selects the defaults, action 3 and direction 2, and the reference's
    // direction byte is then ignored.
    const int32_t action = b[10] == 0 ? 3 : b[10];
    const int32_t direction = b[10] == 0 ? 2 : b[8];
    character->Assemble(action, direction);
    Picture* picture = system.RenderToPicture(character, kPictureFrames);
    // The character is shared through the render system, so it is emptied for the next reference
    // whether or not a picture came back.
    character->Reset();
    return picture;
}

}  // namespace quillon
