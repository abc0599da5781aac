// A remote player's operations on the test clock: straight moves and their timing, the catch-up
// with its 384 and 736 pixel thresholds, arcs, the walk-on of class-0 players, actions, stone tint
// and fade-in, the server position and the manager's queries.
#include <cmath>

#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/world/Player.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

// Drives players through moves and actions on the test clock and checks the state each one leaves.
// Operations mostly come from Walk and go in through AddOperation, which may put a catch-up move
// first or keep the operation pending, or through ExecuteOperation, which starts it directly.
// Moves, pending operations, blinks and fades then progress in Run, where the clock advances
// before the manager updates. Positions are in pixels with y negative downwards; a block is 4
// pixels wide and its middle is 2 pixels in, so block (10, 0) is world (42, -2).
class PlayerOperationTest : public WorldFixture {
protected:
    // Runs frames of `step` ms until `ms` have passed.
    void Run(uint32_t ms, uint32_t step = 20) {
        // Frames are not cut short, so a time that is no multiple of the step runs over: Run(50)
        // advances 60 ms.
        for (uint32_t t = 0; t < ms; t += step) {
            Advance(step);
            players->Update();
        }
    }
    // The start time is read from the test clock here, so a walk built before a Run carries an
    // earlier start than the frame it is added in.
    PlayerOperation Walk(float fx, float fy, float tx, float ty, float speed = 0.16f, int32_t action = 5) {
        PlayerOperation op;
        op.actionKind = action;
        op.direction = 3;
        op.from = Vector3(fx, fy, 0);
        op.to = Vector3(tx, ty, 0);
        op.start = Now();
        op.speed = speed;
        return op;
    }
};

TEST_F(PlayerOperationTest, StraightMovesRunOnTheClockAndEndAtTheTarget) {
    Player* p = AddPlayer(5, 102, -102);
    ASSERT_NE(p, nullptr);
    // Within one cell nothing moves and an untimed walk becomes a stand.
    p->ExecuteOperation(Walk(102, -102, 103, -103), 0);
    // Pixels 102 and 103 both lie in block 25 (100 to 103), so the walk has no block to cross and
    // action 5 becomes the stand, 3.
    EXPECT_EQ(p->moveState, 0);
    EXPECT_EQ(p->action, 3);
    EXPECT_FALSE(players->IsMoving(5));

    // 160 pixels at 0 speed: the default 0.16 px/ms, 1000 ms.
    p->ExecuteOperation(Walk(102, -102, 262, -102, 0.0f), 0);
    EXPECT_EQ(p->moveState, 1);
    EXPECT_FLOAT_EQ(p->opSpeed, 0.16f);
    EXPECT_EQ(p->opDuration, 1000);
    EXPECT_TRUE(players->IsMoving(5));
    Run(500);
    // Half of the 1000 ms covers half of the 160 pixels: 102 + 80 = 182. The scene node must
    // follow along with the player's own position.
    EXPECT_NEAR(p->currentPos.x, 182, 1.0f);
    EXPECT_NEAR(p->GetNode()->GetPosition().x, 182, 1.0f);
    // This brings the total to 1020 ms, one frame past the end, which shows that the move stops at
    // its target instead of overshooting.
    Run(520);
    EXPECT_NEAR(p->currentPos.x, 262, 0.01f);
}

TEST_F(PlayerOperationTest, CatchUpFollowsTheDistanceToTheOperation) {
    struct Case {
        const char* name;
        float fromX, toX;       // the operation, on the player's row, relative to the player
        float expectTo;         // where the first move heads (relative)
        int32_t expectCode;     // 210 catch-up, else the operation's own code
        float expectSpeed;
        int32_t expectPending;  // pendingState after the add
    };
    // The operation covers 40 pixels at 0.2 px/ms, so 200 ms, except in the standing row. In the
    // far row 440 * 0.2 / 40 = 2.2 px/ms brings the player over 440 pixels in the same 200 ms, and
    // nothing is left to run afterwards. A standing operation has length 0, which cannot be
    // divided by, hence the doubled speed there.
    const Case cases[] = {
        {"near: walk to the start first", 300, 340, 300, 210, 0.2f, Player::WAITING},
        {"far: straight to the end at the scaled speed", 400, 440, 440, 210, 440 * 0.2f / 40, Player::NOTHING},
        {"far, a standing operation: twice the speed", 450, 450, 450, 210, 0.4f, Player::WAITING},
        {"farther than 736: at once", 760, 800, 800, 7, 0.2f, Player::NOTHING},
    };
    int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* p = AddPlayer(++id, 2, -2);
        ASSERT_NE(p, nullptr);
        PlayerOperation op = Walk(2 + c.fromX, -2, 2 + c.toX, -2, 0.2f);
        // A code other than 210 tells the operation itself apart from the catch-up move put before
        // it.
        op.code = 7;
        p->AddOperation(op);
        EXPECT_NEAR(p->targetPos.x, 2 + c.expectTo, 0.01f);
        EXPECT_EQ(p->code, c.expectCode);
        EXPECT_NEAR(p->opSpeed, c.expectSpeed, 1e-4f);
        EXPECT_EQ(p->pendingState, c.expectPending);
    }
}

TEST_F(PlayerOperationTest, APendingOperationRunsAfterItsCatchUp) {
    Player* p = AddPlayer(5, 2, -2);
    PlayerOperation op = Walk(42, -2, 82, -2, 0.2f);
    op.code = 7;
    p->AddOperation(op);
    ASSERT_EQ(p->code, 210);
    EXPECT_TRUE(p->catchingUp);
    // A newer operation replaces the waiting one.
    PlayerOperation newer = Walk(42, -2, 122, -2, 0.2f);
    newer.code = 8;
    p->AddOperation(newer);
    // Only one operation waits at a time: code 8 takes the place of code 7, which never gets to
    // run.
    EXPECT_EQ(p->pending.code, 8);
    // The catch-up ends after 200 ms and the waiting walk starts by 260 ms, so it does not sit out
    // the 100 ms grace that applies when nothing is pending.
    Run(260);  // 40 px at 0.2 px/ms
    EXPECT_EQ(p->code, 8);
    EXPECT_NEAR(p->targetPos.x, 122, 0.01f);
    EXPECT_FALSE(p->catchingUp);
}

TEST_F(PlayerOperationTest, DiagonalStepsAreFasterPerAxis) {
    Player* p = AddPlayer(5, 2, -2);
    // The player already stands on the operation's start, so opSpeed belongs to the walk itself. A
    // step of 40 by 40 pixels is about 56.6 long; the factor of root 2 turns 0.1 into 0.1414,
    // while the horizontal walk below keeps 0.1.
    p->AddOperation(Walk(2, -2, 42, -42, 0.1f));
    EXPECT_NEAR(p->opSpeed, 0.1f * 1.4142135f, 1e-5f);
    Player* q = AddPlayer(6, 2, -2);
    q->AddOperation(Walk(2, -2, 42, -2, 0.1f));
    EXPECT_NEAR(q->opSpeed, 0.1f, 1e-6f);
}

TEST_F(PlayerOperationTest, ClassZeroPlayersWalkOnFourPixelsBeforeStanding) {
    // AddPlayer gives a class 2 player, so this one is added by hand. The record has to be filled
    // between the begin and end calls, and equal from and to points make the player start out
    // standing.
    ASSERT_TRUE(players->BeginAddPlayer(5, false));
    players->GetRecord().playerType = 0;
    players->GetRecord().operation.from = players->GetRecord().operation.to = Vector3(2, -2, 0);
    ASSERT_TRUE(players->EndAddPlayer());
    Player* p = players->FindPlayer(5);
    ASSERT_EQ(p->renderClass, 0);
    p->AddOperation(Walk(2, -2, 42, -2, 0.2f));
    Run(300);  // the move (200 ms) plus the 100 ms grace without anything pending
    EXPECT_EQ(p->code, 211) << "walking on";
    EXPECT_EQ(p->pendingState, Player::WALKING_ON);
    // The walk ended at 42; walking on adds 4 pixels in the same direction.
    EXPECT_NEAR(p->targetPos.x, 46, 0.01f);
    Run(300);
    EXPECT_EQ(p->code, 210);
    EXPECT_EQ(p->action, 3);
    EXPECT_FALSE(players->IsMoving(5));

    // Another class stands at once.
    Player* q = AddPlayer(6, 2, -2);
    ASSERT_EQ(q->renderClass, 2);
    q->AddOperation(Walk(2, -2, 42, -2, 0.2f));
    // 320 ms also covers the 200 ms move and the 100 ms grace, but here x stays at 42 instead of
    // going on to 46.
    Run(320);
    EXPECT_EQ(q->code, 210);
    EXPECT_NEAR(q->currentPos.x, 42, 0.01f);
}

TEST_F(PlayerOperationTest, TimedActionsHoldAndCode202RunsAtOnce) {
    Player* p = AddPlayer(5, 2, -2);
    p->DoAction(9, 3, 0);
    EXPECT_TRUE(p->timed);
    EXPECT_EQ(p->timedDuration, 500) << "attackTime";
    EXPECT_TRUE(players->IsMoving(5));
    // An operation arriving during the action waits...
    p->AddOperation(Walk(2, -2, 42, -2));
    EXPECT_EQ(p->pendingState, Player::WAITING);
    // ... but code 202 runs at once.
    PlayerOperation now = Walk(2, -2, 82, -2);
    now.code = 202;
    p->AddOperation(now);
    EXPECT_EQ(p->code, 202);
    // Running code 202 also clears the waiting state, so the earlier walk to 42 does not follow
    // it.
    EXPECT_EQ(p->pendingState, Player::NOTHING);
    EXPECT_EQ(p->moveState, 1);
}

TEST_F(PlayerOperationTest, ArcsTakeHalfASecondAndLand) {
    Player* p = AddPlayer(5, 2, -2);
    ASSERT_TRUE(players->MovePlayerArc(5, 10, 0));  // world (42, -2)
    EXPECT_EQ(p->moveState, 2);
    EXPECT_EQ(p->opDuration, 500);
    // 240 ms is close to the middle of the 500 ms arc, where the lift is easy to tell from the
    // flat line at y -2.
    Run(240);
    EXPECT_GT(p->currentPos.y, -2.0f) << "the knock-back arc rises";
    Run(380);  // 500 ms and the 100 ms grace
    EXPECT_NEAR(p->currentPos.x, 42, 0.01f);
    EXPECT_NEAR(p->currentPos.y, -2, 0.01f);
    EXPECT_FALSE(players->IsMoving(5)) << "an arc ends at rest";

    // Beaten back 24 px away from the attacker (on its left).
    AddPlayer(6, 2, -2);
    // Player 5 landed at x 42 and the attacker stands at x 2 on the same row, so the push goes
    // straight right: 42 + 24 = 66.
    ASSERT_TRUE(players->BeatPlayerBack(5, 6));
    EXPECT_NEAR(p->targetPos.x, 66, 0.01f);
    EXPECT_NEAR(p->targetPos.y, -2, 0.01f);
    EXPECT_FALSE(players->BeatPlayerBack(99, 6));
}

TEST_F(PlayerOperationTest, StoneTintBlinksAndFadeInTakesHalfASecond) {
    Player* p = AddPlayer(5, 2, -2);
    CompositeSprite* s = p->GetSprite();
    p->SetStone(true, 0xFFA0B0C0u, 1, false, 0);
    EXPECT_EQ(s->GetColorMode(), 3);
    // The top byte of the tint carries the alpha, as the fade below shows, so just the colour
    // bytes are compared.
    EXPECT_EQ(s->GetTint() & 0xFFFFFFu, 0xA0B0C0u);
    p->SetStone(true, 0xFFA0B0C0u, 4, false, 0);
    EXPECT_TRUE(p->stoneOn);
    EXPECT_EQ(s->GetColorMode(), 0) << "style 4 tints nothing";
    p->SetStone(true, 0xFF102030u, 2, true, 0);
    EXPECT_EQ(p->stonePeriod, 1000);
    EXPECT_EQ(s->GetColorMode(), 4);
    // One frame more than the 1000 ms period crosses one switch; the next run crosses the second
    // at 2000 ms.
    Run(1020);
    EXPECT_EQ(s->GetColorMode(), 0) << "blinked off";
    Run(1020);
    EXPECT_EQ(s->GetColorMode(), 4);
    p->SetStone(false, 0, 0, false, 0);
    EXPECT_EQ(s->GetColorMode(), 0);

    p->fadeIn = 1;
    p->fadeStart = Now();
    Run(200);
    EXPECT_EQ(s->GetAlphaMode(), 3);
    // Alpha grows by 0.51 per ms: 102 after 200 ms and the full 255 after 500 ms, when the alpha
    // mode is dropped again.
    EXPECT_NEAR(static_cast<double>(s->GetTint() >> 24), 200 * 0.51, 1.0);
    Run(320);
    EXPECT_EQ(s->GetAlphaMode(), 0);
    EXPECT_FALSE(p->fadeIn);
    p->SetAlpha(100);
    EXPECT_EQ(s->GetAlphaMode(), 3);
    p->SetAlpha(255);
    EXPECT_EQ(s->GetAlphaMode(), 0);
}

TEST_F(PlayerOperationTest, ServerPositionLagsTwoPixelsBehindTheWalk) {
    Player* p = AddPlayer(5, 2, -2);
    p->ExecuteOperation(Walk(2, -2, 42, -2, 0.2f), 0);
    // The position is set by hand while the walk stays active, since its direction decides which
    // way the lag goes. 13 - 2 = 11 still lies in block 2 (8 to 11).
    p->currentPos = Vector3(13, -2, p->currentPos.z);  // walking right, 1 px into block 3
    EXPECT_EQ(p->GetServerPosition(), (BlockPoint{2, 0}));
    // During a catch-up the stored server block is returned as it is, whatever the current
    // position says.
    p->catchingUp = 1;
    p->serverPos[0] = 7;
    p->serverPos[1] = 9;
    EXPECT_EQ(p->GetServerPosition(), (BlockPoint{7, 9}));
}

TEST_F(PlayerOperationTest, QueriesAndHover) {
    Player* p = AddPlayer(5, 2, -2);
    p->tag = {16, 3, 257, 1};
    const PlayerTag* tag = players->GetPlayerTag(5);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->lookKey, 257);
    EXPECT_EQ(players->GetPlayerTag(6), nullptr);
    EXPECT_EQ(players->GetPlayerValue(5, 9), 500);
    EXPECT_EQ(players->GetPlayerValue(5, 11), 800);
    EXPECT_EQ(players->GetPlayerValue(5, 12), 1000);
    // An unknown value number gives -1, while an unknown player gives 0, so callers can tell the
    // two apart.
    EXPECT_EQ(players->GetPlayerValue(5, 20), -1);
    EXPECT_EQ(players->GetPlayerValue(6, 9), 0);
    EXPECT_EQ(players->GetPlayerState(5), 3);
    EXPECT_EQ(players->GetPlayerState(6), 128);

    players->SetHoverPlayer(5, 0);
    EXPECT_EQ(p->GetSprite()->GetColorMode(), 4);
    EXPECT_EQ(p->GetSprite()->GetTint() & 0xFFFFFFu, 0x646400u);
    players->SetHoverPlayer(0, 0);
    EXPECT_EQ(p->GetSprite()->GetColorMode(), 0) << "left without highlight";
    players->SetHoverPlayer(5, 1);
    EXPECT_EQ(p->GetSprite()->GetColorMode(), 0) << "kind 1 names a label that does not exist";
}

TEST_F(PlayerOperationTest, TypesGiveRenderClassesAndVisibilityFlags) {
    struct Case {
        int32_t type, renderClass;
        uint32_t flags;
    };
    // Types do not map by range: 512 and 520 are class 0 but 513 is class 2. One player is retyped
    // throughout, so the exact comparison also shows that the old visibility flag is replaced, not
    // added to.
    const Case cases[] = {{0, 0, 0x10}, {100, 0, 0x10}, {512, 0, 0x10}, {520, 0, 0x10}, {5, 1, 0x20},
                          {101, 1, 0x20}, {107, 1, 0x20}, {4, 2, 0x40}, {513, 2, 0x40}};
    Player* p = AddPlayer(5, 2, -2);
    for (const Case& c : cases) {
        p->SetType(c.type);
        EXPECT_EQ(p->renderClass, c.renderClass) << c.type;
        EXPECT_EQ(p->GetEntity()->GetVisibilityFlags(), c.flags) << c.type;
    }
}

TEST_F(PlayerOperationTest, TheBigPlayerIsRecordedOnceAndScaledByTheWheel) {
    AddPlayer(5, 2, -2);
    AddPlayer(6, 2, -2);
    EXPECT_EQ(players->BeginShowBigPlayer(9, 100, 100, 1.0f), 0) << "no such player";
    EXPECT_EQ(players->BeginShowBigPlayer(5, 100, 100, 1.0f), 0) << "a 2D player has no big view";
    // The result is 0 for a missing player too, so GetBigId is what shows that player 5 was
    // recorded.
    EXPECT_EQ(players->GetBigId(), 5);
    EXPECT_EQ(players->BeginShowBigPlayer(6, 10, 10, 2.0f), 5) << "one at a time";
    players->SetBigPlayerInfo(false, false, 0, 0, 1);
    EXPECT_FLOAT_EQ(players->GetBigScale(), 1.1f);
    // Ten notches down from 1.1 would go below the lower limit, so the scale stops at 0.5.
    for (int i = 0; i < 10; ++i) players->SetBigPlayerInfo(false, false, 0, 0, -1);
    EXPECT_FLOAT_EQ(players->GetBigScale(), 0.5f);
    players->SetBigPlayerInfo(true, true, 100, 100, 0);
    players->SetBigPlayerInfo(true, false, 130, 90, 0);
    EXPECT_EQ(players->GetBigScreenX(), 130);
    EXPECT_EQ(players->GetBigScreenY(), 90);
    players->SetBigPlayerInfo(false, true, 130, 90, 0);
    // 100 pixels sideways turn the view by 1 radian, and a quaternion's y part is the sine of half
    // the angle, sin(0.5) or about 0.479. The sign is left open.
    players->SetBigPlayerInfo(false, false, 230, 90, 0);
    EXPECT_NEAR(std::fabs(players->GetBigOrientation().y), std::sin(0.5f), 1e-4f) << "1 radian about y";
    players->EndShowBigPlayer();
    EXPECT_EQ(players->GetBigId(), 0);
}

}  // namespace
}  // namespace quillon::test
