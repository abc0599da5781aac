// The hand-type recogniser, the group split and the comparison, on tables of hands.
#include <gtest/gtest.h>

#include "cardgame/rules/Mod_GameSDK.h"
#include "tests/cardgame/rules/CardText.h"

using cardtext::Cards;
using cardtext::Text;
using cardtext::TypeOf;

namespace {

struct TypeCase {
    const char* hand;
    CardType expected;
};

const TypeCase kTypeCases[] = {
    {"", {0, 0, 0, 0, 0}},
    // singles, pairs, triples, the rocket
    {"x", {1, 1, 17, 0, 17}},
    {"22", {2, 1, 34, 0, 15}},
    {"222", {3, 1, 67, 0, 15}},
    {"xX", {2, 1, 224, 0, 17}},
    {"Xx", {2, 1, 224, 0, 17}},
    {"3x", {2, 1, 255, 0, 0}},
    {"34", {2, 1, 255, 0, 0}},
    {"334", {3, 1, 255, 0, 0}},
    // four cards: a bomb, never a triple with one single
    {"3333", {4, 1, 212, 0, 3}},
    {"2222", {4, 1, 212, 0, 15}},
    {"3334", {4, 1, 67, 17, 3}},
    {"4333", {4, 1, 67, 17, 3}},
    {"3344", {4, 1, 255, 0, 0}},
    // five cards
    {"333 44", {5, 1, 67, 34, 3}},
    {"33 444", {5, 1, 67, 34, 4}},
    {"4444 5", {5, 1, 116, 17, 4}},
    {"333 4 5", {5, 1, 255, 0, 0}},
    // six and eight cards: four with attachments
    {"3333 4 5", {6, 1, 116, 19, 3}},
    {"3333 xX", {6, 1, 116, 19, 3}},
    {"4444 55", {6, 1, 116, 34, 4}},
    {"3333 44 55", {8, 1, 116, 36, 3}},
    {"3333 4444", {8, 1, 255, 0, 0}},
    {"3333 444 5", {8, 1, 255, 0, 0}},
    // seven cards are valid only as a straight
    {"3456789", {7, 7, 49, 0, 3}},
    {"3333 456", {7, 1, 255, 0, 0}},
    {"333444 5", {7, 1, 255, 0, 0}},
    // straights
    {"34567", {5, 5, 49, 0, 3}},
    {"TJQKA", {5, 5, 49, 0, 10}},
    {"3456789TJQKA", {12, 12, 49, 0, 3}},
    {"JQKA2", {5, 1, 255, 0, 0}},
    {"3456x", {5, 1, 255, 0, 0}},
    {"34568", {5, 1, 255, 0, 0}},
    // pair straights
    {"33-44-55", {6, 3, 98, 0, 3}},
    {"33-44", {4, 1, 255, 0, 0}},
    {"33445566778899TTJJQQ", {20, 10, 98, 0, 3}},
    {"QQ-KK-AA-22", {8, 1, 255, 0, 0}},
    // planes
    {"333-444", {6, 2, 131, 0, 3}},
    {"333-444-5-5", {8, 2, 131, 17, 3}},
    {"333-444-x-X", {8, 2, 131, 17, 3}},
    {"KKK-AAA-3-4", {8, 2, 131, 17, 13}},
    {"555-666-3-9", {8, 2, 131, 17, 5}},
    {"333-444-5555", {10, 2, 131, 34, 3}},
    {"444-555-2222", {10, 2, 131, 34, 4}},
    {"333-444-555-6-7-8", {12, 3, 131, 17, 3}},
    {"333-444-555-666", {12, 4, 131, 0, 3}},
    {"333-444-555-66-77-88", {15, 3, 131, 34, 3}},
    {"333-444-666-777", {12, 1, 255, 0, 0}},
    {"AAA-222", {6, 1, 255, 0, 0}},
    {"333-555-666-9", {10, 1, 255, 0, 0}},
    {"333-444-5-6-7-8", {10, 1, 255, 0, 0}},
    {"333-444-555-6", {10, 1, 255, 0, 0}},
    // plane with pairs: no value of the set may occur exactly once, the ends included
    {"3-555-666-888", {10, 1, 255, 0, 0}},
    {"555-666-88-99", {10, 2, 131, 34, 5}},
};

TEST(GetCardType, ClassifiesTheTableOfHands) {
    for (const TypeCase& c : kTypeCases) {
        EXPECT_EQ(TypeOf(c.hand), c.expected) << "hand " << c.hand;
    }
}

TEST(GetCardType, SortsTheCallersListAscending) {
    auto cards = Cards("5 3 4 7 6 9");
    Mod_GameSDK::GetCardType(cards, 5);
    EXPECT_EQ(Text(cards), "345679");  // only the counted cards move
    auto four = Cards("3333");
    const int32_t colours[] = {2, 8, 1, 4};
    for (int i = 0; i < 4; ++i) four[i].Color = colours[i];
    Mod_GameSDK::GetCardType(four, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four[i].Color, 1 << i);
}

TEST(GetCardType, CountIsBoundedByTheList) {
    auto cards = Cards("33");
    EXPECT_EQ(Mod_GameSDK::GetCardType(cards, 50), (CardType{2, 1, 34, 0, 3}));
    EXPECT_EQ(Mod_GameSDK::GetCardType(cards, -1), CardType{});
    std::vector<CardInfo> empty(2);  // empty slots are no cards
    EXPECT_EQ(Mod_GameSDK::GetCardType(empty, 2).TypeCode, 255);
}

TEST(IsValidCard, OnlyInvalidSetsAreRefused) {
    struct Case { const char* hand; bool valid; int16_t type; };
    const Case cases[] = {{"", true, 0}, {"34", false, 255}, {"34567", true, 49}, {"xX", true, 224}};
    for (const Case& c : cases) {
        auto cards = Cards(c.hand);
        CardType out{9, 9, 9, 9, 9};
        EXPECT_EQ(Mod_GameSDK::IsValidCard(cards, static_cast<int>(cards.size()), out), c.valid) << c.hand;
        EXPECT_EQ(out.TypeCode, c.type) << c.hand;
    }
}

TEST(CheckGroupSplit, AcceptsExactlyOneMainGroupAndTheAttachments) {
    struct Case { int16_t type, attach; const char* hand; bool ok; int16_t key; };
    const Case cases[] = {
        {212, 0, "3333", true, 3},
        {212, 0, "5 3333", true, 3},        // any set with exactly one four
        {212, 0, "33334444", false, 0},     // two fours
        {67, 17, "3334", true, 3},
        {67, 17, "3344", false, 0},         // two pairs satisfy nothing
        {67, 34, "333 4 5", false, 0},
        {116, 17, "333 4 5", false, 0},
        {116, 19, "3333 4 5", true, 3},
        {116, 19, "3333 4 5 6", false, 0},  // one single too many
        {116, 36, "KK 3333 AA", true, 3},
        {116, 36, "3333 444 5", false, 0},
        {34, 0, "99", true, 9},
        {49, 0, "34567", false, 0},         // no group size for sequences
    };
    for (const Case& c : cases) {
        auto cards = Cards(c.hand);
        CardType request{static_cast<int16_t>(cards.size()), 1, c.type, c.attach, 0};
        EXPECT_EQ(Mod_GameSDK::CheckGroupSplit(request, cards, static_cast<int>(cards.size())), c.ok)
            << c.type << "/" << c.attach << " " << c.hand;
        EXPECT_EQ(request.KeyValue, c.key) << c.hand;
    }
}

TEST(CanBeat, ComparesOnTheTableOfPlays) {
    struct Case { const char* last; const char* play; bool beats; };
    const Case cases[] = {
        {"3334", "4444", true},                  // a bomb beats a triple with a single
        {"33334", "5555", true},                 // a bomb beats four with attachments
        {"55556", "3333", true},
        {"3333", "44445", false},                // four with a single does not beat a bomb
        {"3333 4 5", "4444 5 6", true},
        {"4444 55", "5555 6 7", false},          // different attachments
        {"4444", "5555", true},
        {"5555", "4444", false},
        {"2222", "xX", true},
        {"xX", "2222", false},                   // nothing beats the rocket
        {"xX", "xX", false},
        {"333-444-555-6-7-8", "444-555-7-9", false},  // planes of different lengths
        {"444-555-7-9", "333-444-555-6-7-8", false},
        {"333-444-5-6", "444-555-7-8", true},
        {"34567", "456789", false},              // straights of different lengths
        {"34567", "45678", true},
        {"33", "44", true},
        {"44", "33", false},
        {"33", "33", false},
        {"3", "44", false},
        {"3334", "44455", false},
        {"", "3", false},                        // with no play to beat only bombs and the rocket
        {"", "3333", true},
        {"", "xX", true},
        {"3", "34", false},                      // an invalid play beats nothing
    };
    for (const Case& c : cases) {
        CardType last = TypeOf(c.last);
        auto cards = Cards(c.play);
        CardType out;
        EXPECT_EQ(Mod_GameSDK::CanBeat(last, cards, static_cast<int>(cards.size()), out), c.beats)
            << c.last << " vs " << c.play;
        EXPECT_EQ(out, TypeOf(c.play)) << c.play;
    }
}

}  // namespace
