// One actor on the map (another user's avatar, a non-player character or a card): its identity,
// its scene node "Player_<serial>" under the player manager's "player" node, the sprite entity
// that draws its look, the queue of movement and action operations with the catch-up that keeps
// a remote actor in step with the server, tint, fade-in and alpha.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Vector3.h"
#include "engine/effects/SoundKey.h"
#include "engine/world/BlockPoint.h"
#include "engine/world/PlayerCreateRecord.h"
#include "engine/world/PlayerTexts.h"

namespace quillon {

class Animation;
class AnimationState;
class AnimationTrack;
class CharSprite3D;
class CompositeSprite;
class SceneManager;
class SceneNode;
class SpriteBase;
class SpriteEntity;
struct Picture;

// Anchor records of a look picture: three points and a bounds rectangle, each with a present byte.
struct PlayerAnchors {
    int16_t point[4][2] = {};  // [1..3] used
    uint8_t present[4] = {};
    int16_t bounds[4] = {};  // left, top, right, bottom
    uint8_t boundsPresent = 0;
};

class Player {
public:
    enum LiveState : int32_t { POOLED = 0, CREATING = 1, LIVE = 2 };
    enum PendingState : int32_t { NOTHING = -1, WAITING = 0, TAKEN = 1, WALKING_ON = 2 };

    static constexpr float kDefaultSpeed = 0.16f;
    static constexpr float kSpeedEpsilon = 1.1920929e-7f;
    static constexpr float kDiagonal = 1.4142135f;
    static constexpr float kCatchUpFar = 541696.0f;   // 736 px squared
    static constexpr float kCatchUpNear = 147456.0f;  // 384 px squared

    explicit Player(const PlayerCreateRecord& record);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The five operations of every actor.
    virtual void ExecuteOperation(const PlayerOperation& op, int32_t flag);
    virtual void DoAction(int32_t action, int32_t direction, int32_t duration);
    // The 2D look as a picture for the clients (freed with SourceFileManager::FreePicture);
    // clears the picture-dirty mark.
    virtual Picture* RenderPicture();
    virtual bool Create(const PlayerCreateRecord& record);
    virtual bool Reset(const PlayerCreateRecord& record);

    void AddOperation(const PlayerOperation& op);
    // True when the player is now at rest.
    bool OperationFinished();
    BlockPoint GetServerPosition() const;
    virtual void Update(const Vector3& cameraPoint);
    void RemoveFromScene();

    void SetType(int32_t type);
    void SetVisible(bool visible);
    void SetStone(bool on, uint32_t colour, int32_t style, bool blink, int32_t period);
    void SetAlpha(uint8_t alpha);
    void SetMoveLayer(int32_t layer);
    // The hover highlight: kind 0 tints the look; kinds 1 and 2 name labels that do not exist.
    void SetPartTint(int32_t kind, int32_t mode, uint8_t red, uint8_t green, uint8_t blue);

    // Look (2D): body parts and weapons, the weapon class and the action remap.
    bool SetBodyPart(int32_t partType, int32_t partId);
    bool SetWeapon(int32_t weaponType, int32_t weaponId, int32_t value);
    void UpdateWeaponClass();
    int32_t ResolveAction(int32_t requested) const;
    int32_t PictureGroup() const;
    void ChooseFigureMode();
    // Rebuilds the look for the current action and direction: the 3D figure in 3D mode, else
    // the 2D composition.
    void BuildLook(int32_t flag);
    void BuildLook2D(int32_t flag);
    void BuildLook3D(int32_t flag);
    void UpdateAnchors();
    BoundingBox GetLookBox() const;
    void SetLookBox(const BoundingBox& b);
    BoundingBox GetWorldBox() const;
    // Applies the move animation at t (0..1) and reads the position back from the node.
    void ApplyMove(float t);
    bool IsMoveEnabled() const;
    // The 2D look's play record has played out (for timed actions of unbounded duration).
    bool LookPlayedOut() const;

    // The player's positional sound in the GAME group, named {16, id, sound number}: the action
    // sound of a sound list (a missing list, action or a silent entry stops the sound), its
    // position in world pixels, and the stop. Nothing happens while sound is off.
    void PlayActionSound(uint32_t listId, int32_t actionNumber, uint32_t duration, bool loop);
    void MoveSound(float x, float y);
    void StopSound();
    const SoundKey& GetSoundKey() const { return soundKey_; }

    PlayerTexts& Texts() { return texts_; }
    SceneNode* GetNode() const { return node_; }
    SpriteEntity* GetEntity() const { return entity_.get(); }
    CompositeSprite* GetSprite() const { return sprite_.get(); }
    // The 3D figure (made the first time the look turns 3D and kept from then on), or null.
    CharSprite3D* GetFigure() const { return figure_.get(); }
    // The figure when the look is 3D, else null.
    CharSprite3D* ShownFigure() const { return figureMode == 1 ? figure_.get() : nullptr; }
    // A 3D look turns by `degrees` about the axis, or takes the scale; false for a 2D look.
    bool RotateFigure(float degrees, const Vector3& axis);
    bool ScaleFigure(float scale);
    const std::string& GetNodeName() const { return nodeName_; }
    static uint32_t PeekNextSerial();

    int32_t id = 0;
    uint32_t serial = 0;
    int32_t playerType = PlayerCreateRecord::kDefaultPlayerType;
    int32_t renderClass = 2;
    int32_t order = 1;
    int32_t tagType = PlayerCreateRecord::kDefaultPlayerType;
    int32_t blockType = 1;
    std::map<int32_t, int32_t> bodyParts;
    std::map<int32_t, WeaponInfo> weapons;
    int32_t sex = 1;
    int32_t weaponClass = 0;
    int32_t actionTable[6] = {9, 11, 3, 5, 10, 12};
    int16_t singleWeaponCount = 0;
    int32_t singleWeapon = 0;
    PlayerTag tag;
    uint8_t visible = 1;
    uint8_t lookDirty = 0;
    uint8_t timed = 0;
    int32_t timedDuration = 0;
    uint8_t code = 0;
    int32_t moveState = 0;
    Vector3 fromPos = Vector3::ZERO;
    Vector3 currentPos = Vector3::ZERO;
    Vector3 targetPos = Vector3::ZERO;
    int32_t direction = 1;
    int32_t action = 3;
    uint32_t opStart = 0;
    uint32_t opEnd = 0;
    int32_t opDuration = 0;
    float opSpeed = 0.0f;
    int32_t opValue = 0;
    float moveSpeed = kDefaultSpeed;
    int32_t attackTime = 500;
    int32_t magicTime = 800;
    int32_t thirdTime = 1000;
    int32_t hitTime = 200;
    int32_t figureMode = 0;
    PlayerAnchors anchors;
    PlayerAnchors defaultAnchors;
    uint8_t boundsFromBody = 0;

    PlayerOperation pending;
    int32_t pendingState = NOTHING;
    uint8_t catchingUp = 0;
    float serverPos[2] = {0, 0};
    int32_t lastBuiltAction = -1;
    int32_t lastBuiltDirection = 1;
    int32_t lastPlayMode = -1;
    float lastBuiltSpeed = -1.0f;
    int32_t moveLayer = -1;
    uint32_t frameTime = 0;
    uint8_t keepCode = 0;
    uint8_t pictureDirty = 1;

    uint8_t stoneOn = 0;
    uint8_t stoneBlink = 0;
    uint32_t stoneStamp = 0;
    uint32_t stoneColour = 0;
    uint8_t stoneShown = 0;
    int32_t stoneMode = 0;
    int32_t stonePeriod = 0;
    int32_t liveState = POOLED;
    uint8_t fadeIn = 0;
    float fadeAlpha = 0.0f;
    uint8_t alphaOverride = 0;
    uint32_t fadeStart = 0;
    int16_t mapGroup = 0;
    uint8_t forceBloodVisible = 0;
    uint8_t forceNameVisible = 0;
    BoundingBox box;
    int32_t cameraDistance2 = 0;
    int32_t sortKey = 0;

protected:
    void Apply(const PlayerCreateRecord& record);
    void EnterScene();
    void ApplyLookOf(const PlayerCreateRecord& record);
    void SetMoveKeyframes();
    void BuildArcPath();
    void SetLookTint(int32_t mode, uint8_t r, uint8_t g, uint8_t b);
    void SetLookAlpha(int32_t mode, uint8_t alpha);
    uint32_t Now() const;
    // Entity visibility flags: by render class (the own avatar uses 8).
    virtual uint32_t VisibilityFlags() const;
    float Depth() const;
    // The entity carries `look` from now on (the sprite or the figure), keeping its flags and node.
    void CarryOnEntity(SpriteBase* look);
    void SetFigureUsage();

    SceneNode* node_ = nullptr;
    SceneManager* scene_ = nullptr;
    std::string nodeName_;
    int32_t requestedAction_ = 3;
    PlayerTexts texts_;
    SoundKey soundKey_{kSoundKeyActor, 0, 0};
    std::unique_ptr<CompositeSprite> sprite_;
    std::unique_ptr<CharSprite3D> figure_;
    std::unique_ptr<SpriteEntity> entity_;
    Animation* moveAnimation_ = nullptr;
    AnimationTrack* moveTrack_ = nullptr;
    AnimationState* moveState_ = nullptr;
};

}  // namespace quillon
