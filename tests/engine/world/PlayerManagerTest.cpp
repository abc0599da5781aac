// Players made in two phases, pooled and deleted; the camera following a player, a fixed point
// or a scripted path, with shaking; selection; players kept or dropped by map group.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/exports/EngineCore.h"
#include "engine/core/scene/Animation.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/world/Player.h"
#include "engine/world/SelfPlayer.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

// The camera's units per pixel are 1 up to float rounding.
void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what = {}) {
    EXPECT_NEAR(got.x, want.x, 0.05f) << what;
    EXPECT_NEAR(got.y, want.y, 0.05f) << what;
    EXPECT_NEAR(got.z, want.z, 0.05f) << what;
}

class PlayerManagerTest : public WorldFixture {
protected:
    // A failed ASSERT here leaves only this helper. The calling test goes on with whatever map it
    // had before.
    void LoadMap(int16_t w, int16_t h, const std::string& file = "big.map") {
        MapContent s;
        s.width = w;
        s.height = h;
        ASSERT_TRUE(maps->ChangeMap(WriteMap(file, s), 0, 0));
    }
};

TEST_F(PlayerManagerTest, ConstructionState) {
    EXPECT_EQ(players->GetOwnId(), -1);
    EXPECT_EQ(players->GetSelectedId(), -1);
    EXPECT_EQ(players->GetTrackedId(), -1);
    EXPECT_EQ(players->GetCameraMode(), 1);
    EXPECT_EQ(players->GetShakeStrength(), 10);
    ASSERT_NE(players->GetPlayerRoot(), nullptr);
    EXPECT_EQ(players->GetPlayerRoot()->GetParent(), scene->GetRootSceneNode());
    ASSERT_NE(players->GetVirtualObject(), nullptr);
    EXPECT_EQ(players->GetVirtualObject()->GetParent(), players->GetPlayerRoot());
    ASSERT_NE(scene->GetAnimation("Player_virtualobj"), nullptr);
    EXPECT_FLOAT_EQ(scene->GetAnimation("Player_virtualobj")->GetLength(), 1.0f);
    EXPECT_NE(scene->GetAnimationState("Player_virtualobj"), nullptr);
    EXPECT_NE(groups->FindGroup("player"), nullptr);
    // Destroys the manager while the scene lives on, so the checks below can ask the scene whether
    // the nodes and the animation went with it. The players pointer is empty from here to the end
    // of the test.
    players.reset();
    EXPECT_EQ(scene->GetSceneNode("player"), nullptr);
    EXPECT_EQ(scene->GetSceneNode("Player_virtualobj"), nullptr);
    EXPECT_EQ(scene->GetAnimation("Player_virtualobj"), nullptr);
}

// A begin opens one record, the caller fills it through GetRecord, and the end turns it into a
// player and closes it. A second begin is refused while the record is open, and an end without an
// open record fails.
TEST_F(PlayerManagerTest, TwoPhaseCreationIsStrict) {
    EXPECT_FALSE(players->EndAddPlayer()) << "no begin";
    ASSERT_TRUE(players->BeginAddPlayer(5, false));
    players->GetRecord().playerType = 8;
    EXPECT_FALSE(players->BeginAddPlayer(6, false)) << "a begin is open";
    EXPECT_EQ(players->GetRecord().id, 5);
    EXPECT_EQ(players->GetRecord().playerType, 8) << "the open record is untouched";
    players->GetRecord().operation.from = Vector3(40, -60, 0);
    ASSERT_TRUE(players->EndAddPlayer());
    EXPECT_FALSE(players->EndAddPlayer());

    Player* p = players->FindPlayer(5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->playerType, 8);
    EXPECT_EQ(p->liveState, Player::LIVE);
    // HasPlayer answers 0 for an unknown id, 1 for the own avatar and 2 for another player.
    EXPECT_EQ(players->HasPlayer(5), 2);
    EXPECT_EQ(players->HasPlayer(6), 0);
    ASSERT_NE(p->GetNode(), nullptr);
    EXPECT_EQ(p->GetNode()->GetName(), "Player_" + std::to_string(p->serial));
    EXPECT_EQ(p->GetNode()->GetParent(), players->GetPlayerRoot());
    EXPECT_EQ(p->currentPos.x, 40);
    EXPECT_EQ(p->currentPos.y, -60);
    // The record gave z as 0; the player's depth comes from the camera distance instead.
    EXPECT_FLOAT_EQ(p->currentPos.z, -scene->GetCamera()->GetCameraDistance());
    EXPECT_EQ(p->GetNode()->GetPosition(), p->currentPos);

    // A second add of the same id resets the same player: far away it is placed at once, near
    // by it walks there.
    AddPlayer(5, 1080, -20);
    EXPECT_EQ(players->FindPlayer(5), p);
    EXPECT_EQ(p->GetNode()->GetPosition().x, 1080);
    AddPlayer(5, 1120, -20);
    // The jump from x 40 to 1080 was far enough to place the node at once. The next add is only 40
    // away, so the node still stands at 1080 and 1120 is just the walk's target.
    EXPECT_EQ(p->GetNode()->GetPosition().x, 1080);
    EXPECT_EQ(p->moveState, 1);
    EXPECT_EQ(p->targetPos.x, 1120);
    EXPECT_EQ(players->GetPlayerIds().size(), 1u);
}

TEST_F(PlayerManagerTest, DeleteThenAddReusesThePooledPlayer) {
    Player* first = AddPlayer(5);
    ASSERT_NE(first, nullptr);
    AddPlayer(6);
    // A hand card drawn in its hand's row.
    ASSERT_NE(first->GetEntity(), nullptr);
    // Leaves a mark on the entity that outlives the deletion unless it is cleared, since the
    // pooled player is used again with its entity.
    first->GetEntity()->SetRenderRow(-600.0f);
    EXPECT_TRUE(players->DeletePlayer(5, 0));
    EXPECT_FALSE(players->DeletePlayer(5, 0));
    EXPECT_EQ(players->FindPlayer(5), nullptr);
    // The pointer is still good after the delete because the player went to the pool and was not
    // freed.
    const std::string firstName = first->GetNodeName();
    EXPECT_EQ(scene->GetSceneNode(firstName), nullptr);
    EXPECT_EQ(first->liveState, Player::POOLED);
    EXPECT_EQ(players->GetPoolSize(), 1u);

    Player* again = AddPlayer(9, 12, -34);
    // The new id is 9, not 5: reuse does not depend on the old id.
    EXPECT_EQ(again, first);
    EXPECT_EQ(players->GetPoolSize(), 0u);
    EXPECT_EQ(again->id, 9);
    EXPECT_EQ(again->liveState, Player::LIVE);
    ASSERT_NE(again->GetNode(), nullptr);
    EXPECT_EQ(again->GetNode()->GetName(), firstName) << "a pooled player keeps its serial";
    ASSERT_NE(again->GetEntity(), nullptr);
    EXPECT_FALSE(again->GetEntity()->HasRenderRow()) << "drawn in its own row, not the last owner's";
    EXPECT_EQ(scene->GetSceneNode(firstName), again->GetNode());
    EXPECT_EQ((std::vector<int32_t>{6, 9}), players->GetPlayerIds());
}

// The own avatar is stored apart from the other players, so it has its own answers for lookup,
// listing and deletion. Deleting all players clears its id but leaves the object and its node;
// deleting it by id also takes the node away.
TEST_F(PlayerManagerTest, OwnAvatarIdsAndDeletion) {
    Player* self = AddPlayer(7, 300, -200, true);
    ASSERT_NE(self, nullptr);
    EXPECT_NE(dynamic_cast<SelfPlayer*>(self), nullptr);
    EXPECT_EQ(players->GetOwnId(), 7);
    EXPECT_EQ(players->GetTrackedId(), 7);
    EXPECT_EQ(players->GetSelf(), self);
    EXPECT_EQ(players->HasPlayer(7), 1);
    EXPECT_TRUE(players->GetPlayerIds().empty()) << "the own avatar is kept apart";

    // The alias is a second id for the own avatar: a lookup by 70 reaches the same object as one
    // by 7.
    players->SetAliasId(70);
    EXPECT_EQ(players->FindPlayer(70), self);
    EXPECT_EQ(players->HasPlayer(70), 1);

    AddPlayer(8);
    EXPECT_TRUE(players->DeleteAllPlayer());
    EXPECT_EQ(players->GetOwnId(), -1);
    EXPECT_EQ(players->GetTrackedId(), -1);
    EXPECT_EQ(players->GetSelf(), nullptr);
    EXPECT_NE(self->GetNode(), nullptr) << "the own avatar stays in the scene";
    EXPECT_EQ(players->HasPlayer(8), 0);

    // Re-made as own avatar: the same object.
    EXPECT_EQ(AddPlayer(7, 0, 0, true), self);
    EXPECT_TRUE(players->DeletePlayer(7, 0));
    EXPECT_EQ(players->GetOwnId(), -1);
    EXPECT_EQ(self->GetNode(), nullptr);
    // With no own avatar GetOwnId is -1, so deleting -1 must not be taken for deleting the avatar.
    EXPECT_FALSE(players->DeletePlayer(-1, 0));
}

TEST_F(PlayerManagerTest, CameraFollowsTheTrackedPlayerInsideTheMap) {
    LoadMap(1000, 1000);
    AddPlayer(7, 1500.4f, -1200.6f, true);
    players->Update();
    // Both coordinates round up: 1500.4 becomes 1501 and -1200.6 becomes -1200. Rounding to the
    // nearest would give 1500 and -1201.
    ExpectNear(CameraPos(), Vector3(1501, -1200, 0));
    EXPECT_NEAR(players->FindPlayer(7)->GetNode()->GetPosition().x, 1501, 0.05f) << "on whole pixels";

    AddPlayer(7, 20, -30, true);  // near the corner: the map clamps
    players->Update();
    // The centre stops at half of a 1024 by 768 view from the corner; y runs downwards as negative
    // values.
    ExpectNear(CameraPos(), Vector3(512, -384, 0));
    EXPECT_EQ(players->FindPlayer(7)->GetNode()->GetPosition().x, 20) << "a clamped camera leaves the node";
}

TEST_F(PlayerManagerTest, FixedCameraPointNeedsTheMapToHoldIt) {
    struct Case {
        int16_t w, h;
        bool fixed;
    };
    // The sizes sit on the limit: 16 by 11 is enough, while 15 columns or 10 rows are too few
    // however large the other side is.
    const Case cases[] = {{1000, 1000, true}, {16, 11, true}, {15, 100, false}, {100, 10, false}};
    for (const auto& c : cases) {
        LoadMap(c.w, c.h, "m" + std::to_string(c.w) + "_" + std::to_string(c.h) + ".map");
        AddPlayer(7, 2000, -1000, true);
        // Gives the tracking another id first, so the 7 expected after a refusal has to come from
        // the refused call. It also leaves the fixed mode of the case before.
        players->SetCameraTrack(1, 99);
        // The high 16 bits hold x and the low 16 bits y: 127 * 65536 + 84 = 8323156. A unit is 4
        // wide and the camera takes its middle, so x is 127 * 4 + 2 = 510 and y is -(84 * 4 + 2) =
        // -338. The accepted call returns 508, the unit's left edge; a refused one returns the own
        // id. The point lies nearer the corner than a followed camera may go, so the map's clamp
        // does not apply here.
        const int32_t r = players->SetCameraTrack(3, 8323156);  // unit (127, 84)
        if (c.fixed) {
            EXPECT_EQ(r, 508) << c.w << "x" << c.h;
            EXPECT_EQ(players->GetCameraMode(), 3);
            // In place at once, before any frame: cards laid out in the same step read it.
            ExpectNear(CameraPos(), Vector3(510, -338, 0), std::to_string(c.w) + "x" + std::to_string(c.h) + " at once");
            players->Update();
            ExpectNear(CameraPos(), Vector3(510, -338, 0), std::to_string(c.w) + "x" + std::to_string(c.h));
        } else {
            EXPECT_EQ(r, 7) << c.w << "x" << c.h;
            EXPECT_EQ(players->GetCameraMode(), 1);
            EXPECT_EQ(players->GetTrackedId(), 7);
        }
    }
}

TEST_F(PlayerManagerTest, CameraTrackModes) {
    AddPlayer(7, 0, 0, true);
    // No player 12 exists: the tracked id is taken without a lookup.
    EXPECT_EQ(players->SetCameraTrack(2, 12), 2);
    EXPECT_EQ(players->GetTrackedId(), 12);
    EXPECT_EQ(players->SetCameraTrack(1, 0), 1);
    EXPECT_EQ(players->GetTrackedId(), 7) << "0 means the own avatar";
    players->SetCameraTrack(2, 12);
    // An unknown mode ignores the id passed with it and falls back to following the own avatar,
    // whose id it returns. Tracking 12 just before makes that fallback visible.
    EXPECT_EQ(players->SetCameraTrack(9, 12), 7);
    EXPECT_EQ(players->GetTrackedId(), 7);
    EXPECT_EQ(players->GetCameraMode(), 1);
}

TEST_F(PlayerManagerTest, ScriptedPathTimesAndPoints) {
    const QlBlockPoint pts[3] = {{10, 10}, {20, 10}, {20, 30}};
    // Each time is for the leg from its point to the next, so the last point's entry adds nothing:
    // 1000 + 3000 = 4000.
    const int32_t steps[3] = {1000, 3000, 0};
    EXPECT_EQ(players->SetCameraTrackPath(pts, steps, 3, 1), 3);
    EXPECT_EQ(players->GetPathLength(), 4000);
    EXPECT_EQ(players->GetCameraMode(), 4);
    struct Step {
        uint32_t advance;
        Vector3 camera;
        bool running;
    };
    // The advances add up, giving path times 0, 1000, 2500, 3999, 4000 and 9000. At 2500 the
    // second leg is 1500 of 3000 done, so y is halfway from -42 to -122, at -82. The path counts
    // as over at exactly 4000, and the camera then stays on the last point.
    const Step checks[] = {
        {0, {42, -42, 0}, true},     {1000, {82, -42, 0}, true},  {1500, {82, -82, 0}, true},
        {1499, {82, -121.99f, 0}, true}, {1, {82, -122, 0}, false}, {5000, {82, -122, 0}, false},
    };
    for (const auto& s : checks) {
        Advance(s.advance);
        players->Update();
        const Vector3 c = CameraPos();
        EXPECT_NEAR(c.x, s.camera.x, 0.05f) << s.advance;
        EXPECT_NEAR(c.y, s.camera.y, 0.05f) << s.advance;
        EXPECT_EQ(players->IsPathRunning(), s.running) << s.advance;
    }
}

TEST_F(PlayerManagerTest, PathWithoutStepTimesRunsFiveSeconds) {
    const QlBlockPoint pts[2] = {{0, 0}, {100, 0}};
    const int32_t zero[2] = {0, 0};
    // The last argument 0 runs the path without giving it the camera, which is why the test reads
    // the path point and not the camera position.
    EXPECT_EQ(players->SetCameraTrackPath(pts, zero, 2, 0), 2);
    EXPECT_EQ(players->GetPathLength(), 5000);
    EXPECT_EQ(players->GetCameraMode(), 1) << "no follow";
    Advance(2500);
    players->Update();
    // The ends lie at x 2 and 402, so half of the 5000 gives 202.
    EXPECT_NEAR(players->GetPathPoint().x, 202.0f, 0.05f);
    Advance(2499);
    players->Update();
    EXPECT_TRUE(players->IsPathRunning());
    Advance(1);
    players->Update();
    EXPECT_FALSE(players->IsPathRunning());

    // Refused paths change nothing.
    EXPECT_EQ(players->SetCameraTrackPath(pts, zero, 1, 1), 1);
    // The count comes back for refused and accepted paths alike, so only the running state and the
    // camera mode tell them apart.
    EXPECT_EQ(players->SetCameraTrackPath(nullptr, zero, 2, 1), 2);
    EXPECT_EQ(players->SetCameraTrackPath(pts, nullptr, 2, 1), 2);
    EXPECT_FALSE(players->IsPathRunning());
    EXPECT_EQ(players->GetCameraMode(), 1);
}

TEST_F(PlayerManagerTest, ShakeStaysWithinStrengthAndEndsOnTime) {
    struct Case {
        int32_t type, duration, strength, lasts;
    };
    // Type 0 acts like type 1, and a duration of 0 stands for 500.
    const Case cases[] = {{1, 0, 10, 500}, {2, 300, 20, 300}, {3, 1200, 30, 1200}, {0, 0, 10, 500}};
    LoadMap(1000, 1000);
    for (const auto& c : cases) {
        players->SetCameraTrack(3, (100 << 16) | 100);  // (402, -402)
        players->SetScreenShake(true, c.duration, c.type);
        EXPECT_EQ(players->GetShakeStrength(), c.strength);
        float largest = 0;
        // The end is inclusive: the shake still runs when exactly its duration has passed. The
        // last Advance puts the clock 10 beyond that, and the Update after the loop ends the
        // shake.
        for (int32_t t = 0; t <= c.lasts; t += 10) {
            players->Update();
            const Vector3 p = CameraPos();
            largest = std::max({largest, std::fabs(p.x - 402), std::fabs(p.y + 402)});
            // For strength 10 the offset must stay under 9.1, so a jolt of the full 10 would fail.
            EXPECT_LT(std::fabs(p.x - 402), c.strength - 0.9f);
            EXPECT_LT(std::fabs(p.y + 402), c.strength - 0.9f);
            EXPECT_TRUE(players->IsShaking()) << "type " << c.type << " at " << t;
            Advance(10);
        }
        // Without this check a shake that never moved the camera would pass the bounds above.
        EXPECT_GT(largest, 0.0f) << "type " << c.type;
        players->Update();
        EXPECT_FALSE(players->IsShaking()) << "type " << c.type;
        ExpectNear(CameraPos(), Vector3(402, -402, 0), "type " + std::to_string(c.type));
    }
    players->SetScreenShake(true, 1000, 1);
    players->SetScreenShake(false, 1000, 1);
    EXPECT_FALSE(players->IsShaking());
}

// A followed or fixed camera is placed anew each frame, which would wipe out a leftover jolt. With
// nothing followed, the manager has to keep the resting point itself and restore it at the end.
TEST_F(PlayerManagerTest, AShakeWithNothingFollowedReturnsTheCameraWhereItStood) {
    // No own avatar and no fixed point: nothing places the camera each frame.
    scene->GetCamera()->SetPosition(Vector3(300, -200, 0));
    players->SetScreenShake(true, 0, 3);
    for (int32_t t = 0; t <= 500; t += 10) {
        players->Update();
        const Vector3 p = CameraPos();
        // Each jolt is taken from the resting point, never added to the last one.
        EXPECT_LT(std::fabs(p.x - 300), 30.0f) << t;
        EXPECT_LT(std::fabs(p.y + 200), 30.0f) << t;
        Advance(10);
    }
    players->Update();
    EXPECT_FALSE(players->IsShaking());
    ExpectNear(CameraPos(), Vector3(300, -200, 0), "after the shake");

    // Stopped early, it goes back at once.
    players->SetScreenShake(true, 1000, 2);
    // One frame of shaking moves the camera first. No Update follows the stop, so the stopping
    // call itself must put the camera back.
    players->Update();
    players->SetScreenShake(false, 0, 2);
    ExpectNear(CameraPos(), Vector3(300, -200, 0), "stopped");
}

TEST_F(PlayerManagerTest, SelectionNeedsAKnownPlayer) {
    AddPlayer(4);
    EXPECT_FALSE(players->SelectPlayer(99));
    EXPECT_EQ(players->GetSelectedId(), -1);
    EXPECT_TRUE(players->SelectPlayer(4));
    EXPECT_EQ(players->GetSelectedId(), 4);
    EXPECT_FALSE(players->SelectPlayer(98));
    EXPECT_EQ(players->GetSelectedId(), 4) << "a failed select changes nothing";
    // Deleting the selected player also clears the selection, so no id of a missing player stays
    // selected.
    players->DeletePlayer(4, 0);
    EXPECT_EQ(players->GetSelectedId(), -1);
    AddPlayer(5);
    players->SelectPlayer(5);
    players->UnSelect();
    EXPECT_EQ(players->GetSelectedId(), -1);
}

// Adds an engine whose gameStarted decides what a map change does to the other players, and three
// maps of groups 1 to 3. During a game the players of the current and the previous group are kept,
// and only the current group's are shown; outside a game they are dropped.
class MapGroupTest : public PlayerManagerTest {
protected:
    void SetUp() override {
        PlayerManagerTest::SetUp();
        engine = std::make_unique<EngineCore>();
        for (int g = 1; g <= 3; ++g) {
            MapContent s;
            s.group = static_cast<uint16_t>(g);
            paths[g] = WriteMap("g" + std::to_string(g) + ".map", s);
        }
    }
    void TearDown() override {
        engine.reset();
        PlayerManagerTest::TearDown();
    }
    // False for a hidden player and for a missing one alike, so a test that must tell them apart
    // also asks HasPlayer.
    bool Visible(int32_t id) {
        Player* p = players->FindPlayer(id);
        return p && p->visible;
    }
    std::unique_ptr<EngineCore> engine;
    std::string paths[4];
};

TEST_F(MapGroupTest, ComingBackShowsTheFirstMapsPlayers) {
    // Has to be set before the change to the second map, which would otherwise drop players 11 and
    // 12.
    engine->gameStarted = 1;
    ASSERT_TRUE(maps->ChangeMap(paths[1], 1, 1));
    AddPlayer(7, 10, -10, true);
    AddPlayer(11);
    AddPlayer(12);
    EXPECT_EQ(players->FindPlayer(11)->mapGroup, 1);

    ASSERT_TRUE(maps->ChangeMap(paths[2], 1, 1));
    EXPECT_EQ(players->HasPlayer(11), 2) << "kept during a game";
    EXPECT_FALSE(Visible(11));
    EXPECT_FALSE(Visible(12));
    EXPECT_TRUE(Visible(7)) << "the own avatar is not in a group";
    AddPlayer(21);
    EXPECT_EQ(players->FindPlayer(21)->mapGroup, 2);

    // Groups 1 and 2 only swap places as current and previous, so no player is deleted: those of 1
    // show again and 21 is hidden.
    ASSERT_TRUE(maps->ChangeMap(paths[1], 1, 1));
    EXPECT_TRUE(Visible(11));
    EXPECT_TRUE(Visible(12));
    EXPECT_FALSE(Visible(21));
    EXPECT_EQ(players->GetOwnId(), 7);
}

TEST_F(MapGroupTest, AThirdMapDeletesTheFirstMapsPlayers) {
    engine->gameStarted = 1;
    ASSERT_TRUE(maps->ChangeMap(paths[1], 1, 1));
    AddPlayer(11);
    ASSERT_TRUE(maps->ChangeMap(paths[2], 1, 1));
    AddPlayer(21);
    ASSERT_TRUE(maps->ChangeMap(paths[3], 1, 1));
    // After the change from 2 to 3, group 1 is neither current nor previous, so its player goes,
    // while 21 of group 2 is kept but hidden.
    EXPECT_EQ(players->HasPlayer(11), 0);
    EXPECT_EQ(players->HasPlayer(21), 2);
    EXPECT_FALSE(Visible(21));
    EXPECT_EQ(players->GetMapGroup(), 3);
    EXPECT_EQ(players->GetPrevMapGroup(), 2);
}

TEST_F(MapGroupTest, OutsideAGameAMapChangeDropsOtherPlayers) {
    ASSERT_TRUE(maps->ChangeMap(paths[1], 1, 1));
    Player* self = AddPlayer(7, 10, -10, true);
    AddPlayer(11);
    players->SetCameraTrack(3, (2 << 16) | 2);
    ASSERT_TRUE(maps->ChangeMap(paths[2], 1, 1));
    EXPECT_EQ(players->HasPlayer(11), 0);
    // The id stays though the node is gone, unlike after DeletePlayer, which clears both.
    EXPECT_EQ(players->GetOwnId(), 7);
    EXPECT_EQ(self->GetNode(), nullptr) << "the own avatar left the scene";
    EXPECT_EQ(players->GetCameraMode(), 1);

    AddPlayer(12);
    // The change is refused because the map is already loaded, yet the other players are dropped
    // all the same. A false result therefore does not mean that nothing happened.
    EXPECT_FALSE(maps->ChangeMap(paths[2], 3, 3)) << "same map";
    EXPECT_EQ(players->HasPlayer(12), 0);
}

}  // namespace
}  // namespace quillon::test
