// Sorting a hand by value, by group size, and by the hand's sort mode.
#include <gtest/gtest.h>

#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/TableRecords.h"
#include "tests/cardgame/rules/CardText.h"

using cardtext::Cards;
using cardtext::Text;

namespace {

// Order 0 sorts downwards and order 1 upwards, by colour as well as by value. Twos rank above aces
// and below both jokers. Text shows no colours, so the two threes are checked separately, at the
// end of the list and then at its start.
TEST(SortByValue, OrdersByValueThenColour) {
    auto cards = Cards("7 x 3 2 3 A X");
    cards[4].Color = 8;  // the two threes: colours 1 and 8
    Mod_GameSDK::SortByValue(cards, 7, 0);
    EXPECT_EQ(Text(cards), "Xx2A733");
    EXPECT_EQ(cards[5].Color, 8);
    EXPECT_EQ(cards[6].Color, 1);
    Mod_GameSDK::SortByValue(cards, 7, 1);
    EXPECT_EQ(Text(cards), "337A2xX");
    EXPECT_EQ(cards[0].Color, 1);
    EXPECT_EQ(cards[1].Color, 8);
}

// The order argument turns round only the values within one group size. The first two cases share
// a hand: 6666, 555 and 44 stay where they are, and only the singles change from Xx73 to 37xX.
TEST(SortByGroup, LaysOutFoursTriplesPairsSingles) {
    struct Case { const char* hand; int order; const char* expected; };
    const Case cases[] = {
        {"3 44 555 6666 7 xX", 0, "666655544Xx73"},
        {"3 44 555 6666 7 xX", 1, "66665554437xX"},
        {"xX", 0, "Xx"},  // jokers are two singles
        {"QQ 33 KKK 999", 0, "KKK999QQ33"},
    };
    for (const Case& c : cases) {
        auto cards = Cards(c.hand);
        Mod_GameSDK::SortByGroup(cards, static_cast<int>(cards.size()), c.order);
        EXPECT_EQ(Text(cards), c.expected) << c.hand << " order " << c.order;
    }
}

// The count decides, not the length of the list: three unsorted cards with a count of 0 or -3 stay
// as they are.
TEST(SortByGroup, NothingHappensForAnEmptyCount) {
    auto cards = Cards("3 5 4");
    Mod_GameSDK::SortByGroup(cards, 0, 0);
    Mod_GameSDK::SortByGroup(cards, -3, 0);
    EXPECT_EQ(Text(cards), "354");
}

// The hand is chosen so that the modes differ: mode 2 puts the pair first, giving 4453, and mode 1
// goes by value, giving 5443. HandSortMode is shared and keeps its last setting after the test, so
// a test that depends on it has to set it first.
TEST(SortCards, FollowsTheHandSortMode) {
    auto cards = Cards("3 44 5");
    TableRecords::HandSortMode = 2;
    Mod_GameSDK::SortCards(cards, 4, 0);
    EXPECT_EQ(Text(cards), "4453");
    TableRecords::HandSortMode = 1;
    Mod_GameSDK::SortCards(cards, 4, 0);
    EXPECT_EQ(Text(cards), "5443");
}

}  // namespace
