// The player manager: owns every player and the own avatar, makes them in two phases from a
// creation record, recycles deleted players through a pool, drives the camera (follow a player,
// a fixed point or a scripted path, with screen shake), the selection marker and the map groups.
// Operations, hover tints, the big player and texts join this form later.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/InterfaceRecords.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/ScenePickTargets.h"
#include "engine/core/scene/Vector3.h"
#include "engine/world/PlayerCreateRecord.h"

namespace quillon {

class Animation;
class AnimationState;
class AnimationTrack;
class CompositeSprite;
class Player;
class SceneManager;
class SceneNode;
class SelfPlayer;

class PlayerManager : public ScenePickTargets {
public:
    static constexpr int32_t kGroupPriority = 700;
    static constexpr int32_t kGroupLimit = 7000;
    static constexpr int32_t kDefaultShakeStrength = 10;
    static constexpr int32_t kDefaultShakeMs = 500;
    static constexpr int32_t kDefaultPathMs = 5000;
    static constexpr int32_t kSelectionMarker = 6;
    static constexpr const char* kVirtualObjectName = "Player_virtualobj";

    PlayerManager();
    ~PlayerManager() override;
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;
    static PlayerManager* Instance();

    // Two-phase creation: a begin opens the record (refused while one is open), the end makes
    // or re-makes the player from it.
    bool BeginAddPlayer(int32_t id, bool isSelf);
    bool EndAddPlayer();
    PlayerCreateRecord& GetRecord() { return record_; }
    bool IsAddOpen() const { return begun_ != 0; }

    Player* FindPlayer(int32_t id) const;
    // 1 the own avatar, 2 another known player, 0 none.
    int32_t HasPlayer(int32_t id) const;
    bool DeletePlayer(int32_t id, int32_t flag);
    bool DeleteAllPlayer();
    void ClearOtherPlayers();
    void RemoveOwnFromScene();

    // Once per frame.
    void Update();
    // False when the player's operation has ended.
    bool UpdateMovement(int32_t id);

    // Hover highlight and the queries.
    void SetHoverPlayer(int32_t id, int32_t kind);
    int32_t GetHoverId() const { return hoverId_; }
    int32_t GetHoverKind() const { return hoverKind_; }
    const PlayerTag* GetPlayerTag(int32_t id);
    bool GetPlayerPoint(int32_t id, Vector3& out, int32_t type) const;
    int32_t GetPlayerState(int32_t id) const;
    int32_t GetPlayerValue(int32_t id, int32_t code) const;
    bool DoPlayerAction(int32_t id, int32_t direction, int32_t action, int32_t duration);
    bool MovePlayerArc(int32_t id, float unitX, float unitY);
    bool BeatPlayerBack(int32_t id, int32_t attackerId);
    // Kind 6 floats the text above the player; any other kind goes to the floating-text manager.
    void AddFlyCharacter(int32_t id, int32_t style, const std::string& font, const std::string& text, int32_t kind,
                         float maxScale, uint8_t shrinkBack);
    // An effect's sprite drawn with a player: list 1 over, 2 under the player's own sprite.
    bool AttachEffectSprite(int32_t id, int32_t list, CompositeSprite* sprite);
    // Binds a character attachment (by handle) to the player's 3D figure; false without one.
    bool AttachToPlayerFigure(int32_t id, int32_t attachmentHandle);
    bool AddPushCharacter(int32_t id, int32_t style, const std::string& font, const std::string& text);
    // The big player: one player shown enlarged at a screen position. Only a 3D figure draws
    // itself there (its portrait, answered 1 when built); a 2D player is recorded and answers 0.
    int32_t BeginShowBigPlayer(int32_t id, int32_t screenX, int32_t screenY, float scale);
    void SetBigPlayerInfo(bool move, bool begin, int32_t mouseX, int32_t mouseY, int32_t wheel);
    void EndShowBigPlayer();
    void RenderBigPlayer();
    int32_t GetBigId() const { return bigId_; }
    float GetBigScale() const { return bigScale_; }
    const Quaternion& GetBigOrientation() const { return bigOrientation_; }
    int32_t GetBigScreenX() const { return bigScreenPos_[0]; }
    int32_t GetBigScreenY() const { return bigScreenPos_[1]; }
    std::size_t GetMovingCount() const { return movingSet_.size(); }
    bool IsMoving(int32_t id) const { return movingSet_.count(id) != 0; }
    // Players known, plus the own avatar when it is live.
    int32_t GetTotalCount() const;

    // Picking: the game cursor's world point, an actor's kind (its render class), the own avatar.
    Vector3 GetCursorWorldPosition() const override;
    bool FindActorKind(const PickId& id, int32_t& kind) const override;
    bool IsOwnAvatar(const PickId& id) const override;

    int32_t SetCameraTrack(int32_t mode, int32_t value);
    int32_t SetCameraTrackPath(const QlBlockPoint* points, const int32_t* stepTimes, int32_t count, int32_t follow);
    void SetScreenShake(bool on, int32_t durationMs, int32_t type);
    bool SelectPlayer(int32_t id);
    void UnSelect();

    void HideMapGroup(int16_t group);
    void SetMapGroup(int16_t group);
    void SetCameraMode(int32_t mode) { cameraMode_ = mode; }

    int32_t GetOwnId() const { return ownId_; }
    int32_t GetAliasId() const { return aliasId_; }
    void SetAliasId(int32_t id) { aliasId_ = id; }
    // The own avatar while an own id is set, else null.
    SelfPlayer* GetSelf() const;
    int32_t GetSelectedId() const { return selectedId_; }
    int32_t GetTrackedId() const { return trackedId_; }
    int32_t GetCameraMode() const { return cameraMode_; }
    const Vector3& GetCameraPoint() const { return cameraPoint_; }
    bool IsShaking() const { return shakeOn_ != 0; }
    int32_t GetShakeStrength() const { return shakeStrength_; }
    bool IsPathRunning() const { return pathOn_ != 0; }
    int32_t GetPathLength() const { return pathLength_; }
    const Vector3& GetPathPoint() const { return pathPoint_; }
    int16_t GetMapGroup() const { return mapGroup_; }
    int16_t GetPrevMapGroup() const { return prevMapGroup_; }
    SceneNode* GetPlayerRoot() const { return playerRoot_; }
    // After a change of the scene's visibility mask: every player node is filed again in the
    // next frame, so that hidden classes (names, floating texts) leave the picture at once.
    void RefreshObjects();
    SceneNode* GetVirtualObject() const { return virtualObj_; }
    // Live players other than the own avatar, in the order they were added.
    const std::vector<int32_t>& GetPlayerIds() const { return order_; }
    std::size_t GetPoolSize() const { return pool_.size(); }

    void AddMoving(int32_t id) { movingSet_.insert(id); }
    void RemoveMoving(int32_t id) { movingSet_.erase(id); }

    // Engine milliseconds; by default the engine object's clock (0 without one).
    void SetClock(std::function<int32_t()> clock) { clock_ = std::move(clock); }
    uint32_t Now() const;

private:
    bool IsOwnId(int32_t id) const { return id != -1 && (id == ownId_ || id == aliasId_); }
    void MakeOwn();
    Player* MakeOther();
    void ErasePlayer(int32_t id);
    void UpdatePath(uint32_t now);
    void PlaceCamera(const Vector3& p);

    PlayerCreateRecord record_;
    uint8_t begun_ = 0;
    std::unordered_map<int32_t, std::unique_ptr<Player>> players_;
    std::vector<int32_t> order_;
    std::set<int32_t> movingSet_;
    std::vector<int32_t> finishedList_;
    std::deque<std::unique_ptr<Player>> pool_;
    int32_t ownId_ = -1;
    int32_t aliasId_ = -1;
    std::unique_ptr<SelfPlayer> own_;
    int32_t selectedId_ = -1;
    int32_t cameraMode_ = 1;
    int32_t trackedId_ = -1;
    Vector3 cameraPoint_ = Vector3::ZERO;
    SceneManager* scene_ = nullptr;
    SceneNode* playerRoot_ = nullptr;
    float unitsPerPixelX_ = 1.0f;
    float unitsPerPixelY_ = 1.0f;
    int32_t hoverId_ = 0;
    uint32_t hoverTime_ = 0;
    int32_t hoverKind_ = 0;
    int32_t prevHoverId_ = 0;
    uint32_t prevHoverTime_ = 0;
    int32_t prevHoverKind_ = 0;
    PlayerTag tagBuffer_;
    uint8_t shakeOn_ = 0;
    uint32_t shakeEnd_ = 0;
    int32_t shakeStrength_ = kDefaultShakeStrength;
    Vector3 shakeBase_ = Vector3::ZERO;  // where the camera stood when the shake began
    SceneNode* virtualObj_ = nullptr;
    Animation* pathAnimation_ = nullptr;
    AnimationTrack* pathTrack_ = nullptr;
    AnimationState* pathState_ = nullptr;
    uint8_t pathOn_ = 0;
    uint32_t pathStart_ = 0;
    uint32_t pathEnd_ = 0;
    int32_t pathLength_ = 0;
    Vector3 pathPoint_ = Vector3::ZERO;
    int16_t mapGroup_ = 0;
    int16_t prevMapGroup_ = 0;
    int32_t bigId_ = 0;
    int32_t bigScreenPos_[2] = {0, 0};
    Vector3 bigWorldPos_ = Vector3::ZERO;
    float bigScale_ = 1.0f;
    Quaternion bigOrientation_ = Quaternion::IDENTITY;
    Quaternion bigBaseOrientation_ = Quaternion::IDENTITY;
    int32_t bigDragStart_[2] = {0, 0};
    int32_t bigLastMouse_[2] = {0, 0};
    std::function<int32_t()> clock_;
};

}  // namespace quillon
