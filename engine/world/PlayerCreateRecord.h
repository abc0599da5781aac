// The record a player is made from (filled between the begin and the end of an add), and the
// operation record that moves or animates a player. Positions are world pixels, y up.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/scene/Vector3.h"

namespace quillon {

struct PlayerOperation {
    uint8_t timed = 0;
    int32_t timedDuration = 0;  // ms
    uint8_t code = 0;
    int32_t direction = 1;  // 1..8; 0 means 1
    int32_t actionKind = 3;  // 3 stand, 5 walk, ...
    Vector3 from = Vector3::ZERO;
    Vector3 to = Vector3::ZERO;
    uint32_t start = 0;  // engine ms
    float speed = 0.0f;  // pixels per ms
    int32_t reportState = 0;
    int32_t value = 0;
};

// One weapon of a look: its (redirected) id and the value passed with its picture.
struct WeaponInfo {
    int32_t id = 0;
    int32_t value = 0;
};

struct PlayerTag {
    int32_t kind = 0;
    int32_t objectId = 0;
    int32_t lookKey = 0;
    int32_t index = 0;
};

struct PlayerCreateRecord {
    static constexpr int32_t kDefaultPlayerType = 513;

    uint8_t isSelf = 0;
    int32_t id = 0;
    int32_t playerType = kDefaultPlayerType;
    int32_t blockType = 1;
    std::map<int32_t, int32_t> bodyParts;  // part type -> part id
    std::map<int32_t, WeaponInfo> weapons;  // weapon type -> weapon
    PlayerOperation operation;
    PlayerTag tag;
    int32_t sex = -1;  // -1 = not given
    uint8_t visible = 1;

    // The state a begin leaves the record in.
    void Begin(int32_t newId, bool self) {
        *this = PlayerCreateRecord{};
        id = newId;
        isSelf = self ? 1 : 0;
    }
};

}  // namespace quillon
