/*
 * Looks up a figure's animation players and switches between them, keeping the entity's clock, the
 * mesh's current player and the figure's own current player in step. Asking again for the running
 * animation only moves its frame.
 */
#include "engine/scene3d/MeshEntity.h"

#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "engine/scene3d/Skeleton.h"

namespace quillon {

AnimationPlayer* MeshEntity::FindPlayer(uint32_t id) const {
    // Only the low 16 bits of the id count, so 0x10005 finds player 5. lower_bound may stop at a
    // larger key, hence the equality test.
    auto it = players.lower_bound(static_cast<uint16_t>(id));
    if (it == players.end() || it->first != static_cast<uint16_t>(id)) return nullptr;
    return it->second.get();
}

uint32_t MeshEntity::GetAnimationLength(uint32_t id, MeshEntity& entity) {
    AnimationPlayer* p = entity.FindPlayer(id);
    return p && p->animation ? p->animation->GetFrameCount() : 0;
}

uint32_t MeshEntity::GetAnimationInfo(uint32_t id, MeshEntity& entity) {
    AnimationPlayer* p = entity.FindPlayer(id);
    return p && p->animation ? p->animation->length : 0;
}

bool MeshEntity::HasAnimation(uint32_t id, MeshEntity& entity) { return entity.FindPlayer(id) != nullptr; }

bool MeshEntity::PlayAnimation(uint32_t id, MeshEntity& entity, int32_t frameIndex) {
    AnimationPlayer* player = entity.FindPlayer(id);
    if (!player) {
        entity.pendingId = id;
        return false;
    }
    if (player == entity.currentPlayer) {
        player->byProgress = true;
        player->frameIndex = frameIndex;
        return true;
    }
    entity.clock.Restart();
    if (entity.currentPlayer) entity.currentPlayer->ResetPlay();
    // The new player is recorded only once the playback exists; on failure the old one, already
    // reset, remains current.
    if (!entity.clock.CreatePlayback(0.0f, 1.0f, 1.0f, 1)) return false;
    entity.entity.SetClock(&entity.clock);
    if (entity.mesh) {
        entity.mesh->currentPlayer = player;
        AnimationPlayer::Attach(entity.mesh->GetSkeleton(), player);
    }
    player->frameIndex = frameIndex;
    player->byProgress = true;
    entity.currentPlayer = player;
    return true;
}

}  // namespace quillon
