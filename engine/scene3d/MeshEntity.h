// A mesh effect's figure: its entity and mesh, its animation players by 16-bit id, the current
// player and the clock. The effects step through an animation's frames by playing it with
// successive frame indexes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/scene3d/AnimationPlayer.h"
#include "engine/scene3d/Entity.h"

namespace quillon {

class Mesh;

class MeshEntity {
public:
    // The frame count of the animation played under `id`; 0 without such a player or animation.
    static uint32_t GetAnimationLength(uint32_t id, MeshEntity& entity);
    // That animation's length in milliseconds; 0 in the same cases.
    static uint32_t GetAnimationInfo(uint32_t id, MeshEntity& entity);
    static bool HasAnimation(uint32_t id, MeshEntity& entity);
    // Plays the animation under `id` at `frameIndex`; an unknown id is kept pending (false).
    static bool PlayAnimation(uint32_t id, MeshEntity& entity, int32_t frameIndex);

    AnimationPlayer* FindPlayer(uint32_t id) const;

    Entity entity;
    Mesh* mesh = nullptr;
    AnimationPlayer* currentPlayer = nullptr;
    AnimationClock clock;
    std::map<uint16_t, std::unique_ptr<AnimationPlayer>> players;
    uint32_t pendingId = 0;
};

}  // namespace quillon
