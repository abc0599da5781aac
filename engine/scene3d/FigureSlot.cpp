/*
 * Manages the life of one reusable figure piece. The constructor wires the entity to the slot's
 * own node and clock, BuildEntity makes it drawable once mesh, skin and model are filled in, and
 * Reset empties it for the next use. The mesh and skin objects survive a reset; only their
 * contents go.
 */
#include "engine/scene3d/FigureSlot.h"

#include "engine/scene3d/Model.h"
#include "engine/scene3d/SkeletalAnimation.h"

namespace quillon {

FigureSlot::FigureSlot() {
    entity.SetNode(&node);
    entity.SetClock(&clock);
}

FigureSlot::~FigureSlot() {
    // The skeleton goes before the players forget it.
    player1.SetSkeleton(nullptr);
    player2.SetSkeleton(nullptr);
    entity.ClearAttachments();
    entity.DeleteSubEntities();
}

void FigureSlot::Reset() {
    active = 0;
    entity.ClearAttachments();
    // Sub-entities hold raw pointers to sub-meshes, so they go before the mesh is reset.
    entity.DeleteSubEntities();
    player1.ResetPlay();
    player1.animation = nullptr;
    player2.ResetPlay();
    player2.animation = nullptr;
    skin->Reset();
    mesh->Reset();
    model = baseModel = nullptr;
    ownedModel.reset();
    ownedBaseModel.reset();
    bindingRef = nullptr;
    bindingTable = nullptr;
    action = 0;
    fromDirection = toDirection = 1;
    turnProgress = 1.0f;
    scale = 1.0f;
    hangsOnMount = hasSkin = flatTable = 0;
    if (node.GetParent()) node.GetParent()->RemoveChild(&node);
    node.SetTagParent(nullptr);
    node.SetPosition(Vector3::ZERO);
    node.SetOrientation(Quaternion::IDENTITY);
    node.SetScale(Vector3::UNIT_SCALE);
    hungOn = nullptr;
}

bool FigureSlot::BuildEntity() {
    if (!mesh || mesh->GetNumSubMeshes() == 0) return false;
    // With the flag still set, SetMesh would return early and leave the entity without the
    // sub-entities deleted below.
    mesh->entityBound = false;
    entity.DeleteSubEntities();
    const std::map<uint32_t, Material*>* materials = model ? &model->materials : nullptr;
    // Fails without a model too, since SetMesh answers false when it gets no material map.
    if (!entity.SetMesh(mesh.get(), materials)) return false;
    hasSkin = skin && skin->loaded ? 1 : 0;
    if (hasSkin && !entity.BindSkeleton(skin.get())) return false;
    clock.CreatePlayback(0.0f, 1.0f, 1.0f, 1);
    // Follows BindSkeleton, so the player is attached to a skeleton the mesh has already accepted.
    if (player1.animation && hasSkin) AnimationPlayer::Attach(skin.get(), &player1);
    clock.Restart();
    node.SetScale(Vector3(scale, scale, scale));
    return true;
}

uint32_t FigureSlot::ClipLength() const { return player1.animation ? player1.animation->length : 0; }

}  // namespace quillon
