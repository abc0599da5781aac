// The card pile as a 3D character over the sample dealer figure pack: real card sprites that
// build a 3D figure from a 3D look and fall back to the flat picture body when the look is no 3D
// figure, and the dealer wait of the card desk on the injected clock (a figure that plays its
// action once, one that cannot be made, a 2D look).
#include <gtest/gtest.h>

#include "engine/core/scene/SimpleSprite.h"
#include "engine/scene3d/CardPileFigure.h"
#include "engine/scene3d/PileCard2D.h"
#include "engine/world/CardDesk.h"
#include "tests/engine/scene3d/FigureFixture.h"

namespace quillon {
namespace {

struct PileCharacter : ::testing::Test {
    test::FigureRig rig;
    CardPileFigure pile;

    void Compose(int32_t look) {
        pile.BeginCompose(0);
        pile.AddPart(look, 0, 3, 1, 0);
        pile.Assemble(3, 1);
    }
    // Frames until every card is loaded (the notifications of one frame are dispatched after it).
    int FramesToLoad(int limit = 6) {
        for (int frame = 1; frame <= limit; ++frame) {
            if (pile.EnsureLoaded()) return frame;
            rig.queue.Dispatch();
        }
        return -1;
    }
};

TEST_F(PileCharacter, ThePileIsACharacterThatForwardsItsCompositionToRealCards) {
    CharSprite3D* asCharacter = &pile;
    EXPECT_EQ(asCharacter->GetGroupName(), "player");
    pile.SetCardCount(3);
    pile.SetActionParams({1, 0, 1.0f, 0});
    Compose(60);
    ASSERT_EQ(pile.GetCards().size(), 3u);
    for (const auto& card : pile.GetCards()) {
        EXPECT_EQ(card->GetGroupName(), "player");
        EXPECT_EQ(card->GetActionParams().mode, 1);
        EXPECT_EQ(card->Pending().bodyId, 60) << "the 3D look is being made";
        EXPECT_EQ(card->GetFlatBody(), nullptr);
    }
    EXPECT_GT(FramesToLoad(), 0);
    for (const auto& card : pile.GetCards()) {
        EXPECT_EQ(card->Current().state, PartSet::BUILT);
        EXPECT_TRUE(card->MainSlot()->active);
    }
    // A later card gets the stored composition and builds the same figure.
    pile.SetCardCount(4);
    EXPECT_EQ(pile.GetCards()[3]->Pending().bodyId, 60);
    EXPECT_EQ(pile.GetCards()[3]->GetActionParams().mode, 1);
    EXPECT_GT(FramesToLoad(), 0);
    // Drawn through the render system, each card's figure stands at its world placement.
    pile.SetPosition(Vector3(100, 50, 0));
    pile.Layout(4, CardPileFigure::kFanStepDegrees);
    rig.clock.Advance(10);
    asCharacter->Render();
    for (const auto& card : pile.GetCards()) {
        const Vector3 at = card->MainSlot()->node.GetPosition();
        EXPECT_FLOAT_EQ(at.x, card->WorldPosition().x);
        EXPECT_FLOAT_EQ(at.y, card->WorldPosition().y);
        EXPECT_EQ(card->GetPosition(), Vector3::ZERO) << "the card keeps its own placement";
    }
}

TEST_F(PileCharacter, ACardWhoseLookIsNoFigureDrawsItsFlatPicture) {
    pile.SetCardCount(2);
    Compose(61);  // no 3D figure of this look: a 2D card picture
    for (const auto& card : pile.GetCards()) {
        EXPECT_EQ(card->Pending().state, PartSet::FAILED);
        ASSERT_NE(card->GetFlatBody(), nullptr);
        EXPECT_EQ(card->GetFlatBody()->GetPictureKey(), ResourceKey::MakeKind16(61, 3, 1, 3));
    }
    // The same cards composed with a 3D look drop the flat body again.
    Compose(60);
    for (const auto& card : pile.GetCards()) EXPECT_EQ(card->GetFlatBody(), nullptr);
    EXPECT_GT(FramesToLoad(), 0);
    pile.Reset();
    EXPECT_EQ(pile.GetCount(), 0u);
}

struct DealerWait : ::testing::Test {
    test::FigureRig rig;
    CharSprite3D figure{"player", nullptr, 0};

    void SetUp() override { ASSERT_TRUE(figure.Initialise()); }
    void Compose(int32_t look, int32_t mode) {
        figure.SetActionParams({mode, 0, 1.0f, 0});
        figure.BeginCompose(0);
        figure.AddPart(look, 0, 3, 1, 0);
        figure.Assemble(9, 1);
    }
};

TEST_F(DealerWait, TheDealWaitsForTheDealersActionToPlayOut) {
    Compose(60, 1);
    EXPECT_FALSE(CardDesk::DealerFigureFinished(&figure)) << "being made";
    int frames = 0;
    while (!(figure.EnsureLoaded() && figure.Pending().state == PartSet::IDLE) && ++frames < 6) rig.queue.Dispatch();
    ASSERT_EQ(figure.Current().state, PartSet::BUILT);
    // Drawn in the millisecond it was built (as the scene's pass does): the clip has not run.
    figure.Render();
    EXPECT_FALSE(figure.IsActionFinished()) << "a once clip at its start has not ended";
    EXPECT_FALSE(CardDesk::DealerFigureFinished(&figure)) << "starting";
    rig.clock.Advance(10);
    figure.Render();
    EXPECT_FALSE(CardDesk::DealerFigureFinished(&figure)) << "playing";
    rig.clock.Advance(rig.files.length + 50);
    figure.Render();
    EXPECT_TRUE(CardDesk::DealerFigureFinished(&figure)) << "played out";
}

TEST_F(DealerWait, ADealerWithoutAFigureThatCanBeMadeDoesNotHoldTheDeal) {
    EXPECT_TRUE(CardDesk::DealerFigureFinished(nullptr)) << "no dealer";
    EXPECT_TRUE(CardDesk::DealerFigureFinished(&figure)) << "nothing composed";
    Compose(61, 1);
    ASSERT_EQ(figure.Pending().state, PartSet::FAILED);
    EXPECT_FALSE(figure.IsActionFinished()) << "the figure alone would hold the deal for ever";
    EXPECT_TRUE(CardDesk::DealerFigureFinished(&figure));
    SimpleSprite flat(ResourceKey::MakeKind16(60, 3, 1, 9), "player", 1, true, nullptr);
    EXPECT_TRUE(CardDesk::DealerFigureFinished(&flat)) << "a 2D look";
}

}  // namespace
}  // namespace quillon
