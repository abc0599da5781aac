// The user's own avatar: a player that walks by itself. It takes a walk request (a target block
// or one direct step), plans a path over the map's blocks, walks it one block at a time and
// queues every step it starts for the host to report; operations from the host are queued and
// acted on by code (201 and 206 walk a straight route, 202 runs at once, 208 stops).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/world/Player.h"

namespace quillon {

struct MoveLeg {
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    int32_t direction = 0;
    int32_t action = 5;
    float speed = 0.0f;
    int32_t value = 0;
};

class SelfPlayer : public Player {
public:
    static constexpr float kFarTarget2 = 2073600.0f;  // 1440 px squared
    static constexpr uint32_t kReReportMs = 5000;

    explicit SelfPlayer(const PlayerCreateRecord& record);
    ~SelfPlayer() override;

    void ExecuteOperation(const PlayerOperation& op, int32_t flag) override;
    void DoAction(int32_t action, int32_t direction, int32_t duration) override;
    bool Create(const PlayerCreateRecord& record) override;
    Picture* RenderPicture() override;

    void SetActionLocked(bool locked) { actionLocked = locked ? 1 : 0; }
    bool IsActionLocked() const { return actionLocked != 0; }
    // The own avatar's per-frame step (after the manager stamped frameTime).
    void UpdateSelf();
    // The manager's notice that the current operation has ended.
    void OnOperationEnded();
    void SetRequest(int32_t kind, uint8_t run, const int32_t* request);
    // QL_MoveSelf / QL_MoveDirect: kind and run always, the target unless catching up.
    void RequestMove(int32_t kind, uint8_t run, int32_t x, int32_t y);
    bool PopReport(PlayerOperation& out);
    void SetSpeed(float speed);
    void Stand(int32_t direction, float x, float y);

    bool FollowLegs();
    void Update2();  // the step of the own logic (host operations, next step, reports)

    uint8_t stepSerial = 255;
    int32_t requestKind = 0;
    int32_t request[8] = {};
    std::deque<PlayerOperation> hostOps;
    std::deque<PlayerOperation> reports;
    std::deque<MoveLeg> legs;
    std::deque<PlayerOperation> steps;
    float hostTarget[2] = {0, 0};
    uint8_t runFlag = 1;
    uint8_t firstStep = 1;
    int32_t reportSent = 0;
    uint8_t actionLocked = 0;
    uint32_t lastReportTime = 0;
    PlayerOperation lastStep;
    int32_t reportState = -1;
    float excludedBlock[2] = {0, 0};
    uint8_t excludeArmed = 0;

protected:
    uint32_t VisibilityFlags() const override { return 8; }

private:
    void ResetOwnFields();
    int32_t StandAction() const { return actionTable[2]; }
    void StartNextStep(float x, float y, int32_t direction);
    bool PlanSteps(int32_t kind, float x, float y);
    int32_t FindPathAvoiding(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& points);
    bool PathToSteps(const std::vector<BlockPoint>& points);
    void StartHostMove(PlayerOperation op, float speed);
    BlockPoint RequestTarget() const { return BlockPoint{request[0], request[1]}; }
};

}  // namespace quillon
