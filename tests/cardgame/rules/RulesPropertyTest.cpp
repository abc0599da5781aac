// Properties of the rules over many random hands from a shuffled deck (fixed seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "tests/cardgame/rules/CardText.h"

namespace {

// Builds 13 values times four colours plus two jokers, 54 cards, no two alike in both colour and
// value. The colours are single bits, the jokers share colour 16 and differ by value, and no card
// has value 16.
std::vector<CardInfo> Deck() {
    std::vector<CardInfo> deck;
    for (int v = 3; v <= 15; ++v)
        for (int color : {1, 2, 4, 8}) deck.push_back(CardInfo{color, static_cast<uint8_t>(v)});
    deck.push_back(CardInfo{16, 17});
    deck.push_back(CardInfo{16, 18});
    return deck;
}

// The test framework makes a new fixture for each test, so each one starts from the same seed and
// the same unshuffled deck and its hands don't depend on which tests ran before. Within a test,
// any added or removed call that uses rng_ changes all hands drawn after it.
class RulesProperty : public ::testing::Test {
protected:
    // Shuffles the whole deck and copies its first n cards, so a hand never holds the same card
    // twice. n must not exceed 54, or the copied range would run past the deck.
    std::vector<CardInfo> Draw(int n) {
        std::shuffle(deck_.begin(), deck_.end(), rng_);
        return std::vector<CardInfo>(deck_.begin(), deck_.begin() + n);
    }
    // Both ends are included: for Between(1, 20) the remainder is 0 to 19 and the result 1 to 20.
    // hi must not be below lo.
    int Between(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<unsigned>(hi - lo + 1)); }
    // Takes the cards by value, so whatever order the caller's list has is still there after the
    // call.
    CardType Classify(std::vector<CardInfo> cards) {
        return Mod_GameSDK::GetCardType(cards, static_cast<int>(cards.size()));
    }
    void Shuffle(std::vector<CardInfo>& cards) { std::shuffle(cards.begin(), cards.end(), rng_); }

    // Valid plays of every kind: the hints of random hands against a table of low plays.
    std::vector<std::vector<CardInfo>> SampleHints() {
        const char* seeds[] = {"3", "33", "333", "3334", "33344", "34567", "3456789", "334455", "33445566",
                               "333444", "333-444-5-6", "333-444-55-66", "333-444-555-6-7-8", "3333 4 5",
                               "3333 44 55", "33334", "3333"};
        std::vector<std::vector<CardInfo>> hints;
        for (int round = 0; round < 40; ++round) {
            auto hand = Draw(20);
            for (const char* seed : seeds) {
                CardType last = Classify(cardtext::Cards(seed));
                --last.KeyValue;  // one below, so that the seed's own rank is offered too
                // The search leaves its hints in Mod_Prompt's shared list, which the next search
                // replaces. The positions must therefore be turned into cards before the loop goes
                // on to the next seed.
                Mod_Prompt::FindPrompts(last, hand, 20);
                for (int h = 0; h < Mod_Prompt::PromptNum(); ++h) {
                    std::vector<CardInfo> play;
                    for (int p : Mod_Prompt::PromptHintPositions(h)) play.push_back(hand[p]);
                    hints.push_back(play);
                }
            }
        }
        return hints;
    }

    std::vector<CardType> SamplePlays() {
        std::vector<CardType> plays;
        for (const auto& hint : SampleHints()) plays.push_back(Classify(hint));
        // An empty CardType stands for having no play to beat, so the tests that use these samples
        // meet that case too.
        plays.push_back(CardType{});
        return plays;
    }

    std::mt19937 rng_{20260613};
    std::vector<CardInfo> deck_ = Deck();
};

TEST_F(RulesProperty, ValidSetsClassifyTheSameInAnyOrder) {
    // Random sets (mostly small ones are valid) and hints (valid plays of every kind).
    std::vector<std::vector<CardInfo>> sets = SampleHints();
    for (int i = 0; i < 20000; ++i) sets.push_back(Draw(Between(1, 20)));
    int valid = 0;
    // Taken by reference because the shuffles below work on the set itself; each round starts from
    // the order the last one left.
    for (auto& cards : sets) {
        CardType t = Classify(cards);
        if (t.TypeCode == TypeInvalid) continue;
        ++valid;
        for (int k = 0; k < 3; ++k) {
            Shuffle(cards);
            EXPECT_EQ(Classify(cards), t) << cardtext::Text(cards);
        }
    }
    // Guards against an empty pass: if nearly all sets were classed as invalid, the loop would
    // skip them and check nothing.
    EXPECT_GT(valid, 2000);
}

TEST_F(RulesProperty, EveryHintIsAValidPlayThatBeatsTheLastOne) {
    const std::vector<CardType> plays = SamplePlays();
    // Every kind of play is among the samples.
    for (int16_t code : {17, 34, 67, 49, 98, 131, 116, 212, 224}) {
        // Without this check a kind that the sampling stopped producing would drop out of the test
        // unnoticed.
        EXPECT_TRUE(std::any_of(plays.begin(), plays.end(), [&](const CardType& t) { return t.TypeCode == code; }))
            << code;
    }
    int hints = 0;
    for (int i = 0; i < 300; ++i) {
        auto hand = Draw(17);
        // Each hand meets every seventh play, starting one further on than the hand before: hand 0
        // takes plays 0, 7, 14, hand 1 takes 1, 8, 15. Seven hands cover the whole list, so over
        // 300 hands each play is tried 42 or 43 times at a seventh of the cost.
        for (std::size_t j = i % 7; j < plays.size(); j += 7) {
            const CardType& last = plays[j];
            Mod_Prompt::FindPrompts(last, hand, 17);
            if (last.TypeCode == TypeRocket) {
                EXPECT_EQ(Mod_Prompt::PromptNum(), 0);
            }
            for (int h = 0; h < Mod_Prompt::PromptNum(); ++h) {
                auto positions = Mod_Prompt::PromptHintPositions(h);
                std::vector<CardInfo> play;
                for (int p : positions) {
                    // These two bounds stop the test at once, because the position is used as an
                    // index into the hand right after them.
                    ASSERT_GE(p, 0);
                    ASSERT_LT(p, 17);
                    play.push_back(hand[p]);
                }
                // Sorting puts equal positions side by side, which adjacent_find needs: 4 1 4
                // becomes 1 4 4. The cards of the play were already collected, so the hint's own
                // order is no longer needed.
                std::sort(positions.begin(), positions.end());
                EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end())
                    << "a card is used twice";
                CardType t = Classify(play);
                EXPECT_NE(t.TypeCode, TypeInvalid) << cardtext::Text(play);
                // With no last play there is nothing to compare with, so such a hint only has to
                // be a valid play.
                if (last.TypeCode != 0) {
                    EXPECT_TRUE(Mod_GameSDK::CanBeat(last, t)) << cardtext::Text(play);
                }
                ++hints;
            }
        }
    }
    EXPECT_GT(hints, 10000);
}

TEST_F(RulesProperty, CanBeatIsIrreflexiveAndNothingBeatsTheRocket) {
    const std::vector<CardType> plays = SamplePlays();
    const CardType rocket{2, 1, TypeRocket, 0, 17};
    for (const CardType& a : plays) {
        EXPECT_FALSE(Mod_GameSDK::CanBeat(a, a));
        EXPECT_FALSE(Mod_GameSDK::CanBeat(rocket, a));
    }
    // Of two plays at most one may beat the other. Random pairs stand in for the full square of
    // the sample list, which would be far larger.
    for (int i = 0; i < 3000; ++i) {
        const CardType& a = plays[rng_() % plays.size()];
        const CardType& b = plays[rng_() % plays.size()];
        EXPECT_FALSE(Mod_GameSDK::CanBeat(a, b) && Mod_GameSDK::CanBeat(b, a));
    }
}

TEST_F(RulesProperty, SortByGroupKeepsFoursTriplesPairsSinglesInOrder) {
    for (int i = 0; i < 3000; ++i) {
        int n = Between(1, 20);
        auto cards = Draw(n);
        auto before = cards;
        int order = static_cast<int>(rng_() % 2);
        Mod_GameSDK::SortByGroup(cards, n, order);

        // Colours go up to 16, below the factor 32, so each card gets its own number: value 5 in
        // colour 8 gives 168. Equal sorted lists then mean that no card was lost, doubled or
        // altered in value or colour.
        auto key = [](const CardInfo& c) { return c.Value * 32 + c.Color; };
        auto sortedKeys = [&](std::vector<CardInfo> v) {
            std::vector<int> k;
            for (auto& c : v) k.push_back(key(c));
            std::sort(k.begin(), k.end());
            return k;
        };
        ASSERT_EQ(sortedKeys(cards), sortedKeys(before)) << "the same cards";

        // No group has more than four cards, so a start of 5 makes the first group count as
        // smaller and its value is not compared with the -1.
        int lastSize = 5, lastValue = -1;
        for (int at = 0; at < n;) {
            int end = at;
            while (end < n && cards[end].Value == cards[at].Value) ++end;
            int size = end - at;
            ASSERT_LE(size, lastSize) << "group sizes never grow";
            // Values are ordered only among groups of one size. In 555 K 3 with order 0, the K
            // follows a triple and is not compared with the 5, while the 3 follows another single
            // and must be below 13.
            if (size == lastSize) {
                if (order == 0)
                    EXPECT_LT(cards[at].Value, lastValue);
                else
                    EXPECT_GT(cards[at].Value, lastValue);
            }
            // Inside a group the colours follow the same direction as the values, falling for
            // order 0 and rising otherwise. The comparison is strict because a drawn hand has no
            // two equal cards.
            for (int k = at + 1; k < end; ++k) {
                if (order == 0)
                    EXPECT_GT(cards[k - 1].Color, cards[k].Color);
                else
                    EXPECT_LT(cards[k - 1].Color, cards[k].Color);
            }
            lastSize = size;
            lastValue = cards[at].Value;
            at = end;
        }
    }
}

}  // namespace
