/*
 * Keeps the players and the own avatar, and once per frame turns their state into movement, camera
 * position and sprite updates. A player is made in two steps: a begin call opens the shared
 * creation record, the caller fills it, and the end call builds or resets the player. Other
 * players live in a map with a parallel list for their order, and go to a pool when deleted; the
 * own avatar is a separate object that answers to two ids. The frame update advances moves first,
 * then places and shakes the camera, then reports ended operations and updates the players with
 * the camera point. Calls that start timed work only stamp start and end times, which the frame
 * update compares with the clock.
 */
#include "engine/world/PlayerManager.h"

#include "engine/core/scene/CompositeSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/EngineServices.h"
#include "engine/core/cursor/GameCursor.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/Animation.h"
#include "engine/core/scene/AnimationState.h"
#include "engine/core/scene/AnimationTrack.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/effects/SoundManager.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/FigureSlot.h"
#include "engine/world/Direction.h"
#include "engine/world/FlyCharManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/Player.h"
#include "engine/world/SelfPlayer.h"

namespace quillon {

namespace {
PlayerManager* g_playerManager = nullptr;
}  // namespace

PlayerManager* PlayerManager::Instance() { return g_playerManager; }

// Without a scene manager or a root node the path fields stay null. The rest of the class tests
// for that, so the manager still keeps players, but SetCameraTrackPath returns before it starts a
// path.
PlayerManager::PlayerManager() {
    g_playerManager = this;
    scene_ = SceneManager::Instance();
    if (scene_) {
        if (Camera* camera = scene_->GetCamera()) {
            unitsPerPixelX_ = camera->GetUnitsPerPixelX();
            unitsPerPixelY_ = camera->GetUnitsPerPixelY();
        }
        if (SceneNode* root = scene_->GetRootSceneNode()) {
            playerRoot_ = root->CreateChildSceneNode("player");
            virtualObj_ = playerRoot_->CreateChildSceneNode(kVirtualObjectName);
            pathAnimation_ = scene_->CreateAnimation(kVirtualObjectName, 1.0f);
            pathTrack_ = pathAnimation_->CreateNodeTrack(0);
            pathTrack_->SetTargetNode(virtualObj_);
            pathState_ = scene_->CreateAnimationState(kVirtualObjectName);
        }
    }
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance())
        groups->CreateGroup("player", kGroupPriority, kGroupLimit);
    if (scene_) scene_->SetPickTargets(this);
}

PlayerManager::~PlayerManager() {
    // The stored scene pointer is compared with the live instance before it is used, because the
    // scene manager may already be gone or replaced when this destructor runs.
    if (scene_ && SceneManager::Instance() == scene_) scene_->SetPickTargets(nullptr);
    // The selection goes first, since the cursor was handed a player's scene node. The players go
    // next, before the "player" root node they belong under is destroyed.
    UnSelect();
    players_.clear();
    order_.clear();
    own_.reset();
    pool_.clear();
    if (scene_ && SceneManager::Instance() == scene_) {
        scene_->DestroyAnimationState(kVirtualObjectName);
        scene_->DestroyAnimation(kVirtualObjectName);
        if (virtualObj_) scene_->DestroySceneNode(kVirtualObjectName);
        if (playerRoot_) scene_->DestroySceneNode("player");
    }
    virtualObj_ = playerRoot_ = nullptr;
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) groups->DestroyGroup("player");
    if (g_playerManager == this) g_playerManager = nullptr;
}

void PlayerManager::RefreshObjects() {
    if (!playerRoot_) return;
    playerRoot_->SetNeedUpdateRecursive(true);
    playerRoot_->NeedUpdate(false);
}

// A clock given through SetClock wins over the engine time. The path, shake and movement stamps
// are all compared with this value, so swapping the clock while one of them runs shifts its end.
uint32_t PlayerManager::Now() const {
    if (clock_) return static_cast<uint32_t>(clock_());
    return EngineTimeMs();
}

// The avatar object outlives its id: DeletePlayer keeps own_ for reuse and only sets ownId_ to -1.
// The id therefore decides whether there is a self, not the pointer.
SelfPlayer* PlayerManager::GetSelf() const { return ownId_ != -1 ? own_.get() : nullptr; }

// ---- creation

bool PlayerManager::BeginAddPlayer(int32_t id, bool isSelf) {
    if (begun_) return false;
    begun_ = 1;
    // An id that already means the own avatar makes this a self creation, whatever the caller
    // passed. The current id is kept as the alias: with own id 5 and alias 9, a begin for 9 sets
    // the alias to 5 and EndAddPlayer then sets the own id to 9, so both still find the avatar.
    if (IsOwnId(id)) {
        isSelf = true;
        aliasId_ = ownId_;
    } else if (isSelf && players_.count(id)) {
        // An id may not name both another player and the avatar, so the other player is removed
        // before the avatar takes it over.
        DeletePlayer(id, 0);
    }
    record_.Begin(id, isSelf);
    return true;
}

bool PlayerManager::EndAddPlayer() {
    if (!begun_) return false;
    begun_ = 0;
    if (record_.isSelf) {
        // MakeOwn has to run before ownId_ changes, because it reads the previous id to decide
        // whether the old avatar must leave the scene.
        MakeOwn();
        ownId_ = record_.id;
        trackedId_ = record_.id;
        return true;
    }
    Player* player = nullptr;
    auto it = players_.find(record_.id);
    if (it != players_.end()) {
        player = it->second.get();
        // A known id is reset in place, so it keeps its object and its place in order_. Only an
        // unknown id goes through MakeOther.
        player->Reset(record_);
    } else {
        player = MakeOther();
    }
    player->mapGroup = mapGroup_;
    return true;
}

void PlayerManager::MakeOwn() {
    if (own_) {
        if (ownId_ != -1) own_->RemoveFromScene();
        own_->Create(record_);
    } else {
        own_ = std::make_unique<SelfPlayer>(record_);
    }
    own_->liveState = Player::LIVE;
}

// Takes the player that has waited longest in the pool, or allocates one when the pool is empty.
// The id must not be in players_ yet, or order_ would hold it twice; EndAddPlayer checks this
// first.
Player* PlayerManager::MakeOther() {
    std::unique_ptr<Player> player;
    if (!pool_.empty()) {
        player = std::move(pool_.front());
        pool_.pop_front();
        player->Create(record_);
    } else {
        player = std::make_unique<Player>(record_);
    }
    player->liveState = Player::LIVE;
    Player* raw = player.get();
    players_[record_.id] = std::move(player);
    order_.push_back(record_.id);
    return raw;
}

// ---- lookup and deletion

Player* PlayerManager::FindPlayer(int32_t id) const {
    // The own ids are tried before the map, so the alias finds the avatar too. Callers must expect
    // null.
    if (IsOwnId(id)) return own_.get();
    auto it = players_.find(id);
    return it == players_.end() ? nullptr : it->second.get();
}

int32_t PlayerManager::HasPlayer(int32_t id) const {
    if (IsOwnId(id)) return own_ ? 1 : 0;
    return players_.count(id) ? 2 : 0;
}

// Moves the player into the pool instead of destroying it. A raw pointer kept from before can
// later point at a different player, so ids are what should be held across frames. Selection,
// tracking and the moving set are left to the callers.
void PlayerManager::ErasePlayer(int32_t id) {
    auto it = players_.find(id);
    if (it == players_.end()) return;
    it->second->RemoveFromScene();
    pool_.push_back(std::move(it->second));
    players_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

bool PlayerManager::DeletePlayer(int32_t id, int32_t) {
    if (id != -1 && id == selectedId_) UnSelect();
    bool removed = false;
    if (IsOwnId(id)) {
        // The tracked id may be the own id or the alias, so this test has to come before both are
        // set to -1 below.
        if (IsOwnId(trackedId_)) trackedId_ = -1;
        if (own_) {
            own_->RemoveFromScene();
            removed = true;
        }
        ownId_ = aliasId_ = -1;
    } else if (players_.count(id)) {
        ErasePlayer(id);
        if (trackedId_ == id) trackedId_ = -1;
        removed = true;
    }
    if (removed) movingSet_.erase(id);
    return removed;
}

bool PlayerManager::DeleteAllPlayer() {
    UnSelect();
    // The loop walks a copy because ErasePlayer removes each id from order_ as it goes.
    for (int32_t id : std::vector<int32_t>(order_)) ErasePlayer(id);
    players_.clear();
    order_.clear();
    ownId_ = aliasId_ = trackedId_ = -1;
    hoverId_ = prevHoverId_ = 0;
    hoverKind_ = prevHoverKind_ = 0;
    movingSet_.clear();
    return true;
}

void PlayerManager::ClearOtherPlayers() {
    for (int32_t id : std::vector<int32_t>(order_)) {
        // If the alias equals a listed id, DeletePlayer would take its own-avatar branch and
        // remove the avatar, so such an id is skipped.
        if (IsOwnId(id)) continue;
        DeletePlayer(id, 0);
        movingSet_.erase(id);
    }
}

void PlayerManager::RemoveOwnFromScene() {
    if (own_) own_->RemoveFromScene();
}

// ---- per frame

void PlayerManager::PlaceCamera(const Vector3& p) {
    // Camera work is skipped when the stored scene is no longer the live one, which keeps a stale
    // pointer from being followed.
    Camera* camera = scene_ && SceneManager::Instance() == scene_ ? scene_->GetCamera() : nullptr;
    if (!camera) return;
    camera->SetPosition(p);
    camera->MarkViewOutOfDate();
}

// Moves the virtual node along the key frames and reads the path point back from it. With a start
// of 1000 and a length of 4000, a frame at 2000 applies t = 0.25. The first frame at or past the
// end applies 1.0, so the path finishes exactly on its last point before it is switched off.
void PlayerManager::UpdatePath(uint32_t now) {
    if (!pathOn_) return;
    float t = 0.0f;
    if (now >= pathEnd_) {
        t = 1.0f;
    } else if (now > pathStart_ && pathLength_ > 0) {
        t = static_cast<float>(now - pathStart_) / static_cast<float>(pathLength_);
    }
    if (pathAnimation_ && virtualObj_) {
        pathAnimation_->Apply(t);
        const Vector3& p = virtualObj_->GetPosition();
        pathPoint_ = Vector3(p.x, p.y, 0.0f);
    }
    if (now >= pathEnd_) pathOn_ = 0;
}

void PlayerManager::Update() {
    const uint32_t now = Now();

    if (ownId_ != -1 && own_) {
        own_->frameTime = now;
        own_->UpdateSelf();
    }

    // Works on a copy, so a change to the moving set during the pass cannot break the loop. Ended
    // ids are only collected here and are reported after the camera has been placed.
    for (int32_t id : std::vector<int32_t>(movingSet_.begin(), movingSet_.end()))
        if (!UpdateMovement(id)) finishedList_.push_back(id);

    Vector3 point = cameraPoint_;
    bool placed = true;
    // UpdatePath clears pathOn_ on its last frame, so the flag is read beforehand; otherwise the
    // final path point would not be shown unless the mode is 4. Mode 4 keeps the camera on the
    // last path point after the end, while other modes take over again.
    const bool pathWasOn = pathOn_ != 0;
    UpdatePath(now);
    if (pathWasOn || cameraMode_ == 4) {
        point = pathPoint_;
        PlaceCamera(point);
    } else if (cameraMode_ == 3) {
        point = Vector3(std::ceil(cameraPoint_.x) * unitsPerPixelX_, std::ceil(cameraPoint_.y) * unitsPerPixelY_, 0.0f);
        PlaceCamera(point);
    } else if (Player* tracked = FindPlayer(trackedId_)) {
        // The position is rounded up to a whole number before scaling, so the camera moves in
        // whole steps: 10.2 becomes 11 times the units per pixel.
        point = Vector3(std::ceil(tracked->currentPos.x) * unitsPerPixelX_,
                        std::ceil(tracked->currentPos.y) * unitsPerPixelY_, 0.0f);
        MapManager* map = MapManager::Instance();
        const bool clamped = map && map->ClampCamera(point);
        SceneNode* node = tracked->GetNode();
        // The player's node is put on the same rounded point as the camera, so the two do not
        // drift apart by fractions. When the map has clamped the point it is no longer the
        // player's position, and the node must stay where it is.
        if (!clamped && node) {
            const Vector3& np = node->GetPosition();
            if (np.x != point.x || np.y != point.y) node->SetPosition(point.x, point.y, np.z);
        }
        PlaceCamera(point);
        // The listener follows the followed player.
        if (SoundManager* sound = SoundManager::Instance()) sound->Update(point.x, point.y);
    } else {
        placed = false;
    }

    // The shake moves the camera off the point placed this frame; with nothing placing it (no
    // followed player) it shakes about where it stood when the shake began, and goes back there
    // at the end instead of staying wherever the last jolt left it.
    if (shakeOn_) {
        Camera* camera = scene_ && SceneManager::Instance() == scene_ ? scene_->GetCamera() : nullptr;
        if (now <= shakeEnd_) {
            // The strength must be positive because it is the divisor of the remainder below.
            if (camera && shakeStrength_ > 0) {
                Vector3 p = placed ? camera->GetPosition() : shakeBase_;
                // The remainder gives both size and sign: odd values push forward, even ones back.
                // With strength 10, a 7 gives +7 and a 4 gives -4. The jolt starts from the placed
                // point or the stored base each frame, so jolts do not add up.
                const int rx = std::rand() % shakeStrength_;
                p.x += (rx % 2 == 0) ? -rx : rx;
                const int ry = std::rand() % shakeStrength_;
                p.y += (ry % 2 == 0) ? -ry : ry;
                PlaceCamera(p);
            }
        } else {
            shakeOn_ = 0;
            if (!placed) PlaceCamera(shakeBase_);
        }
    }

    // This follows the shake, so the backgrounds are checked against the camera's final position
    // for the frame.
    if (MapManager* map = MapManager::Instance()) {
        map->UpdateBackgroundsIfCameraMoved();
        map->AgeDynamicBlocks(now);
    }

    // Each id is looked up again, because handling one ended operation may have removed another
    // player.
    for (int32_t id : std::vector<int32_t>(finishedList_)) {
        if (IsOwnId(id)) {
            if (SelfPlayer* self = GetSelf()) self->OnOperationEnded();
        } else if (Player* p = FindPlayer(id)) {
            p->OperationFinished();
        }
    }
    finishedList_.clear();

    // Players receive the camera point without the shake offset, since the shake moves only the
    // camera.
    for (int32_t id : std::vector<int32_t>(order_)) {
        auto it = players_.find(id);
        if (it != players_.end()) it->second->Update(point);
    }
    if (ownId_ != -1 && own_) own_->Update(point);
}

// ---- camera

int32_t PlayerManager::SetCameraTrack(int32_t mode, int32_t value) {
    // Modes 1 and 2 both follow a player, and a value of 0 means the own avatar. Mode 3 fixes the
    // camera on a point. Any other mode, or a point outside the map, falls through to following
    // the own avatar.
    if (mode == 1 || mode == 2) {
        trackedId_ = value == 0 ? ownId_ : value;
        cameraMode_ = 1;
        return mode;
    }
    if (mode == 3) {
        // The value packs x in the upper 16 bits and y in the lower 16. For example 0x00640032 is
        // x 100 and y 50, and the call returns 400.
        const int32_t x = static_cast<int32_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
        const int32_t y = static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF);
        MapManager* map = MapManager::Instance();
        const int32_t w = map ? map->GetWidth() : 0;
        const int32_t h = map ? map->GetHeight() : 0;
        // Map sizes are multiplied by 8 to compare with x and y, so a width of 40 allows x up to
        // 319. Without a map both limits are 0 and no point is accepted.
        if (x < w * 8 && y < h * 8) {
            cameraMode_ = 3;
            cameraPoint_ = BlockCentre(static_cast<float>(x), static_cast<float>(y));
            // Placed at once: what is laid out before the next frame (cards turned up in the same
            // message) reads the camera it is laid out for, not the one the map left.
            if (!pathOn_)
                PlaceCamera(Vector3(std::ceil(cameraPoint_.x) * unitsPerPixelX_, std::ceil(cameraPoint_.y) * unitsPerPixelY_, 0.0f));
            return 4 * x;
        }
    }
    trackedId_ = ownId_;
    cameraMode_ = 1;
    return ownId_;
}

int32_t PlayerManager::SetCameraTrackPath(const QlBlockPoint* points, const int32_t* stepTimes, int32_t count,
                                          int32_t follow) {
    // A path needs at least two points. The count is returned here as well as on success, so the
    // result does not tell whether a path started; IsPathRunning does.
    if (count < 2 || !points || !stepTimes || !pathTrack_ || !pathState_) return count;
    pathState_->SetEnabled(true);
    pathTrack_->RemoveAllKeyFrames();

    // stepTimes[i] is the time from point i to point i + 1, so count - 1 entries are read. The sum
    // is 64 bits wide so that large steps cannot overflow it before the range check.
    int64_t total = 0;
    for (int32_t i = 0; i < count - 1; ++i) total += stepTimes[i];
    // A path without a positive length runs for the default time.
    if (total <= 0 || total > INT32_MAX) total = kDefaultPathMs;

    int64_t before = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each key sits at its share of the total, and the last is pinned to 1. Three points with
        // steps 1000 and 3000 get keys at 0, 0.25 and 1. The clamp matters when steps are negative
        // or the default length replaced the real sum, as the share can then leave the 0 to 1
        // range.
        const float time = i == count - 1 ? 1.0f : static_cast<float>(static_cast<double>(before) / total);
        const float clamped = std::clamp(time, 0.0f, 1.0f);
        KeyFrame* key = pathTrack_->CreateKeyFrame(clamped);
        key->translation = BlockCentre(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
        if (i < count - 1) before += stepTimes[i];
    }

    const uint32_t now = Now();
    pathStart_ = now;
    pathEnd_ = now + static_cast<uint32_t>(total);
    pathLength_ = static_cast<int32_t>(total);
    pathOn_ = 1;
    // Without follow, the path still drives the camera while it runs, and the earlier camera mode
    // resumes afterwards.
    if (follow) cameraMode_ = 4;
    return count;
}

void PlayerManager::SetScreenShake(bool on, int32_t durationMs, int32_t type) {
    Camera* camera = scene_ && SceneManager::Instance() == scene_ ? scene_->GetCamera() : nullptr;
    if (!on) {
        if (shakeOn_) PlaceCamera(shakeBase_);
        shakeOn_ = 0;
        return;
    }
    // The base is taken only when no shake is running. A restart during a shake would otherwise
    // store a jolted position as the place to return to.
    if (!shakeOn_ && camera) shakeBase_ = camera->GetPosition();
    shakeOn_ = 1;
    shakeStrength_ = type == 2 ? 20 : type == 3 ? 30 : kDefaultShakeStrength;
    shakeEnd_ = Now() + static_cast<uint32_t>(durationMs == 0 ? kDefaultShakeMs : durationMs);
}

// ---- selection

bool PlayerManager::SelectPlayer(int32_t id) {
    Player* player = FindPlayer(id);
    if (!player) return false;
    // The marker needs a cursor and a scene node, but the player counts as selected without them.
    if (GameCursor* cursor = GameCursor::Instance())
        if (player->GetNode()) cursor->SelectObject(player->GetNode(), kSelectionMarker);
    selectedId_ = id;
    return true;
}

void PlayerManager::UnSelect() {
    selectedId_ = -1;
    if (GameCursor* cursor = GameCursor::Instance()) cursor->UnSelect();
}

// ---- map groups

void PlayerManager::HideMapGroup(int16_t group) {
    // Acts only on the current group, and 0 means no group. Players are hidden, not deleted, so
    // SetMapGroup can show them again on a return.
    if (mapGroup_ == 0 || mapGroup_ != group) return;
    for (int32_t id : order_) {
        // Indexing is fine only while order_ and players_ hold the same ids; an id missing from
        // the map would be inserted with a null player.
        Player* p = players_[id].get();
        if (p->mapGroup == group) p->SetVisible(false);
    }
}

// Keeps the group just left, so that going back is cheap. With previous 3 and current 5, a change
// to 3 shows group 3 again, while a change to 7 deletes the players of group 3. In both cases
// group 5 becomes the previous one.
void PlayerManager::SetMapGroup(int16_t group) {
    if (prevMapGroup_ != 0) {
        for (int32_t id : std::vector<int32_t>(order_)) {
            Player* p = players_[id].get();
            if (p->mapGroup != prevMapGroup_) continue;
            if (group == prevMapGroup_) {
                p->SetVisible(true);
            } else {
                DeletePlayer(id, 0);
                movingSet_.erase(id);
            }
        }
    }
    prevMapGroup_ = mapGroup_;
    mapGroup_ = group;
}

// ---- movement

bool PlayerManager::UpdateMovement(int32_t id) {
    Player* p = FindPlayer(id);
    // An unknown id counts as still moving, so it is not reported as ended.
    if (!p) return true;
    const uint32_t now = Now();
    const bool own = IsOwnId(id);
    if (p->IsMoveEnabled()) {
        float t = 0.0f;
        // A duration of zero or less jumps straight to the end, which also keeps it from being
        // used as a divisor.
        if (p->opDuration <= 0 || now >= p->opStart + static_cast<uint32_t>(p->opDuration)) {
            t = 1.0f;
        } else if (now > p->opStart) {
            t = static_cast<float>(now - p->opStart) / static_cast<float>(p->opDuration);
        }
        p->ApplyMove(t);
        // The own avatar's moves are not ended here; it reports an end only in the played-out case
        // further down. For others, an untimed move with opEnd 5000 ends at 5000 if a state is
        // pending, and at 5100 if nothing is.
        if (!own) {
            if (p->timed) {
                if (now >= p->opStart + static_cast<uint32_t>(p->timedDuration)) return false;
            } else if (p->pendingState == Player::NOTHING) {
                if (now >= p->opEnd + 100) return false;
            } else if (now >= p->opEnd) {
                return false;
            }
        }
    } else if (p->timed) {
        // A timed duration of -1 means the operation lasts until the player's look has played out,
        // rather than for a set time.
        if (p->timedDuration == -1) {
            if (p->LookPlayedOut()) return false;
        } else if (!own && now >= p->opStart + static_cast<uint32_t>(p->timedDuration)) {
            return false;
        }
    }
    const Vector3 at = p->GetNode() ? p->GetNode()->GetPosition() : p->currentPos;
    p->MoveSound(at.x, at.y);
    return true;
}

int32_t PlayerManager::GetTotalCount() const {
    int32_t n = static_cast<int32_t>(players_.size());
    if (ownId_ != -1 && own_ && own_->liveState == Player::LIVE) ++n;
    return n;
}

// ---- hover and queries

void PlayerManager::SetHoverPlayer(int32_t id, int32_t kind) {
    // A repeated call with the same id and kind changes nothing, so hoverTime_ keeps the moment
    // the hover began.
    if (id == hoverId_ && kind == hoverKind_) return;
    const uint32_t now = Now();
    if (hoverId_ != 0) {
        if (Player* old = FindPlayer(hoverId_))
            if (!old->stoneOn) old->SetPartTint(hoverKind_, 0, 0, 0, 0);
        prevHoverId_ = hoverId_;
        prevHoverKind_ = hoverKind_;
        prevHoverTime_ = now;
    }
    hoverId_ = id;
    hoverKind_ = kind;
    hoverTime_ = now;
    if (id != 0)
        if (Player* p = FindPlayer(id)) p->SetPartTint(kind, 4, 100, 100, 0);
}

const PlayerTag* PlayerManager::GetPlayerTag(int32_t id) {
    Player* p = FindPlayer(id);
    if (!p) return nullptr;
    // The tag is copied into one buffer shared by all calls, so the returned pointer shows another
    // player's tag after the next successful call.
    tagBuffer_ = p->tag;
    return &tagBuffer_;
}

bool PlayerManager::GetPlayerPoint(int32_t id, Vector3& out, int32_t type) const {
    Player* p = FindPlayer(id);
    if (!p) return false;
    out = p->currentPos;
    // Types 1 to 3 add an anchor offset, with y subtracted: position (100, 200) and anchor (5, 30)
    // give (105, 170). Any other type gives the bare position.
    if (type >= 1 && type <= 3) {
        out.x += p->anchors.point[type][0];
        out.y -= p->anchors.point[type][1];
    }
    return true;
}

int32_t PlayerManager::GetPlayerState(int32_t id) const {
    Player* p = FindPlayer(id);
    return p ? p->action : 128;
}

int32_t PlayerManager::GetPlayerValue(int32_t id, int32_t code) const {
    Player* p = FindPlayer(id);
    // An unknown player gives 0, while a known one without a length for the code gives -1.
    if (!p) return 0;
    switch (code) {
        case 9: return p->attackTime;
        case 11: return p->magicTime;
        case 12: return p->thirdTime;
        case 20:
        case 21: return -1;
        default: break;
    }
    // A 3D figure knows the length of each action's clip; a 2D look does not.
    if (CharSprite3D* figure = p->ShownFigure()) return static_cast<int32_t>(figure->GetActionDuration(code));
    return -1;
}

bool PlayerManager::DoPlayerAction(int32_t id, int32_t direction, int32_t action, int32_t duration) {
    Player* p = FindPlayer(id);
    if (!p) return false;
    p->DoAction(action, direction == 0 ? p->direction : direction, duration);
    return true;
}

bool PlayerManager::MovePlayerArc(int32_t id, float unitX, float unitY) {
    Player* p = FindPlayer(id);
    if (!p) return false;
    PlayerOperation op;
    op.timed = 0;
    op.code = 201;
    op.actionKind = 2;
    op.direction = p->direction;
    op.from = p->currentPos;
    op.to = BlockCentre(unitX, unitY);
    // The block centre supplies only x and y; the player keeps its own z.
    op.to.z = p->currentPos.z;
    op.start = Now();
    op.speed = p->opSpeed;
    op.value = 1;
    p->pendingState = Player::NOTHING;
    p->catchingUp = 0;
    p->ExecuteOperation(op, 0);
    return true;
}

bool PlayerManager::BeatPlayerBack(int32_t id, int32_t attackerId) {
    Player* p = FindPlayer(id);
    if (!p) return false;
    int32_t d = 0;
    if (Player* attacker = FindPlayer(attackerId)) {
        d = DirectionOfWorld(attacker->currentPos, p->currentPos);
    } else if (SelfPlayer* self = GetSelf()) {
        d = DirectionOfWorld(p->currentPos, self->currentPos);
    } else {
        return false;
    }
    Vector3 to = p->currentPos;
    // Diagonal directions match one x test and one y test, so they shift both axes by 24.
    // Direction 2 takes (100, 100) to (124, 76), and direction 3 takes it to (124, 100).
    if (d == 2 || d == 3 || d == 4) to.x += 24;
    if (d == 6 || d == 7 || d == 8) to.x -= 24;
    if (d == 1 || d == 2 || d == 8) to.y -= 24;
    if (d == 4 || d == 5 || d == 6) to.y += 24;
    PlayerOperation op;
    op.timed = 0;
    op.code = 201;
    op.actionKind = 2;
    op.direction = p->direction;
    op.from = p->currentPos;
    op.to = to;
    op.start = Now();
    op.speed = p->opSpeed;
    op.value = 1;
    p->ExecuteOperation(op, 0);
    return true;
}

// ---- big player

int32_t PlayerManager::BeginShowBigPlayer(int32_t id, int32_t screenX, int32_t screenY, float scale) {
    // Only one big player can be open. A second call returns the open player's id and changes
    // nothing, so EndShowBigPlayer must come first.
    if (bigId_ != 0) return bigId_;
    Player* p = FindPlayer(id);
    if (!p) return 0;
    bigId_ = id;
    // The last mouse position starts at the screen position, so the first move is measured from
    // where the player was placed.
    bigScreenPos_[0] = bigLastMouse_[0] = screenX;
    bigScreenPos_[1] = bigLastMouse_[1] = screenY;
    if (RenderDevice* device = RenderDevice::Instance())
        bigWorldPos_ = device->DevicePixToWorld(static_cast<float>(screenX), static_cast<float>(screenY));
    bigScale_ = scale;
    bigOrientation_ = bigBaseOrientation_ = Quaternion::IDENTITY;
    // Only a 3D figure has an enlarged view: its portrait, built at once.
    CharSprite3D* figure = p->ShownFigure();
    return figure && figure->BuildPortrait() ? 1 : 0;
}

void PlayerManager::EndShowBigPlayer() {
    if (Player* p = bigId_ != 0 ? FindPlayer(bigId_) : nullptr)
        if (CharSprite3D* figure = p->GetFigure()) figure->ReleasePortrait();
    // The id is cleared even if the player has since been deleted, so another big player can be
    // opened.
    bigId_ = 0;
}

void PlayerManager::SetBigPlayerInfo(bool move, bool begin, int32_t mouseX, int32_t mouseY, int32_t wheel) {
    if (begin) {
        // The orientation is frozen when a drag begins. Turning is then computed from the whole
        // distance since that moment, so small steps build up no error: 100 pixels give an angle
        // of 1.0.
        bigBaseOrientation_ = bigOrientation_;
        bigDragStart_[0] = mouseX;
        bigDragStart_[1] = mouseY;
    }
    if (wheel > 0) bigScale_ += 0.1f;
    // Shrinking stops at 0.5, so a scale of 0.55 goes to 0.5; growing has no upper limit.
    if (wheel < 0) bigScale_ = std::max(0.5f, bigScale_ - 0.1f);
    // A mouse position of (0, 0) stands for no position, so a call that only carries the wheel
    // leaves place and turn alone.
    if (mouseX == 0 && mouseY == 0) return;
    if (move) {
        bigScreenPos_[0] += mouseX - bigLastMouse_[0];
        bigScreenPos_[1] += mouseY - bigLastMouse_[1];
    } else {
        // Turning about the engine's fixed vertical axis.
        bigOrientation_ = bigBaseOrientation_ * Quaternion::FromAngleAxis(
                                                    static_cast<float>(mouseX - bigDragStart_[0]) * 0.01f, Vector3::UNIT_Y);
    }
    bigLastMouse_[0] = mouseX;
    bigLastMouse_[1] = mouseY;
}

void PlayerManager::RenderBigPlayer() {
    Player* p = bigId_ != 0 ? FindPlayer(bigId_) : nullptr;
    CharSprite3D* figure = p ? p->ShownFigure() : nullptr;
    if (!figure) return;
    // The world position is worked out again at each draw, because SetBigPlayerInfo changes only
    // the screen position.
    if (RenderDevice* device = RenderDevice::Instance())
        bigWorldPos_ = device->DevicePixToWorld(static_cast<float>(bigScreenPos_[0]),
                                                static_cast<float>(bigScreenPos_[1]));
    // The big scale multiplies the model's own scale, so that a model drawn at its size on the
    // map is drawn `bigScale` times that size.
    const FigureSlot* portrait = figure->PortraitSlot();
    // With a portrait scale of 0.8 and a big scale of 1.5 the figure is drawn at 1.2.
    figure->RenderPortraitAt(bigWorldPos_, bigScale_ * (portrait ? portrait->scale : 1.0f), bigOrientation_);
}

// ---- texts

void PlayerManager::AddFlyCharacter(int32_t id, int32_t style, const std::string& font, const std::string& text,
                                    int32_t kind, float maxScale, uint8_t shrinkBack) {
    // Kind 6 needs a known player, and the text is dropped without one. Other kinds are passed on
    // with the id unchecked.
    if (kind == 6) {
        if (Player* p = FindPlayer(id)) p->Texts().AddFlyText(style, font, text, Now());
        return;
    }
    if (FlyCharManager* flyChars = FlyCharManager::Instance())
        flyChars->AddFlyCharacter(id, font, text, static_cast<uint32_t>(style), kind, maxScale, shrinkBack);
}

bool PlayerManager::AttachEffectSprite(int32_t id, int32_t list, CompositeSprite* sprite) {
    Player* p = FindPlayer(id);
    if (!p || !p->GetSprite() || !sprite) return false;
    p->GetSprite()->AttachSprite(list, sprite, 0);
    return true;
}

bool PlayerManager::AttachToPlayerFigure(int32_t id, int32_t attachmentHandle) {
    Player* p = FindPlayer(id);
    CharSprite3D* figure = p ? p->GetFigure() : nullptr;
    return figure && figure->BindAttachment(attachmentHandle, true);
}

bool PlayerManager::AddPushCharacter(int32_t id, int32_t style, const std::string& font, const std::string& text) {
    Player* p = FindPlayer(id);
    return p && p->Texts().AddPushText(style, font, text, Now());
}

// ---- picking

Vector3 PlayerManager::GetCursorWorldPosition() const {
    GameCursor* cursor = GameCursor::Instance();
    return cursor ? cursor->GetWorldPixPos() : Vector3::ZERO;
}

bool PlayerManager::FindActorKind(const PickId& id, int32_t& kind) const {
    // A pick id refers to a player when word1 is 16, and word0 then holds the player id. On
    // failure, kind is left as the caller set it.
    if (id.word1 != 16) return false;
    Player* p = FindPlayer(static_cast<int32_t>(id.word0));
    if (!p) return false;
    kind = p->renderClass;
    return true;
}

bool PlayerManager::IsOwnAvatar(const PickId& id) const {
    // The alias counts as the own avatar here too.
    return id.word1 == 16 && IsOwnId(static_cast<int32_t>(id.word0));
}

}  // namespace quillon
