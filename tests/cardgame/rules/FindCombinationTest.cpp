// Finding straights, pair straights and planes inside a selection, and the drag choice.
#include <gtest/gtest.h>

#include "cardgame/rules/CardPicking.h"
#include "cardgame/rules/Mod_GameSDK.h"
#include "tests/cardgame/rules/CardText.h"

using cardtext::Cards;
using cardtext::Text;

namespace {

using Finder = bool (*)(std::span<const CardInfo>, int, std::vector<int>&);

struct FindCase {
    const char* name;
    Finder find;
    const char* selection;
    const char* found;  // nullptr: nothing found
};

const FindCase kFindCases[] = {
    {"straight", Mod_GameSDK::FindStraight, "3456 77", "34567"},
    {"straight", Mod_GameSDK::FindStraight, "7 6 5 4 3", "34567"},
    {"straight", Mod_GameSDK::FindStraight, "3456 89TJQ", "89TJQ"},      // a short run before a gap
    {"straight", Mod_GameSDK::FindStraight, "34567 9TJQK", "34567"},     // the first long run ends the walk
    {"straight", Mod_GameSDK::FindStraight, "TJQKA2", "TJQKA"},          // the two is no part of a sequence
    {"straight", Mod_GameSDK::FindStraight, "3456789TJQKA", "3456789TJQKA"},
    {"straight", Mod_GameSDK::FindStraight, "3456 8", nullptr},
    {"straight", Mod_GameSDK::FindStraight, "34 xX2", nullptr},
    {"straight", Mod_GameSDK::FindStraight, "3456", nullptr},            // too few cards
    {"straight", Mod_GameSDK::FindStraight, "", nullptr},
    {"pair straight", Mod_GameSDK::FindPairStraight, "33 44 55 6", "334455"},
    {"pair straight", Mod_GameSDK::FindPairStraight, "33 44 6 77 88 99", "778899"},
    {"pair straight", Mod_GameSDK::FindPairStraight, "3 4 5 3 4 5 6", "334455"},
    {"pair straight", Mod_GameSDK::FindPairStraight, "33 44 55 66", "33445566"},
    {"pair straight", Mod_GameSDK::FindPairStraight, "KK AA 22 QQ", "QQKKAA"},
    {"pair straight", Mod_GameSDK::FindPairStraight, "33 44 66 77", nullptr},
    {"pair straight", Mod_GameSDK::FindPairStraight, "3344 5", nullptr},      // too few cards
    {"plane", Mod_GameSDK::FindPlane, "333 444 5 6", "333444 56"},
    {"plane", Mod_GameSDK::FindPlane, "333 444 55 66", "333444 5566"},
    {"plane", Mod_GameSDK::FindPlane, "333 444 55 6", "333444 65"},            // one pair is too few: singles, lone cards first
    {"plane", Mod_GameSDK::FindPlane, "333 444 555 66 77 88", "333444555 667788"},
    {"plane", Mod_GameSDK::FindPlane, "3333 444 5", "333444 53"},              // the run's fourth card
    {"plane", Mod_GameSDK::FindPlane, "333 444 6666", "333444"},               // one four gives neither two pairs nor two singles
    {"plane", Mod_GameSDK::FindPlane, "QQQ KKK AAA 222", "QQQKKKAAA"},         // no attachments to be had
    {"plane", Mod_GameSDK::FindPlane, "333 555 66", nullptr},
    {"plane", Mod_GameSDK::FindPlane, "333 4", nullptr},
};

TEST(FindCombination, FindsOnTheTableOfSelections) {
    for (const FindCase& c : kFindCases) {
        auto cards = Cards(c.selection);
        std::vector<int> out{7, 7, 7};
        bool found = c.find(cards, static_cast<int>(cards.size()), out);
        ASSERT_FALSE(out.empty()) << c.name << " " << c.selection;
        EXPECT_EQ(out[0], 0) << "element 0 is unused";
        std::vector<int> positions(out.begin() + 1, out.end());
        if (!c.found) {
            EXPECT_FALSE(found) << c.name << " " << c.selection;
            EXPECT_TRUE(positions.empty()) << c.name << " " << c.selection;
            continue;
        }
        EXPECT_TRUE(found) << c.name << " " << c.selection;
        std::string expected;
        for (char ch : std::string(c.found)) if (ch != ' ') expected += ch;
        EXPECT_EQ(Text(cards, positions), expected) << c.name << " " << c.selection;
    }
}

TEST(FindCombination, PositionsAreThoseOfTheFirstCardsOfEachValue) {
    auto cards = Cards("7 3 4 5 6 7 3");
    std::vector<int> out;
    ASSERT_TRUE(Mod_GameSDK::FindStraight(cards, 7, out));
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4, 0}));
}

TEST(ChooseCombination, PrefersByLengthThenPairStraightThenSequence) {
    using C = CardPicking::Combination;
    struct Case { int s, p, l; C expected; };
    const Case cases[] = {
        {5, 0, 0, C::Straight},     {6, 6, 0, C::PairStraight}, {5, 6, 0, C::PairStraight},
        {6, 0, 6, C::Straight},     {6, 4, 8, C::Plane},        {0, 6, 6, C::PairStraight},
        {0, 6, 8, C::Plane},        {0, 0, 6, C::Plane},        {0, 0, 0, C::None},
        {8, 6, 8, C::Straight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardPicking::ChooseCombination(c.s, c.p, c.l), c.expected) << c.s << "," << c.p << "," << c.l;
}

TEST(PickCombination, RaisesTheChosenCombinationOfADrag) {
    using C = CardPicking::Combination;
    struct Case { const char* selection; C pick; const char* raised; };
    const Case cases[] = {
        {"3 4 5 6 7 7", C::Straight, "34567"},
        {"33 44 55 6 7", C::PairStraight, "334455"},        // the pair straight is longer
        {"33 44 55 6 7 8", C::PairStraight, "334455"},      // a tie goes to the pair straight
        {"3 4 5 33 44 55", C::Plane, "333444555"},
        {"333 444 5 6 7", C::Plane, "33344456"},            // the plane is strictly the longest
        {"333 444 5 6 7 8 9", C::Plane, "33344456"},        // a plane of 8 beats a straight of 7
        {"3 4 5 6", C::None, ""},                            // four cards are toggled
        {"3 5 7 9 J", C::None, ""},
    };
    for (const Case& c : cases) {
        auto cards = Cards(c.selection);
        std::vector<int> chosen{99};
        C pick = CardPicking::PickCombination(cards, static_cast<int>(cards.size()), chosen);
        EXPECT_EQ(pick, c.pick) << c.selection;
        EXPECT_EQ(Text(cards, chosen), c.raised) << c.selection;
    }
}

TEST(DragPromptStart, OneFourOfAKindOrBothJokersShowTheLastHint) {
    struct Case { const char* selection; int start; };
    const Case cases[] = {
        {"3333", -1}, {"xX", -1}, {"x X 5", -1}, {"5 6 7", 0}, {"x 5", 0}, {"", 0},
        // a bomb dragged with other cards beside it
        {"5555 3", -1}, {"3333 5", -1}, {"3 4 5555 66", -1}, {"777 5555", -1},
        // two fours of a kind are no one bomb
        {"3333 5555", 0},
    };
    for (const Case& c : cases) {
        auto cards = Cards(c.selection);
        EXPECT_EQ(CardPicking::DragPromptStart(cards, static_cast<int>(cards.size())), c.start) << c.selection;
    }
}

}  // namespace
