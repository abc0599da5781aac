// The card pile figure's own logic with recording card sprites: the spare pool, the fan, stack and
// receiving layouts, the flight on the injected clock and the composition handed to new cards.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/CardPileFigure.h"
#include "platform/system/Clock.h"

namespace quillon {
namespace {

// Writes down the composition calls it receives, in order, as short strings. The number tells in
// which order the factory made the cards, so a test can follow one card through the spare pool.
struct RecordingCard : PileCardSprite {
    explicit RecordingCard(int n) : number(n) {}
    bool Initialise() override { return true; }
    // to_string turns the byte into an int first, so mode 0 reads "compose 0" and not a raw
    // character.
    void BeginCompose(uint8_t mode) override { calls.push_back("compose " + std::to_string(mode)); }
    void AddPart(int32_t id, int32_t, uint8_t type, uint8_t, int32_t) override {
        calls.push_back("part " + std::to_string(id) + " " + std::to_string(type));
    }
    void SetActionParams(const ActionParams&) override { calls.push_back("params"); }
    void Assemble(int32_t action, int32_t direction) override {
        calls.push_back("assemble " + std::to_string(action) + " " + std::to_string(direction));
    }
    bool EnsureLoaded() override { return true; }
    void Render() override {}
    int number;
    std::vector<std::string> calls;
};

class CardPile : public ::testing::Test {
protected:
    // The pile calls this factory whenever it needs a card and has no spare one, so made_ counts
    // real creations and not cards shown. The lambda keeps this, which holds because the pile is a
    // member of the same fixture.
    CardPile()
        : pile_([this] {
              auto card = std::make_unique<RecordingCard>(++made_);
              return std::unique_ptr<PileCardSprite>(std::move(card));
          }) {}
    // The cast is valid because the factory makes nothing but RecordingCard.
    const RecordingCard& Card(std::size_t i) const { return static_cast<const RecordingCard&>(*pile_.GetCards()[i]); }
    std::vector<float> Turns() const {
        std::vector<float> t;
        for (const auto& c : pile_.GetCards()) t.push_back(c->GetTurnDegrees());
        return t;
    }
    std::vector<float> Tilts() const {
        std::vector<float> t;
        for (const auto& c : pile_.GetCards()) t.push_back(c->GetTiltDegrees());
        return t;
    }

    platform::sys::TestClock clock_{5000};
    // Must stay above pile_: members are initialised in this order, and the factory the pile holds
    // counts with it.
    int made_ = 0;
    CardPileFigure pile_;
};

// Cards leave from the front and come back in the same order. Shrinking 1 2 3 4 5 to two leaves 4
// 5 and puts 1 2 3 in the pool; growing to four gives 4 5 1 2; growing to seven takes 3 and then
// makes 6 and 7.
TEST_F(CardPile, ShrinkingKeepsCardsInTheSparePoolForTheNextGrowth) {
    pile_.SetCardCount(3);
    pile_.SetCardCount(5);
    pile_.SetCardCount(2);
    EXPECT_EQ(made_, 5);
    EXPECT_EQ(pile_.GetCount(), 2u);
    EXPECT_EQ(pile_.GetSpareCount(), 3u);
    EXPECT_EQ(Card(0).number, 4) << "the two last added stay";
    EXPECT_EQ(Card(1).number, 5);
    pile_.SetCardCount(4);
    EXPECT_EQ(made_, 5) << "spare cards come back before new ones are made";
    EXPECT_EQ(Card(2).number, 1);
    EXPECT_EQ(Card(3).number, 2);
    pile_.SetCardCount(7);
    EXPECT_EQ(made_, 7) << "the last spare card, then two new ones";
    pile_.Reset();
    EXPECT_EQ(pile_.GetCount(), 0u);
    EXPECT_EQ(pile_.GetSpareCount(), 0u);
    EXPECT_EQ(pile_.mode, CardPileFigure::FAN);
}

TEST_F(CardPile, LaterCardsGetTheStoredComposition) {
    pile_.SetCardCount(2);
    pile_.BeginCompose(0);
    pile_.AddPart(1, 0, 3, 1, 0);
    pile_.Assemble(3, 1);
    EXPECT_EQ(Card(0).calls, (std::vector<std::string>{"compose 0", "part 1 3", "assemble 3 1"}));
    pile_.SetCardCount(3);
    // A late card gets the stored calls replayed in their order, with the action params last. Card
    // 0 was there before anything was composed, so it shows no "params".
    EXPECT_EQ(Card(2).calls, (std::vector<std::string>{"compose 0", "part 1 3", "assemble 3 1", "params"}));
}

// Turns are spread evenly about 0, eight degrees apart: card i of n gets (i - (n - 1) / 2) * 8, so
// the first of four gets -1.5 * 8 = -12.
TEST_F(CardPile, TheFanTurnsByStepsAndTiltsUpToTwentyDegrees) {
    struct Case {
        uint32_t n;
        std::vector<float> turns;
    } cases[] = {{4, {-12, -4, 4, 12}}, {3, {-8, 0, 8}}, {1, {0}}, {2, {-4, 4}}};
    for (const Case& c : cases) {
        pile_.Reset();
        pile_.SetCardCount(c.n);
        pile_.Layout(c.n, CardPileFigure::kFanStepDegrees);
        std::vector<float> turns = Turns();
        ASSERT_EQ(turns.size(), c.turns.size());
        for (std::size_t i = 0; i < turns.size(); ++i) EXPECT_NEAR(turns[i], c.turns[i], 1e-4) << c.n << " " << i;
        for (const auto& card : pile_.GetCards()) EXPECT_EQ(card->GetParent(), &pile_.GetTransform());
    }
    pile_.Reset();
    pile_.SetCardCount(12);
    pile_.Layout(12, CardPileFigure::kFanStepDegrees);
    // Two degrees a card from the first one on, capped at 20: card 10 reaches the cap and card 11
    // stays there instead of getting 22.
    const std::vector<float> side2{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20};
    EXPECT_EQ(Tilts(), side2);
    pile_.side = 1;
    pile_.Layout(12, CardPileFigure::kFanStepDegrees);
    // Side 1 mirrors this: the last card lies flat and the tilt grows negative towards the first.
    // The closing -0 compares equal to 0.
    const std::vector<float> side1{-20, -20, -18, -16, -14, -12, -10, -8, -6, -4, -2, -0};
    EXPECT_EQ(Tilts(), side1);
    // The turns and the tilt are one orientation: the card's z axis leans by the tilt.
    const Vector3 up = pile_.GetCards()[0]->GetBaseOrientation().ToRotationMatrix() * Vector3::UNIT_Y;
    // Card 0 of 12 turns by (0 - 5.5) * 8 = -44 degrees, and atan2 on the rotated y axis recovers
    // that angle although the card is tilted by -20 as well.
    EXPECT_NEAR(std::atan2(-up.x, up.y) * 180 / 3.14159265f, -44.0f, 0.5f);
}

TEST_F(CardPile, TheStackRisesHalfAPixelACard) {
    pile_.mode = CardPileFigure::STACK;
    pile_.SetCardCount(4);
    // The fan step is passed here too, but in STACK mode it has no effect and the turns stay 0.
    pile_.Layout(4, CardPileFigure::kFanStepDegrees);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pile_.GetCards()[i]->GetPosition().y, 0.5f * static_cast<float>(i));
        EXPECT_EQ(pile_.GetCards()[i]->GetTurnDegrees(), 0.0f);
    }
}

TEST_F(CardPile, ReceivedCardsFlyStraightFromThePilePointInHalfASecond) {
    // Mode, pile point and seat are set before the card is added, because a card added while
    // RECEIVING takes off at once.
    pile_.mode = CardPileFigure::RECEIVING;
    pile_.pilePoint = Vector3(0, 0, 0);
    pile_.SetPosition(Vector3(100, 200, 0));  // the seat, without an owner node
    pile_.SetCardCount(1);
    EXPECT_EQ(pile_.GetFlyingCount(), 1u);
    // Half of the 500 ms flight has passed, so the card is halfway between (0, 0) and (100, 200).
    clock_.Advance(250);
    EXPECT_FALSE(pile_.AdvanceFlight());
    EXPECT_FLOAT_EQ(Card(0).GetPosition().x, 50);
    EXPECT_FLOAT_EQ(Card(0).GetPosition().y, 100);
    EXPECT_EQ(Card(0).GetParent(), nullptr) << "in flight a card is placed in world pixels";
    // This makes 600 ms in all. The card stops at the seat instead of flying past it, and true
    // reports that nothing is in the air any more.
    clock_.Advance(350);
    EXPECT_TRUE(pile_.AdvanceFlight());
    EXPECT_FLOAT_EQ(Card(0).GetPosition().x, 100);
    EXPECT_FLOAT_EQ(Card(0).GetPosition().y, 200);
    EXPECT_EQ(pile_.landed, 1u);
    // Only the new card flies; the landed one stays. Its place is the seat plus half a pixel for
    // the one card below it.
    pile_.SetCardCount(2);
    clock_.Advance(600);
    EXPECT_TRUE(pile_.AdvanceFlight());
    EXPECT_FLOAT_EQ(Card(1).GetPosition().y, 200.5f) << "each landed card half a pixel higher";
    pile_.mode = CardPileFigure::FAN;
    // Outside RECEIVING there is no flight to wait for, so the answer is true at once.
    EXPECT_TRUE(pile_.AdvanceFlight());
}

}  // namespace
}  // namespace quillon
