/*
 * Turns operations (a move, a timed action or standing still) into the state, scene animation and
 * picture of one player. ExecuteOperation starts an operation at once, while AddOperation decides
 * whether to start it, hold it in the single waiting slot or first walk the player to its start.
 * ApplyMove then places the player at a fraction of the move, and OperationFinished chooses what
 * follows: the waiting operation, one more step, or standing. Scene objects exist only between
 * EnterScene and RemoveFromScene, after which the player is pooled and Create can bring it back
 * with a new record.
 */
#include "engine/world/Player.h"

#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/core/scene/Animation.h"
#include "engine/core/scene/AnimationState.h"
#include "engine/core/scene/AnimationTrack.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/KeyFrame.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/Spline.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/world/Direction.h"
#include "engine/world/PlayerManager.h"

namespace quillon {

namespace {

// Shared by all players; the serial makes the node name, so a pooled player keeps its name through
// later lives. It wraps to 0 after 9999999.
uint32_t g_serialCounter = 0;

// Positions are compared as map blocks, so a player a little off the exact spot still counts as
// being there.
bool SameCell(const Vector3& a, const Vector3& b) {
    const BlockPoint p = BlockOfWorld(a.x, a.y);
    const BlockPoint q = BlockOfWorld(b.x, b.y);
    return p.x == q.x && p.y == q.y;
}

// Squared distance on the ground plane, z left out. Limits compared with it, such as kCatchUpNear,
// are therefore squared too.
float Distance2(const Vector3& a, const Vector3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

// Must use the same formula as the constructor, or the number foretold here would differ from the
// one the next player gets.
uint32_t Player::PeekNextSerial() { return (g_serialCounter + 1) % 10000000u; }

// The name and the entity must exist before Apply, which enters the scene under that name and
// attaches the entity.
Player::Player(const PlayerCreateRecord& record) {
    g_serialCounter = (g_serialCounter + 1) % 10000000u;
    serial = g_serialCounter;
    nodeName_ = "Player_" + std::to_string(serial);
    sprite_ = std::make_unique<CompositeSprite>("player", 0, 0);
    entity_ = std::make_unique<SpriteEntity>(nodeName_, sprite_.get());
    box = BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    liveState = CREATING;
    Apply(record);
}

// The entity is detached while its node still exists, then destroyed before the figure and sprite,
// since it points to one of them as its look.
Player::~Player() {
    RemoveFromScene();
    texts_.Clear();
    entity_.reset();
    figure_.reset();
    sprite_.reset();
}

// Swaps the entity for one that shows `look`, on the same node and with the old flags, pick id and
// render group. Nothing happens when that look is already shown. The old entity is detached before
// the assignment destroys it, so the node never holds a dead pointer.
void Player::CarryOnEntity(SpriteBase* look) {
    if (entity_ && entity_->GetSprite() == look) return;
    SceneNode* node = entity_ ? entity_->GetParentSceneNode() : nullptr;
    if (node) node->DetachObject(entity_.get());
    auto next = std::make_unique<SpriteEntity>(nodeName_, look);
    if (entity_) {
        next->SetVisibilityFlags(entity_->GetVisibilityFlags());
        next->SetQueryFlags(entity_->GetQueryFlags());
        next->SetPickId(entity_->GetPickId());
        next->SetRenderGroup(entity_->GetRenderGroup());
        next->SetVisible(entity_->IsVisibleFlagSet());
    }
    entity_ = std::move(next);
    if (node) node->AttachObject(entity_.get());
}

// Start and end times are compared with this clock, so the manager's time is preferred wherever a
// manager exists.
uint32_t Player::Now() const {
    if (PlayerManager* m = PlayerManager::Instance()) return m->Now();
    return EngineTimeMs();
}

float Player::Depth() const {
    SceneManager* scene = SceneManager::Instance();
    Camera* camera = scene ? scene->GetCamera() : nullptr;
    return camera ? -camera->GetCameraDistance() : 0.0f;
}

uint32_t Player::VisibilityFlags() const {
    return renderClass == 0 ? 0x10u : renderClass == 1 ? 0x20u : 0x40u;
}

// Derives the render class, the draw order and the visibility bit from the type. The later lines
// override the class rule: type 9 falls in class 1 and would get order 4, but ends with 2; type
// 100 is in class 0 and gets 4 instead of 3.
void Player::SetType(int32_t type) {
    playerType = type;
    if (type == 0 || type == 100 || type == 103 || (type >= 509 && type <= 512) || type == 520) {
        renderClass = 0;
    } else if ((type >= 5 && type <= 11) || type == 101 || (type >= 105 && type <= 107)) {
        renderClass = 1;
    } else {
        renderClass = 2;
    }
    order = renderClass == 0 ? 3 : renderClass == 2 ? 1 : 4;
    if (type >= 8 && type <= 10) order = 2;
    if (type == 100) order = 4;
    if (entity_) entity_->SetVisibilityFlags(VisibilityFlags());
}

// Creation steps 1 to 5 (the constructor and the re-activation of a pooled player).
void Player::Apply(const PlayerCreateRecord& record) {
    // The id comes first because entering the scene puts it in the pick id and starting the
    // operation registers it with the manager.
    id = record.id;
    SetType(record.playerType);
    tagType = record.playerType;
    blockType = record.blockType;
    // -1 means the record gives no sex: a new life falls back to 1, whereas Reset keeps the value
    // the player already has.
    sex = record.sex == -1 ? 1 : record.sex;
    tag = record.tag;
    visible = record.visible;
    pendingState = NOTHING;
    catchingUp = 0;
    weaponClass = 0;
    UpdateWeaponClass();
    singleWeaponCount = 0;
    singleWeapon = 0;
    attackTime = 500;
    magicTime = 800;
    thirdTime = 1000;
    hitTime = 200;
    moveSpeed = kDefaultSpeed;
    stoneOn = stoneBlink = stoneShown = 0;
    stoneMode = 0;
    anchors = defaultAnchors = PlayerAnchors{};
    lastBuiltAction = -1;
    lastBuiltDirection = 1;
    lastPlayMode = -1;
    moveLayer = -1;
    fadeIn = 0;
    alphaOverride = 0;
    keepCode = 0;
    pictureDirty = 1;
    // A pooled player's entity may still hold a hand card's fixed render row.
    if (entity_) entity_->ClearRenderRow();

    // The node has to be there before the operation runs, otherwise there is no track to take its
    // keyframes.
    EnterScene();
    ApplyLookOf(record);
    // The qualified call bypasses any override, so creation behaves the same from the constructor
    // and from Create.
    Player::ExecuteOperation(record.operation, 1);
    SetVisible(visible != 0);
    EngineServices* engine = EngineServices::Current();
    // Players that appear while the game runs fade in from alpha 0; those created before it has
    // started show at full strength at once.
    if (engine && engine->GameStarted()) {
        fadeIn = 1;
        fadeStart = Now();
        SetLookAlpha(3, 0);
    }
}

// Shared by a new life and by Reset. Parts and weapons go in first, so that the choice of figure
// mode and the anchors can take them into account.
void Player::ApplyLookOf(const PlayerCreateRecord& record) {
    for (const auto& [type, part] : record.bodyParts) SetBodyPart(type, part);
    for (const auto& [type, weapon] : record.weapons) SetWeapon(type, weapon.id, weapon.value);
    ChooseFigureMode();
    if (CharSprite3D* figure = ShownFigure()) figure->SetBindVariant(sex);
    UpdateAnchors();
}

// Does nothing when the player is already in the scene, and gives up quietly without a player root
// or scene. The player then has no node, and the rest of the class copes by testing the pointers.
void Player::EnterScene() {
    if (node_) return;
    PlayerManager* manager = PlayerManager::Instance();
    SceneNode* root = manager ? manager->GetPlayerRoot() : nullptr;
    SceneManager* scene = SceneManager::Instance();
    if (!root || !scene) return;
    // A name the scene knows already would leave the new node out of the scene's table.
    if (scene->GetSceneNode(nodeName_)) return;
    node_ = root->CreateChildSceneNode(nodeName_, currentPos);
    scene_ = scene;
    entity_->SetVisibilityFlags(VisibilityFlags());
    entity_->SetQueryFlags(8);
    entity_->SetPickId({static_cast<uint32_t>(id), 16});
    node_->AttachObject(entity_.get());
    texts_.Bind(node_, id);
    // The animation is 1.0 long, so keyframe times are fractions of the move and not milliseconds.
    moveAnimation_ = scene->CreateAnimation(nodeName_, 1.0f);
    moveTrack_ = moveAnimation_ ? moveAnimation_->CreateNodeTrack(0) : nullptr;
    if (moveTrack_) moveTrack_->SetTargetNode(node_);
    moveState_ = scene->CreateAnimationState(nodeName_);
    if (moveState_) moveState_->SetEnabled(false);
}

// Only a pooled player goes through the full set-up; one that is still live is updated in place.
bool Player::Create(const PlayerCreateRecord& record) {
    if (liveState != POOLED) return Reset(record);
    liveState = CREATING;
    Apply(record);
    return true;
}

// Updates a live player without leaving the scene or clearing timers, stone state or fade.
bool Player::Reset(const PlayerCreateRecord& record) {
    SetType(record.playerType);
    tagType = record.playerType;
    blockType = record.blockType;
    pendingState = NOTHING;
    catchingUp = 0;
    if (record.sex != -1) sex = record.sex;
    tag = record.tag;
    visible = record.visible;
    if (entity_) entity_->SetPickId({static_cast<uint32_t>(id), 16});
    ApplyLookOf(record);
    Vector3 to = record.operation.to;
    to.z = currentPos.z;
    // When the record's destination is near, the operation is queued normally and the player walks
    // there; farther away it is executed directly, which jumps to the operation's start.
    if (Distance2(to, currentPos) < kCatchUpNear) {
        AddOperation(record.operation);
    } else {
        ExecuteOperation(record.operation, 1);
    }
    SetVisible(visible != 0);
    return true;
}

// Returns the player to the pool. A second call on a pooled player without a node returns early,
// which lets the destructor call it unconditionally.
void Player::RemoveFromScene() {
    if (liveState == POOLED && !node_) return;
    texts_.Clear();
    bodyParts.clear();
    weapons.clear();
    if (sprite_) sprite_->Reset();
    if (figure_) figure_->Reset();
    stoneOn = stoneBlink = stoneShown = 0;
    stoneColour = 0;
    if (PlayerManager* manager = PlayerManager::Instance()) manager->RemoveMoving(id);
    StopSound();
    // The figure stays for a later life; the pooled player starts again from the 2D look.
    if (figureMode == 1) {
        // Swapping the look touches the entity's parent node, so it is done only when there is no
        // node or the scene that owns the node is still the current one.
        if (!node_ || (scene_ && SceneManager::Instance() == scene_)) CarryOnEntity(sprite_.get());
        figureMode = 0;
    }
    if (node_) {
        // Gone already with a scene manager that was destroyed first.
        if (scene_ && SceneManager::Instance() == scene_) {
            // The state goes before the animation it plays, and the entity is detached before its
            // node is destroyed because the player, not the scene, owns the entity.
            scene_->DestroyAnimationState(nodeName_);
            scene_->DestroyAnimation(nodeName_);
            node_->DetachObject(entity_.get());
            scene_->DestroySceneNode(nodeName_);
        }
        node_ = nullptr;
        scene_ = nullptr;
        moveAnimation_ = nullptr;
        moveTrack_ = nullptr;
        moveState_ = nullptr;
    }
    liveState = POOLED;
    forceBloodVisible = forceNameVisible = 0;
    singleWeaponCount = 0;
    pendingState = NOTHING;
    pictureDirty = 1;
}

void Player::SetVisible(bool on) {
    visible = on ? 1 : 0;
    if (entity_) entity_->SetVisible(on);
}

// ---- operations

void Player::ExecuteOperation(const PlayerOperation& opIn, int32_t flag) {
    // Starts the operation immediately and moves the player to `op.from`, whatever it was doing.
    // The branches set moveState: 0 stays in its cell, 1 moves in a straight line, 2 follows an
    // arc of 500 ms.
    PlayerOperation op = opIn;
    const float z = Depth();
    timed = op.timed;
    timedDuration = op.timed ? op.timedDuration : 0;
    code = op.code;
    keepCode = 0;
    fromPos = Vector3(op.from.x, op.from.y, z);
    targetPos = Vector3(op.to.x, op.to.y, z);
    currentPos = fromPos;
    opStart = op.start;
    opSpeed = op.speed;
    opValue = op.value;

    if (op.actionKind == 6) {
        moveState = 2;
        timed = 0;
        opDuration = 500;
        opEnd = opStart + 500;
        op.direction = DirectionOfWorld(fromPos, targetPos);
    } else if (SameCell(fromPos, targetPos)) {
        moveState = 0;
        if (timed) {
            opDuration = timedDuration;
            opEnd = opStart + static_cast<uint32_t>(timedDuration);
            // These cases end at their start time, so AddOperation does not make the next
            // operation wait for them; opDuration still holds the full length.
            if (weaponClass == 1 || weaponClass == 2 || op.actionKind == 20 || op.actionKind == 21) opEnd = opStart;
        } else {
            // A walk that leads nowhere becomes kind 3, the same kind OperationFinished uses for
            // standing.
            if (op.actionKind == 5 && op.value == 0) op.actionKind = 3;
            opDuration = 0;
            opEnd = opStart;
        }
    } else if (op.actionKind == 2) {
        moveState = 2;
        // A nonzero value makes OperationFinished stop after the arc without starting a standing
        // operation.
        opValue = 1;
        timed = 0;
        opDuration = 500;
        opEnd = opStart + 500;
    } else {
        moveState = 1;
        // Guards the division below against a speed of about 0. A move of 30 by 40 at speed 0.25
        // takes 50 / 0.25 = 200 ms.
        if (std::fabs(opSpeed) <= kSpeedEpsilon) opSpeed = kDefaultSpeed;
        opDuration = static_cast<int32_t>(std::sqrt(Distance2(fromPos, targetPos)) / opSpeed);
        opEnd = opStart + static_cast<uint32_t>(timed ? timedDuration : opDuration);
    }
    direction = op.direction == 0 ? 1 : op.direction;
    action = ResolveAction(op.actionKind);
    // Has to be set before SetMoveKeyframes, because BuildArcPath picks the shape of the arc by
    // the requested kind, not the resolved action.
    requestedAction_ = op.actionKind;
    MoveSound(fromPos.x, fromPos.y);
    if (lookDirty) ChooseFigureMode();
    if (node_) node_->SetPosition(fromPos);
    SetMoveKeyframes();
    BuildLook(flag);
}

// Fills the track for the current moveState and keeps the manager's list of moving players in
// step. A timed action on the spot is listed too, although it has no keyframes.
void Player::SetMoveKeyframes() {
    PlayerManager* manager = PlayerManager::Instance();
    if (moveState == 0) {
        if (moveState_) moveState_->SetEnabled(false);
        if (moveTrack_) moveTrack_->RemoveAllKeyFrames();
        if (manager) {
            if (timed) {
                manager->AddMoving(id);
            } else {
                manager->RemoveMoving(id);
            }
        }
        return;
    }
    // Registered even without a track, since ApplyMove can place the player without one.
    if (manager) manager->AddMoving(id);
    if (!moveTrack_) return;
    moveTrack_->RemoveAllKeyFrames();
    if (moveState == 1) {
        moveTrack_->CreateKeyFrame(0.0f)->translation = fromPos;
        moveTrack_->CreateKeyFrame(1.0f)->translation = targetPos;
    } else {
        BuildArcPath();
    }
    if (moveState_) moveState_->SetEnabled(true);
}

// Samples a spline into evenly spaced keyframes. Kind 6 rises to 160 above the start a quarter of
// the way across: with dx = 80 the peak point lies at x + 20. Other arcs pass 80 above the target
// at three quarters, then bounce by 5 on landing.
void Player::BuildArcPath() {
    const Vector3 f = fromPos, t(targetPos.x, targetPos.y, fromPos.z);
    const float dx = t.x - f.x;
    Spline spline;
    int32_t steps = 0;
    if (requestedAction_ == 6) {
        spline.AddPoint(f);
        spline.AddPoint(Vector3(f.x + dx / 4, f.y + 160, f.z));
        spline.AddPoint(t);
        steps = 8;
    } else {
        spline.AddPoint(f);
        spline.AddPoint(Vector3(f.x + 3 * dx / 4, t.y + 80, f.z));
        spline.AddPoint(t);
        spline.AddPoint(Vector3(t.x, t.y + 5, f.z));
        spline.AddPoint(t);
        steps = 10;
    }
    // The first and last keys are the exact ends, so only the points between them come from the
    // spline.
    moveTrack_->CreateKeyFrame(0.0f)->translation = f;
    for (int32_t i = 1; i < steps; ++i) {
        const float at = static_cast<float>(i) / static_cast<float>(steps);
        moveTrack_->CreateKeyFrame(at)->translation = spline.Interpolate(at);
    }
    moveTrack_->CreateKeyFrame(1.0f)->translation = t;
}

bool Player::IsMoveEnabled() const { return moveState_ && moveState_->GetEnabled(); }

// `t` is the fraction of the move done. Without an animation or node the position is interpolated
// in a straight line, so an arc becomes flat.
void Player::ApplyMove(float t) {
    if (moveAnimation_ && node_) {
        moveAnimation_->Apply(t);
        currentPos = node_->GetPosition();
    } else {
        currentPos = fromPos + (targetPos - fromPos) * t;
    }
}

void Player::AddOperation(const PlayerOperation& opIn) {
    PlayerOperation op = opIn;
    // Code 202 interrupts everything: a waiting operation is dropped and this one starts now.
    if (op.code == 202) {
        pendingState = NOTHING;
        catchingUp = 0;
        ExecuteOperation(op, 0);
        return;
    }
    if (op.actionKind == 128 && SameCell(currentPos, op.from)) return;
    const uint32_t now = Now();
    // There is one waiting slot, so a newer operation replaces an older one that has not started
    // yet.
    if ((timed && now < opEnd) || catchingUp) {
        pending = op;
        pendingState = WAITING;
        return;
    }
    if (pendingState == WALKING_ON) pendingState = NOTHING;
    catchingUp = 0;

    if (!SameCell(currentPos, op.from)) {
        // Measured to the operation's destination, not to its start. From kCatchUpFar on, the
        // player jumps instead of walking.
        const Vector3 d = op.to - currentPos;
        const float d2 = d.x * d.x + d.y * d.y;
        if (d2 >= kCatchUpFar || op.actionKind == 6) {
            ExecuteOperation(op, 0);
            return;
        }
        // The player is not where the operation begins, so a catch-up walk to that start is made
        // first and the operation waits behind it.
        PlayerOperation catchUp;
        catchUp.timed = 0;
        catchUp.code = 210;
        catchUp.actionKind = 5;
        catchUp.from = currentPos;
        catchUp.to = op.from;
        catchUp.start = now;
        catchUp.value = 0;
        catchUp.direction = DirectionOfWorld(currentPos, op.from);
        pending = op;
        pendingState = WAITING;
        catchingUp = 1;
        // Farther off, the detour is skipped and the player heads straight for the destination, at
        // a speed that takes as long as the original move. With 60 to go and an operation of 40 at
        // 0.2, the speed is 60 * 0.2 / 40 = 0.3, and both take 200 ms. The operation is then
        // covered and no longer waits.
        if (d2 >= kCatchUpNear) {
            const Vector3 e = op.from - op.to;
            const float e2 = e.x * e.x + e.y * e.y;
            if (e2 > 0) {
                catchUp.to = op.to;
                catchUp.direction = DirectionOfWorld(currentPos, op.to);
                catchUp.speed = std::sqrt(d2) * op.speed / std::sqrt(e2);
                pendingState = NOTHING;
            } else {
                // An operation without a distance of its own gives no time to match, so the walk
                // to its start runs at double speed and the operation still waits.
                catchUp.speed = 2 * op.speed;
            }
        } else {
            catchUp.speed = op.speed;
            if (d.x != 0 && d.y != 0) catchUp.speed *= kDiagonal;
        }
        if (catchUp.direction == 0) catchUp.direction = direction;
        ExecuteOperation(catchUp, 0);
        return;
    }
    // A repeat of what is already under way is ignored; starting it again would set the player
    // back to `op.from`.
    if (SameCell(op.to, targetPos) && ResolveAction(op.actionKind) == action && op.direction == direction) return;
    if (op.to.x - op.from.x != 0 && op.to.y - op.from.y != 0) op.speed *= kDiagonal;
    op.start = now;
    ExecuteOperation(op, 0);
}

// Returns false when it took up the waiting operation or added a further step, and true when the
// player comes to rest.
bool Player::OperationFinished() {
    // Both must be cleared before AddOperation is called below, or it would see a busy player and
    // put the operation back to wait.
    catchingUp = 0;
    timed = 0;
    const uint32_t now = Now();
    if (pendingState == WAITING) {
        pendingState = TAKEN;
        AddOperation(pending);
        return false;
    }
    if (opValue != 0) {
        if (PlayerManager* manager = PlayerManager::Instance()) manager->RemoveMoving(id);
        if (moveState_) moveState_->SetEnabled(false);
        if (moveTrack_) moveTrack_->RemoveAllKeyFrames();
        return true;
    }
    PlayerOperation op;
    op.timed = 0;
    op.direction = direction;
    op.from = targetPos;
    op.start = now;
    op.value = 0;
    // A class 0 player that finishes a straight move with nothing waiting takes one further step
    // in its direction. WALKING_ON stops the next finish from adding another, unless a new
    // operation has reset the state in between.
    if (renderClass == 0 && moveState == 1 && (pendingState == TAKEN || pendingState == NOTHING)) {
        pendingState = WALKING_ON;
        op.code = 211;
        op.actionKind = 5;
        op.to = OffsetInDirection(targetPos.x, targetPos.y, targetPos.z, direction);
        op.speed = opSpeed;
        ExecuteOperation(op, 0);
        return false;
    }
    op.code = 210;
    op.actionKind = 3;
    op.to = targetPos;
    op.speed = 0;
    ExecuteOperation(op, 0);
    return true;
}

// Runs at once and leaves a waiting operation in its slot. It goes from the current position to
// the old target, so an action begun in mid-move can still carry the player on. A duration of 0
// means attackTime.
void Player::DoAction(int32_t act, int32_t dir, int32_t duration) {
    PlayerOperation op;
    op.timed = 1;
    op.timedDuration = duration == 0 ? attackTime : duration;
    op.code = 0;
    op.direction = dir;
    op.actionKind = act;
    op.from = currentPos;
    op.to = targetPos;
    op.start = Now();
    op.speed = opSpeed;
    op.value = 0;
    ExecuteOperation(op, 0);
}

// While catching up, the shown position lags behind, so the stored server block is returned.
// Otherwise the position is shifted by up to 2, half a block of 4, according to the move's
// direction, and floored. For direction 3 at x = 9 this gives (9 - 2) / 4 = 1.75, so block 1
// instead of 2. The sign of y is turned because block rows count against world y.
BlockPoint Player::GetServerPosition() const {
    if (catchingUp) return BlockPoint{static_cast<int32_t>(serverPos[0]), static_cast<int32_t>(serverPos[1])};
    const int32_t d = DirectionOfWorld(fromPos, targetPos);
    float a = 0, b = 0;
    switch (d) {
        case 1: a = 0; b = 2; break;
        case 2: a = -2; b = 2; break;
        case 3: a = -2; b = 0; break;
        case 4: a = -2; b = -2; break;
        case 5: a = 0; b = -2; break;
        case 6: a = 2; b = -2; break;
        case 7: a = 2; b = 0; break;
        case 8: a = 2; b = 2; break;
        default: break;
    }
    return BlockPoint{static_cast<int32_t>(std::floor((currentPos.x + a) / 4.0f)),
                      static_cast<int32_t>(std::floor(-(currentPos.y + b) / 4.0f))};
}

// ---- per frame, tint, alpha

void Player::Update(const Vector3& camera) {
    const uint32_t now = Now();
    texts_.Update(now);
    // Switches the tint on and off once per period; SetStone starts with it shown, so the first
    // switch takes it away.
    if (stoneOn && stoneBlink && now > stoneStamp + static_cast<uint32_t>(stonePeriod)) {
        stoneStamp = now;
        stoneShown = stoneShown ? 0 : 1;
        if (stoneShown) {
            SetLookTint(stoneMode, (stoneColour >> 16) & 0xFF, (stoneColour >> 8) & 0xFF, stoneColour & 0xFF);
        } else {
            SetLookTint(0, 0, 0, 0);
        }
    }
    const float dx = currentPos.x - camera.x, dy = currentPos.y - camera.y;
    cameraDistance2 = static_cast<int32_t>(dx * dx + dy * dy);
    // The draw order outweighs distance: each step is worth 16777216, so squared distances below
    // that only sort players of equal order. Order 3 at squared distance 100 gives 50331748.
    sortKey = cameraDistance2 + order * (1 << 24);
    if (fadeIn && !alphaOverride) {
        // Alpha rises by 0.51 per millisecond: 51 after 100 ms and 255 after about 500 ms, when
        // the normal alpha mode returns.
        fadeAlpha = static_cast<float>(now - fadeStart) * 0.51f;
        if (fadeAlpha < 255.0f) {
            SetLookAlpha(3, static_cast<uint8_t>(fadeAlpha));
        } else {
            fadeIn = 0;
            SetLookAlpha(0, 255);
        }
    }
}

// Reaches only the look shown at the moment, the 3D figure if there is one and the 2D sprite
// otherwise.
void Player::SetLookTint(int32_t mode, uint8_t r, uint8_t g, uint8_t b) {
    if (CharSprite3D* figure = ShownFigure()) {
        figure->SetColorMode(mode, r, g, b);
    } else if (sprite_) {
        sprite_->SetColorMode(mode, r, g, b);
    }
}

void Player::SetLookAlpha(int32_t mode, uint8_t alpha) {
    if (CharSprite3D* figure = ShownFigure()) {
        figure->SetAlphaMode(mode, alpha);
    } else if (sprite_) {
        sprite_->SetAlphaMode(mode, alpha);
    }
}

// Switching off clears the tint but keeps colour and mode. The colour is packed as red, green,
// blue: 0xFF8000 is split into 255, 128 and 0. A period of 0 blinks every 1000 ms.
void Player::SetStone(bool on, uint32_t colour, int32_t style, bool blink, int32_t period) {
    stoneOn = on ? 1 : 0;
    stoneBlink = blink ? 1 : 0;
    if (!on) {
        SetLookTint(0, 0, 0, 0);
        return;
    }
    stoneColour = colour;
    stoneStamp = Now();
    stoneShown = 1;
    stoneMode = style == 1 ? 3 : style == 2 ? 4 : style == 3 ? 5 : 0;
    if (blink) stonePeriod = period == 0 ? 1000 : period;
    SetLookTint(stoneMode, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

// 255 gives up the override and also ends a running fade-in. Any other value holds that alpha, and
// Update leaves it alone.
void Player::SetAlpha(uint8_t alpha) {
    if (alpha == 255) {
        fadeIn = 0;
        alphaOverride = 0;
        SetLookAlpha(0, 255);
        return;
    }
    alphaOverride = 1;
    fadeIn = 0;
    SetLookAlpha(3, alpha);
}

// Layers 0 to 18 also become the entity's render group. Other values only store -1 and leave the
// group as it was.
void Player::SetMoveLayer(int32_t layer) {
    if (layer >= 0 && layer <= 18) {
        moveLayer = layer;
        if (entity_) entity_->SetRenderGroup(static_cast<uint8_t>(layer));
    } else {
        moveLayer = -1;
    }
}

// Only kind 0 has an effect here, tinting the whole look; other kinds are ignored.
void Player::SetPartTint(int32_t kind, int32_t mode, uint8_t red, uint8_t green, uint8_t blue) {
    if (kind == 0) SetLookTint(mode, red, green, blue);
}

// ---- boxes

BoundingBox Player::GetLookBox() const {
    // Falls back to a default box when the look has no finite one, so callers should test the
    // result as SetLookBox does.
    const SpriteBase* look = ShownFigure() ? static_cast<const SpriteBase*>(figure_.get()) : sprite_.get();
    if (look) {
        const BoundingBox& b = look->GetLocalBox();
        if (b.IsFinite()) return b;
    }
    return BoundingBox();
}

void Player::SetLookBox(const BoundingBox& b) {
    // A box that is not finite is ignored and the previous one stays, which keeps GetWorldBox
    // usable.
    if (b.IsFinite()) box = b;
}

// Follows the node while there is one, so it matches what is drawn. The box is flat: both corners
// lie at the player's own z.
BoundingBox Player::GetWorldBox() const {
    const Vector3 p = node_ ? node_->GetPosition() : currentPos;
    return BoundingBox(Vector3(p.x + box.GetMinimum().x, p.y + box.GetMinimum().y, p.z),
                       Vector3(p.x + box.GetMaximum().x, p.y + box.GetMaximum().y, p.z));
}

}  // namespace quillon
