/*
 * Moves the user's avatar by two sources, the host's operations and the user's own walk request.
 * Each frame UpdateSelf first follows the legs of a host route; only when none is under way does
 * Update2 take one queued host operation, end a timed action, start the next planned step and
 * queue its report. A walk is planned again from the map before each step, and just the first step
 * of the plan is used. The catchingUp flag keeps the two sources apart, and the stored request
 * lets a walk resume after a host route. Operations started here call Player::ExecuteOperation by
 * name, because the override only accepts host operations.
 */
#include "engine/world/SelfPlayer.h"

#include <cmath>
#include <cstring>

#include "engine/core/scene/DirectionMath.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/world/Direction.h"
#include "engine/world/MapManager.h"
#include "engine/world/PlayerManager.h"
#include "engine/world/StraightPath.h"

namespace quillon {

namespace {

BlockPoint BlockOf(const Vector3& p) { return BlockOfWorld(p.x, p.y); }

}  // namespace

SelfPlayer::SelfPlayer(const PlayerCreateRecord& record) : Player(record) {
    // The Player part ran the record's operation; the own avatar's entity class and own fields.
    if (entity_) {
        // While the Player part is constructed, virtual calls don't reach this class, so its flags
        // are set here.
        entity_->SetVisibilityFlags(8);
        entity_->SetQueryFlags(8);
    }
    ResetOwnFields();
    reportState = -1;
    excludeArmed = 0;
    fadeIn = 0;
    SetLookAlpha(0, 255);
    hostTarget[0] = record.operation.to.x;
    hostTarget[1] = record.operation.to.y;
    // The own avatar has its 3D figure from the start, whatever its first look; it is kept only
    // when it initialises.
    if (!figure_) {
        auto figure = std::make_unique<CharSprite3D>("player", this, renderClass);
        if (figure->Initialise()) {
            figure->SetBindVariant(sex);
            figure_ = std::move(figure);
        }
    }
}

SelfPlayer::~SelfPlayer() {
    hostOps.clear();
    reports.clear();
    legs.clear();
    steps.clear();
}

void SelfPlayer::ResetOwnFields() {
    stepSerial = 255;
    requestKind = 0;
    std::memset(request, 0, sizeof request);
    hostOps.clear();
    reports.clear();
    legs.clear();
    steps.clear();
    runFlag = 1;
    firstStep = 1;
    reportSent = 0;
    actionLocked = 0;
    catchingUp = 0;
    lastReportTime = Now();
    forceBloodVisible = forceNameVisible = 1;
}

// An avatar still in use leaves the scene before the record is applied; after that its own walk
// state starts afresh, as in the constructor.
bool SelfPlayer::Create(const PlayerCreateRecord& record) {
    if (liveState != POOLED) RemoveFromScene();
    liveState = CREATING;
    Apply(record);
    if (entity_) {
        entity_->SetVisibilityFlags(8);
        entity_->SetQueryFlags(8);
    }
    ResetOwnFields();
    hostTarget[0] = record.operation.to.x;
    hostTarget[1] = record.operation.to.y;
    SetVisible(true);
    fadeIn = 0;
    alphaOverride = 0;
    SetLookAlpha(0, 255);
    return true;
}

// Notes where the host sees the avatar and queues codes from 200 up for the next Update2. Lower
// codes change only the host target and the report state.
void SelfPlayer::ExecuteOperation(const PlayerOperation& opIn, int32_t) {
    PlayerOperation op = opIn;
    hostTarget[0] = op.to.x;
    hostTarget[1] = op.to.y;
    reportSent = 0;
    const float dx = op.to.x - currentPos.x, dy = op.to.y - currentPos.y;
    // Squared lengths are compared: a target 1440 px or more away is not walked to but handled as
    // code 202.
    if (dx * dx + dy * dy >= kFarTarget2) op.code = 202;
    if (op.code == 202) {
        // Code 202 overtakes whatever is queued and is carried out within this call, even during a
        // host route.
        hostOps.clear();
        reportState = -1;
        hostOps.push_back(op);
        Update2();
        return;
    }
    if (op.code >= 200) hostOps.push_back(op);
    reportState = -1;
}

void SelfPlayer::UpdateSelf() {
    frameTime = Now();
    // While legs are being followed, Update2 is skipped and queued host operations wait.
    if (!FollowLegs()) Update2();
}

void SelfPlayer::Update2() {
    const uint32_t now = Now();
    MapManager* map = MapManager::Instance();
    if (!hostOps.empty()) {
        PlayerOperation op = hostOps.front();
        hostOps.pop_front();
        switch (op.code) {
            case 201:
                // Cleared before the move, so a walk that StartHostMove resumes at once survives.
                // Code 206 clears it afterwards and drops that resumption.
                requestKind = 0;
                StartHostMove(op, 0.0f);
                excludeArmed = 1;
                break;
            case 202:
                catchingUp = 0;
                reports.clear();
                Player::ExecuteOperation(op, 0);
                requestKind = 0;
                if (map) map->ClearRememberedPath();
                break;
            case 206:
                StartHostMove(op, op.speed);
                requestKind = 0;
                if (map) map->ClearRememberedPath();
                break;
            case 208:
                runFlag = 0;
                std::memset(request, 0, sizeof request);
                requestKind = 0;
                // A route to the own position: with runFlag 0, StartHostMove also sets the request
                // to this block, so no walk resumes from it.
                op.from = op.to = currentPos;
                StartHostMove(op, moveSpeed);
                break;
            default: break;
        }
    }
    // A finished timed action turns into standing, except under request kind 1, where the next
    // step follows directly. A duration of -1 has no end here.
    if (timed && frameTime >= opStart + static_cast<uint32_t>(timedDuration) && requestKind != 1 &&
        timedDuration != -1) {
        PlayerOperation stand;
        stand.direction = direction;
        stand.actionKind = StandAction();
        stand.from = stand.to = targetPos;
        stand.start = now;
        Player::ExecuteOperation(stand, 0);
        requestKind = 0;
    }
    if (frameTime >= opEnd && !catchingUp && requestKind != 0) {
        if (map) map->RefreshActorBlocks();
        // Plans from targetPos, the end of the last operation, so that steps join block to block.
        StartNextStep(targetPos.x, targetPos.y, direction);
    }
    // A step keeps its serial as code only if it starts on the block the host last named;
    // otherwise it is reported as 101. With the host at (9,10) and a step from (10,10), the code
    // becomes 101.
    const BlockPoint h = BlockOfWorld(hostTarget[0], hostTarget[1]);
    const BlockPoint s = BlockOf(lastStep.from);
    if (reportState == 0) {
        reportState = 1;
        if (h != s) lastStep.code = 101;
        reports.push_back(lastStep);
        reportSent = 1;
        lastReportTime = frameTime;
    } else if (frameTime > lastReportTime + kReReportMs && reportSent > 0 && h != s) {
        lastStep.code = 101;
        reports.push_back(lastStep);
        reportSent = 1;
        lastReportTime = frameTime;
    }
}

void SelfPlayer::OnOperationEnded() { Stand(direction, currentPos.x, currentPos.y); }

// Starts one block's step, or stands and drops the request when there is nothing to walk.
void SelfPlayer::StartNextStep(float x, float y, int32_t dir) {
    if (!PlanSteps(requestKind, x, y) || steps.empty()) {
        Stand(dir, x, y);
        requestKind = 0;
        return;
    }
    PlayerOperation step = steps.front();
    steps.pop_front();
    if (firstStep) {
        stepSerial = 0;
        firstStep = 0;
    } else {
        // Serials run from 0 to 99 and then start again at 0, which keeps them clear of code 101
        // and the host's codes from 200.
        stepSerial = static_cast<uint8_t>((stepSerial + 1) % 100);
    }
    step.code = stepSerial;
    step.start = Now();
    step.speed = moveSpeed;
    step.value = 0;
    Player::ExecuteOperation(step, 0);
    keepCode = 1;
    lastStep = step;
    // Marks the step as unreported; Update2 queues it later in the same call.
    reportState = 0;
    // The step is held 25 ms longer, and opEnd has to follow because the next step waits for it.
    opDuration += 25;
    opEnd = opStart + static_cast<uint32_t>(opDuration);
}

// Kind 1 searches a path and kind 4 takes a single step straight to the target if that block is
// passable. Kinds 2 and 3 succeed without steps, so the caller stands.
bool SelfPlayer::PlanSteps(int32_t kind, float x, float y) {
    steps.clear();
    std::vector<BlockPoint> points;
    MapManager* map = MapManager::Instance();
    if (kind == 1 || kind == 4) {
        if (std::fabs(moveSpeed) <= kSpeedEpsilon) return false;
        if (map) map->SetWalkLayer(weaponClass == 3 || weaponClass == 6 ? 2 : weaponClass == 5 ? 4 : 1);
    }
    if (kind == 2 || kind == 3) return true;
    if (kind != 1 && kind != 4) return false;
    if (!map) return false;
    const BlockPoint start = BlockOfWorld(x, y);
    if (kind == 1) {
        const int32_t result = FindPathAvoiding(start, RequestTarget(), points);
        // The request moves to the path's last point, so that later plans aim there and not at the
        // original target.
        if (result == 3 && !points.empty()) {
            request[0] = points.back().x;
            request[1] = points.back().y;
        }
        return PathToSteps(points);
    }
    const BlockPoint target = RequestTarget();
    if (start == target) return false;
    if (map->IsPassable(target.x, target.y, false)) {
        points = {start, target};
        return PathToSteps(points);
    }
    if (weaponClass == 6 && map->GetMapLayer() > 100)
        if (PlayerManager* manager = PlayerManager::Instance()) manager->SetScreenShake(true, 500, 1);
    return false;
}

int32_t SelfPlayer::FindPathAvoiding(const BlockPoint& start, const BlockPoint& target,
                                     std::vector<BlockPoint>& points) {
    std::optional<BlockPoint> excluded;
    // The exclusion holds for one search only; it is armed by host code 201.
    if (excludeArmed) {
        excludeArmed = 0;
        excluded = BlockPoint{static_cast<int32_t>(excludedBlock[0]), static_cast<int32_t>(excludedBlock[1])};
    }
    MapManager* map = MapManager::Instance();
    return map ? map->FindPathRemembered(start, target, points, false, excluded) : 0;
}

// Turns each pair of neighbouring points into a step between block centres: three points give two
// steps, a single point gives none. A locked action keeps its pose and direction while the avatar
// moves.
bool SelfPlayer::PathToSteps(const std::vector<BlockPoint>& points) {
    if (points.empty()) return false;
    steps.clear();
    if (points.size() == 1) return false;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const BlockPoint p = points[i], q = points[i + 1];
        PlayerOperation step;
        if (actionLocked) {
            step.direction = direction;
            step.actionKind = action;
        } else {
            step.actionKind = 5;
            step.direction = DirectionMath::AngleToDirection8(DirectionMath::AngleFromTo(
                static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(q.x), static_cast<float>(q.y)));
        }
        step.from = BlockCentre(static_cast<float>(p.x), static_cast<float>(p.y));
        step.to = BlockCentre(static_cast<float>(q.x), static_cast<float>(q.y));
        steps.push_back(step);
    }
    return true;
}

void SelfPlayer::Stand(int32_t dir, float x, float y) {
    PlayerOperation op;
    op.direction = actionLocked ? direction : dir;
    op.actionKind = actionLocked ? action : StandAction();
    op.from = op.to = Vector3(x, y, 0);
    op.start = Now();
    Player::ExecuteOperation(op, 0);
}

// Splits the way to op.to into straight legs and leaves the walking to FollowLegs. Reports not yet
// fetched are dropped, and the next own step starts again at serial 0.
void SelfPlayer::StartHostMove(PlayerOperation op, float speed) {
    reports.clear();
    if (!runFlag) {
        const BlockPoint b = BlockOf(op.to);
        request[0] = b.x;
        request[1] = b.y;
    }
    firstStep = 1;
    reportSent = 0;
    if (op.actionKind == 6) {
        op.from = fromPos;
        Player::ExecuteOperation(op, 0);
        catchingUp = 1;
        return;
    }
    legs.clear();
    std::vector<PathSegment> segments;
    FormatStraightPathWorld(currentPos, op.to, segments);
    for (const PathSegment& s : segments) {
        MoveLeg leg{s.startX, s.startY, s.endX, s.endY, s.direction, 5, speed, 0};
        if (actionLocked) {
            leg.action = action;
            leg.direction = direction;
        }
        legs.push_back(leg);
    }
    if (!segments.empty()) catchingUp = 1;
    if (actionLocked) {
        op.actionKind = action;
        op.direction = direction;
    } else if (op.actionKind == 5 || op.actionKind == 6) {
        // Walking can't be the final pose, so it is replaced by standing.
        op.actionKind = StandAction();
    }
    if (catchingUp) {
        const BlockPoint b = BlockOf(op.to);
        // A last leg that starts and ends on the target block carries the final pose, direction
        // and value: a route of two segments gives three legs.
        legs.push_back(MoveLeg{b.x, b.y, b.x, b.y, op.direction, op.actionKind, speed, op.value});
        return;
    }
    Player::ExecuteOperation(op, 0);
    const BlockPoint target = RequestTarget();
    // Resumes the user's walk if its target is still elsewhere. A target with a 0 in either
    // coordinate counts as none.
    if (target.x != 0 && target.y != 0 && BlockOf(currentPos) != target) requestKind = 1;
}

// Returns true as long as the host route occupies the avatar. After the last leg it returns false,
// so Update2 runs in the same frame.
bool SelfPlayer::FollowLegs() {
    if (!catchingUp || frameTime < opEnd) return catchingUp != 0;
    if (!legs.empty()) {
        const MoveLeg leg = legs.front();
        legs.pop_front();
        PlayerOperation op;
        op.direction = leg.direction;
        op.actionKind = leg.action;
        op.from = currentPos;
        op.to = BlockCentre(static_cast<float>(leg.endX), static_cast<float>(leg.endY));
        op.start = Now();
        // A speed near zero, as code 201 passes, is replaced by 0.64 px per ms.
        op.speed = std::fabs(leg.speed) <= kSpeedEpsilon ? 0.64f : leg.speed;
        op.value = leg.value;
        Player::ExecuteOperation(op, 0);
        return true;
    }
    catchingUp = 0;
    const BlockPoint target = RequestTarget();
    if (target.x != 0 && target.y != 0 && BlockOf(currentPos) != target) requestKind = 1;
    return false;
}

bool SelfPlayer::PopReport(PlayerOperation& out) {
    if (reports.empty()) return false;
    out = reports.front();
    const BlockPoint b = BlockOf(out.to);
    // Remembers the block the reported step leads to; if the host answers with code 201, the next
    // path search avoids it.
    excludedBlock[0] = static_cast<float>(b.x);
    excludedBlock[1] = static_cast<float>(b.y);
    reports.pop_front();
    return true;
}

// Kind -1 wipes the target, and the next planning then finds nothing, stands and resets the kind
// to 0. During a host route the old target stays. The array must hold eight values, since all of
// them are copied.
void SelfPlayer::SetRequest(int32_t kind, uint8_t run, const int32_t* req) {
    runFlag = run;
    requestKind = kind;
    if (kind == -1) {
        std::memset(request, 0, sizeof request);
    } else if (!catchingUp && req) {
        std::memcpy(request, req, sizeof request);
    }
}

void SelfPlayer::RequestMove(int32_t kind, uint8_t run, int32_t x, int32_t y) {
    requestKind = kind;
    runFlag = run;
    if (catchingUp) return;
    std::memset(request, 0, sizeof request);
    request[0] = x;
    request[1] = y;
}

// Runs a timed action without giving up the current target position, but ends the walk request.
// Actions 20 and 21 are ignored during 5 and 37.
void SelfPlayer::DoAction(int32_t act, int32_t dir, int32_t duration) {
    if ((action == 5 || action == 37) && (act == 20 || act == 21)) return;
    const uint8_t keep = keepCode;
    PlayerOperation op;
    op.timed = 1;
    // Duration 0 means the avatar's own attackTime.
    op.timedDuration = duration == 0 ? attackTime : duration;
    op.code = keepCode ? code : 0;
    op.direction = dir;
    op.actionKind = act;
    op.from = currentPos;
    op.to = targetPos;
    op.start = Now();
    op.speed = opSpeed;
    Player::ExecuteOperation(op, 0);
    requestKind = 0;
    // Restored so that a following action still carries the code of the current step.
    keepCode = keep;
}

// Can only slow a move under way. The duration is worked out for the whole length from the start,
// not for the rest: 64 px at 0.5 gives 128 + 25 = 153 ms after opStart.
void SelfPlayer::SetSpeed(float speed) {
    if (moveState != 1 || !(speed < opSpeed) || speed <= 0) return;
    const float len = std::sqrt((targetPos.x - fromPos.x) * (targetPos.x - fromPos.x) +
                                (targetPos.y - fromPos.y) * (targetPos.y - fromPos.y));
    opDuration = static_cast<int32_t>(len / speed) + 25;
    opEnd = opStart + static_cast<uint32_t>(opDuration);
}

}  // namespace quillon
