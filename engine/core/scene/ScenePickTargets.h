// What picking needs from outside the scene graph: where the game cursor points in the world,
// and which actor a pick id names (its kind, and whether it is the user's own avatar). The game
// cursor and the player manager answer these; without them the cursor is at the origin and no
// pick id names an actor.
#pragma once

#include <cstdint>

#include "engine/core/scene/MovableObject.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class ScenePickTargets {
public:
    virtual ~ScenePickTargets() = default;
    virtual Vector3 GetCursorWorldPosition() const = 0;
    // The kind value of the actor the pick id names; false when no actor has that id.
    virtual bool FindActorKind(const PickId& id, int32_t& kind) const = 0;
    virtual bool IsOwnAvatar(const PickId& id) const = 0;
};

}  // namespace quillon
