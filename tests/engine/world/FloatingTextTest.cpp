// Floating texts on the test clock: the manager's six kinds of motion, life, fade and pulse with
// its limits of 10 added per frame and 29 alive, and the texts that ride on a player's node.
#include <cmath>

#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/TextSprite.h"
#include "engine/world/FlyCharManager.h"
#include "engine/world/Player.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

// Runs floating texts of player 5 on simulated time and checks their position, scale, alpha and
// count. Texts of kinds 0 to 5 added through the player manager land in the FlyCharManager's
// lists, while kind 6 and pushed texts live in the player's own PlayerTexts. A test adds texts,
// lets Run play frames and then reads the entries. Additions made between two frames count as one
// frame, so where the calls to Run stand decides which limits apply.
class FloatingTextTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        flyChars = std::make_unique<FlyCharManager>();
        flyChars->SetClock([] { return static_cast<int32_t>(platform::sys::timeGetTime()); });
        player = AddPlayer(5, 100, -100);
        // A fatal failure here keeps the test body from running, so the tests can use player
        // without checking it for null.
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        flyChars.reset();
        WorldFixture::TearDown();
    }
    // Plays whole frames: time moves first, then both owners of texts update. A span that is no
    // multiple of the step is rounded up, so 50 ms at 20 ms a step would play three frames and 60
    // ms.
    void Run(uint32_t ms, uint32_t step = 20) {
        for (uint32_t t = 0; t < ms; t += step) {
            Advance(step);
            players->Update();
            flyChars->Update();
        }
    }
    // The list must not be empty, so call this only while a text of the kind is alive.
    const FlyCharEntry& Front(int32_t kind) const { return *flyChars->GetList(kind).front(); }

    std::unique_ptr<FlyCharManager> flyChars;
    Player* player = nullptr;
};

TEST_F(FloatingTextTest, KindsMoveAsTheirTableSays) {
    struct Case {
        int32_t kind;
        float dx, dy;  // from the player's point after 1500 ms
    };
    const Case cases[] = {{0, 0, 100}, {1, -112.5f, 112.5f}, {2, 50 + 112.5f, -112.5f}, {3, 0, 112.5f},
                          {4, 0, 50 + 112.5f}, {5, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        players->AddFlyCharacter(5, 0xFFFFFFFF, "song16", "12", c.kind, 0.0f, 0);
        ASSERT_EQ(flyChars->GetCount(c.kind), 1);
        Run(1500);
        EXPECT_NEAR(Front(c.kind).position.x - 100, c.dx, 2.0f);
        // The player stands at y -100, hence the plus: kind 1 should be near (-12.5, 12.5) after
        // 1500 ms.
        EXPECT_NEAR(Front(c.kind).position.y + 100, c.dy, 2.0f);
        Run(1500);  // all gone by the end of the longest life
        EXPECT_EQ(flyChars->GetCount(c.kind), 0);
    }
    EXPECT_EQ(flyChars->GetAliveCount(), 0);
}

TEST_F(FloatingTextTest, TextsFadeInTheirLastSecondAndStopAfterReversing) {
    players->AddFlyCharacter(5, 0, "f", "a", 3, 0.0f, 0);
    Run(980);
    EXPECT_EQ(Front(3).alpha, 255);
    // Six frames at six steps each take off at most 36, so alpha cannot fall below 219.
    Run(120);
    EXPECT_LT(Front(3).alpha, 255);
    EXPECT_GT(Front(3).alpha, 200) << "six steps per frame";
    // Kind 1 stops where its motion reverses.
    players->AddFlyCharacter(5, 0, "f", "b", 1, 0.0f, 0);
    Run(1600);
    const float x = Front(1).position.x;
    Run(200);
    EXPECT_FLOAT_EQ(Front(1).position.x, x);
    EXPECT_EQ(Front(1).velocity[0], 0.0f);
}

TEST_F(FloatingTextTest, PulseGrowsAndShrinksBack) {
    players->AddFlyCharacter(5, 0, "f", "a", 0, 2.0f, 1);
    players->AddFlyCharacter(5, 0, "f", "b", 0, 2.0f, 0);
    players->AddFlyCharacter(5, 0, "f", "c", 0, 1.0f, 1);
    Run(340);
    // Frames of 20 ms do not land exactly on the peak at about 333 ms, so the scale is compared
    // with a tolerance.
    EXPECT_NEAR(flyChars->GetList(0)[0]->scale, 2.0f, 0.05f);
    Run(340);
    EXPECT_NEAR(flyChars->GetList(0)[0]->scale, 1.0f, 0.05f) << "back to 1 after about 667 ms";
    EXPECT_NEAR(flyChars->GetList(0)[1]->scale, 2.0f, 0.001f) << "without shrinking back it stays";
    EXPECT_EQ(flyChars->GetList(0)[2]->scale, 1.0f) << "a maximum of 1 never scales";
}

TEST_F(FloatingTextTest, LimitsPerFrameAndAlive) {
    for (int i = 0; i < 11; ++i) players->AddFlyCharacter(5, 0, "f", "x", 3, 0.0f, 0);
    EXPECT_EQ(flyChars->GetAliveCount(), 10) << "the eleventh in one frame is dropped";
    players->AddFlyCharacter(5, 0, "f", "x", 6, 0.0f, 0);   // kind 6 belongs to the player
    players->AddFlyCharacter(5, 0, "f", "x", -1, 0.0f, 0);
    players->AddFlyCharacter(99, 0, "f", "x", 3, 0.0f, 0);  // no such player
    EXPECT_EQ(flyChars->GetAliveCount(), 10);
    // One frame passes, so the count of additions starts again and ten more are accepted.
    Run(20);
    for (int i = 0; i < 10; ++i) players->AddFlyCharacter(5, 0, "f", "x", 3, 0.0f, 0);
    Run(20);
    for (int i = 0; i < 10; ++i) players->AddFlyCharacter(5, 0, "f", "x", 4, 0.0f, 0);
    // The additions alone do not enforce the limit of 29: 10 + 10 + 10 are alive until the next
    // update removes one.
    EXPECT_EQ(flyChars->GetAliveCount(), 30);
    Run(20);
    EXPECT_EQ(flyChars->GetAliveCount(), 29) << "the oldest of the lowest kind goes";
    EXPECT_EQ(flyChars->GetCount(3), 19);
}

TEST_F(FloatingTextTest, PlayerTextsRiseFadeAndPushedTextsStackInThrees) {
    PlayerTexts& texts = player->Texts();
    for (int i = 0; i < 11; ++i) players->AddFlyCharacter(5, 0, "f", "9", 6, 0.0f, 0);
    EXPECT_EQ(texts.GetFlyAlive(), 10) << "an eleventh within one frame is not shown";
    EXPECT_EQ(texts.FlyTexts().front()->entity->GetVisibilityFlags(), 0x40000u);
    EXPECT_EQ(texts.FlyTexts().front()->entity->GetQueryFlags(), 0u);
    EXPECT_EQ(texts.FlyTexts().front()->entity->GetName(), "FlyChar_5_0");
    // Only the difference counts, whatever height the text starts at: 240 ms at 0.1 px/ms make 24
    // px.
    const float rise0 = texts.FlyTexts().front()->rise;
    Run(240);
    EXPECT_NEAR(texts.FlyTexts().front()->rise - rise0, 24.0f, 0.01f) << "0.1 px/ms";
    // The pulse peaks at 1.5 and comes back to 1 at about 333 ms.
    Run(160);
    EXPECT_NEAR(texts.FlyTexts().front()->scale, 1.0f, 0.1f);
    // Another 4000 ms add 400 px, which alone passes the 350 px limit.
    Run(4000);
    EXPECT_EQ(texts.GetFlyAlive(), 0) << "gone above 350 px";

    for (int i = 0; i < 4; ++i) EXPECT_TRUE(players->AddPushCharacter(5, 0, "f", "p"));
    EXPECT_FALSE(players->AddPushCharacter(6, 0, "f", "p"));
    ASSERT_EQ(texts.PushTexts().size(), 4u);
    EXPECT_EQ(texts.PushTexts()[3]->alpha, 0) << "a fourth is hidden";
    EXPECT_EQ(texts.PushTexts()[0]->entity->GetVisibilityFlags(), 0x80u);
    Run(1900);
    EXPECT_EQ(texts.PushTexts()[0]->alpha, 255);
    Run(2000);
    EXPECT_TRUE(texts.PushTexts().empty()) << "faded after two seconds, the hidden one with them";

    // Leaving the scene takes every text.
    players->AddFlyCharacter(5, 0, "f", "9", 6, 0.0f, 0);
    players->DeletePlayer(5, 0);
    EXPECT_TRUE(texts.FlyTexts().empty());
}

}  // namespace
}  // namespace quillon::test
