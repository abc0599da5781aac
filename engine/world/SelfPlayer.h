// The user's own avatar: a player with the action lock of the screen exports. Its requests,
// steps and reports join this form later.
#pragma once

#include <cstdint>

#include "engine/world/Player.h"

namespace quillon {

class SelfPlayer : public Player {
public:
    explicit SelfPlayer(const PlayerCreateRecord& record) : Player(record) {}

    void SetActionLocked(bool locked) { actionLocked = locked ? 1 : 0; }
    bool IsActionLocked() const { return actionLocked != 0; }
    // The own avatar's per-frame step (after the manager stamped frameTime).
    void UpdateSelf();

    uint8_t actionLocked = 0;
};

}  // namespace quillon
