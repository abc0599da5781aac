// The own avatar on an open map and the test clock: path walks and direct steps one block at a
// time, step serials, the reports and their re-report, host operations by code, speed and
// actions.
#include <cmath>

#include "engine/world/Direction.h"
#include "engine/world/SelfPlayer.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

class SelfPlayerTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(OpenEmptyMap("s.map", 64, 64));
        Player* p = AddPlayer(1, 4 * 10 + 2, -(4 * 10 + 2), true);
        ASSERT_NE(p, nullptr);
        self = players->GetSelf();
        ASSERT_EQ(static_cast<Player*>(self), p);
    }
    void Run(uint32_t ms, uint32_t step = 10) {
        for (uint32_t t = 0; t < ms; t += step) {
            Advance(step);
            players->Update();
        }
    }
    BlockPoint Block() const { return BlockOfWorld(self->currentPos.x, self->currentPos.y); }
    std::vector<PlayerOperation> Reports() {
        std::vector<PlayerOperation> out;
        PlayerOperation op;
        while (self->PopReport(op)) out.push_back(op);
        return out;
    }
    PlayerOperation HostOp(uint8_t code, float bx, float by, int32_t action = 5) {
        PlayerOperation op;
        op.code = code;
        op.actionKind = action;
        op.direction = 3;
        op.from = self->currentPos;
        op.to = BlockCentre(bx, by);
        op.start = Now();
        op.speed = 0.16f;
        return op;
    }

    SelfPlayer* self = nullptr;
};

TEST_F(SelfPlayerTest, APathWalkStepsOneBlockAtATimeAndReportsEachStep) {
    self->RequestMove(1, 0, 15, 10);
    Run(400);  // five steps of 4 px at 0.16 px/ms, 25 + 25 ms each
    EXPECT_EQ(Block(), (BlockPoint{15, 10}));
    EXPECT_EQ(self->requestKind, 0) << "the request ends in the target block";
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 5u);
    // The first step starts where the host last placed the avatar: it keeps its serial.
    EXPECT_EQ(reports[0].code, 0);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_EQ(reports[i].code, 101) << i;
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(BlockOfWorld(reports[i].from.x, reports[i].from.y), (BlockPoint{10 + static_cast<int32_t>(i), 10}));
        EXPECT_EQ(reports[i].actionKind, 5);
        EXPECT_EQ(reports[i].direction, 3);
    }

    // While the host has not answered, the last step is reported again every 5000 ms.
    Run(5000, 100);
    const auto again = Reports();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].code, 101);
    // A host operation (any code) stops the re-reports.
    self->ExecuteOperation(HostOp(7, 15, 10), 0);
    Run(6000, 200);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SelfPlayerTest, StepSerialsCountToNinetyNineAndWrap) {
    self->RequestMove(1, 0, 13, 10);
    Run(10);
    EXPECT_EQ(self->stepSerial, 0);
    EXPECT_EQ(self->opDuration, 50) << "each step lasts 25 ms longer than its walk";
    Run(40);
    self->stepSerial = 98;
    Run(120);
    EXPECT_EQ(Block(), (BlockPoint{13, 10}));
    Reports();
    EXPECT_EQ(self->stepSerial, 0) << "99 then 0";
}

TEST_F(SelfPlayerTest, DirectStepsAndRefusedRequests) {
    // A direct step to the neighbour.
    self->RequestMove(4, 0, 11, 11);
    Run(60);
    EXPECT_EQ(Block(), (BlockPoint{11, 11}));
    Run(60);
    EXPECT_EQ(self->requestKind, 0) << "standing in the target ends the request";
    // Into a dynamic block: refused, the avatar stands.
    maps->SetDynamicBlocks(1, true, 12, 11, 12, 11, 1, 10);
    self->RequestMove(4, 0, 12, 11);
    Run(60);
    EXPECT_EQ(Block(), (BlockPoint{11, 11}));
    EXPECT_EQ(self->requestKind, 0);
    EXPECT_FALSE(players->IsShaking());
    // Without a speed no step is planned.
    self->moveSpeed = 0;
    self->RequestMove(1, 0, 20, 11);
    Run(60);
    EXPECT_EQ(Block(), (BlockPoint{11, 11}));
    EXPECT_EQ(self->requestKind, 0);
}

TEST_F(SelfPlayerTest, HostOperationsActByCode) {
    // Below 200: only the host target and the reporting state change.
    self->ExecuteOperation(HostOp(150, 30, 10), 0);
    EXPECT_TRUE(self->hostOps.empty());
    EXPECT_FLOAT_EQ(self->hostTarget[0], 122);
    Run(100);
    EXPECT_EQ(Block(), (BlockPoint{10, 10}));

    // 201 walks its straight legs; the last leg plays the operation in place.
    self->ExecuteOperation(HostOp(201, 20, 10), 0);
    Run(20);
    EXPECT_TRUE(self->catchingUp);
    Run(2000, 20);
    EXPECT_EQ(Block(), (BlockPoint{20, 10}));
    EXPECT_FALSE(self->catchingUp);

    // 1440 px or more away: run at once as 202, without legs.
    self->ExecuteOperation(HostOp(201, 20 + 360, 10), 0);
    EXPECT_EQ(BlockOfWorld(self->targetPos.x, self->targetPos.y), (BlockPoint{380, 10}));
    EXPECT_EQ(self->moveState, 1);
    EXPECT_FALSE(self->catchingUp);
    EXPECT_EQ(self->code, 202);

    // 208 stops where the avatar is and drops the request.
    self->RequestMove(1, 0, 30, 30);
    self->ExecuteOperation(HostOp(208, 0, 0), 0);
    Run(10);
    EXPECT_EQ(self->requestKind, 0);
    EXPECT_EQ(self->moveState, 0);
    EXPECT_EQ(self->runFlag, 0);

    // 1439 px is walked in legs.
    const BlockPoint at = Block();
    self->ExecuteOperation(HostOp(201, static_cast<float>(at.x) + 359.0f, static_cast<float>(at.y)), 0);
    Run(10);
    EXPECT_TRUE(self->catchingUp);
    EXPECT_FALSE(self->legs.empty());
}

TEST_F(SelfPlayerTest, SpeedAndActions) {
    self->RequestMove(1, 0, 20, 10);
    Run(10);
    ASSERT_EQ(self->moveState, 1);
    const uint32_t end = self->opEnd;
    self->SetSpeed(0.5f);
    EXPECT_EQ(self->opEnd, end) << "a higher speed does not shorten the step";
    self->SetSpeed(0.04f);
    EXPECT_EQ(self->opDuration, 100 + 25);

    // While walking, actions 20 and 21 are ignored; another action drops the request.
    self->action = 5;
    self->DoAction(20, 3, 0);
    EXPECT_EQ(self->requestKind, 1);
    self->DoAction(9, 3, 0);
    EXPECT_EQ(self->requestKind, 0);
    EXPECT_TRUE(self->timed);
    EXPECT_EQ(self->timedDuration, 500);
}

TEST_F(SelfPlayerTest, WhileCatchingUpAMoveKeepsTheOldTarget) {
    self->RequestMove(1, 0, 12, 10);
    self->catchingUp = 1;
    self->RequestMove(1, 1, 40, 40);
    EXPECT_EQ(self->request[0], 12);
    EXPECT_EQ(self->runFlag, 1);
    self->SetRequest(-1, 0, nullptr);
    EXPECT_EQ(self->request[0], 0) << "kind -1 still clears the target";
}

}  // namespace
}  // namespace quillon::test
