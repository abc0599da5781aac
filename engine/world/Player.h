// One actor on the map (another user's avatar, a non-player character or a card): its identity,
// its scene node under the player manager's "player" node and its position. Looks, operations
// and texts join this form later.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/scene/Vector3.h"
#include "engine/world/PlayerCreateRecord.h"

namespace quillon {

class SceneManager;
class SceneNode;

class Player {
public:
    enum LiveState : int32_t { POOLED = 0, CREATING = 1, LIVE = 2 };

    // Made live from the record: node "player_<id>" at the operation's start position.
    explicit Player(const PlayerCreateRecord& record);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Re-activates a pooled player with a new record; a live one is Reset instead.
    virtual bool Create(const PlayerCreateRecord& record);
    // Re-applies a record to a live player (type, tag, position).
    virtual bool Reset(const PlayerCreateRecord& record);
    // Takes the player out of the scene (its node goes) and back to the pooled state.
    void RemoveFromScene();
    void SetVisible(bool visible);
    // Per-frame work with the camera point.
    virtual void Update(const Vector3& cameraPoint);

    SceneNode* GetNode() const { return node_; }
    // The node name for a player id: the scene-object key name of type 16.
    static std::string NodeNameFor(int32_t id);

    int32_t id = 0;
    int32_t playerType = PlayerCreateRecord::kDefaultPlayerType;
    int32_t tagType = PlayerCreateRecord::kDefaultPlayerType;
    int32_t blockType = 1;
    int32_t sex = -1;
    PlayerTag tag;
    uint8_t visible = 1;
    Vector3 fromPos = Vector3::ZERO;
    Vector3 currentPos = Vector3::ZERO;
    Vector3 targetPos = Vector3::ZERO;
    int32_t direction = 1;
    int32_t action = 3;
    uint32_t frameTime = 0;
    int32_t liveState = POOLED;
    int16_t mapGroup = 0;

protected:
    void Apply(const PlayerCreateRecord& record);
    void EnterScene();

    SceneNode* node_ = nullptr;
    SceneManager* scene_ = nullptr;
    std::string nodeName_;
};

}  // namespace quillon
