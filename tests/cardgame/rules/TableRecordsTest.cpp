// The table record, its reset, the phase mapping and the card face pictures.
#include <gtest/gtest.h>

#include <set>

#include "cardgame/rules/TableRecords.h"

namespace {

// Each colour has a block of 13 ids, with the ace and two ahead of 3 to king. The blocks start at
// 3, 16, 29 and 42 for colours 1, 2, 8 and 4, so colour 8 comes before 4. In the first block value
// 3 gives 5 and value 13 gives 15. The last row holds pairs that are no card, such as a plain
// value in the jokers' colour, and these give -1.
TEST(GetCardPicResid, FollowsTheFaceTable) {
    struct Case { int32_t color; int16_t value; int16_t id; };
    const Case cases[] = {
        {1, 14, 3},  {1, 15, 4},  {1, 3, 5},   {1, 13, 15},
        {2, 14, 16}, {2, 15, 17}, {2, 3, 18},  {2, 13, 28},
        {8, 14, 29}, {8, 15, 30}, {8, 3, 31},  {8, 13, 41},
        {4, 14, 42}, {4, 15, 43}, {4, 3, 44},  {4, 13, 54},
        {16, 17, 56}, {16, 18, 2},
        {16, 14, -1}, {16, 3, -1}, {0, 0, -1}, {0, 5, -1}, {3, 5, -1}, {32, 5, -1}, {-1, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableRecords::GetCardPicResid(c.color, c.value), c.id) << c.color << "/" << int(c.value);
}

TEST(GetCardPicResid, EveryCardOfTheDeckHasItsOwnPicture) {
    std::set<int> ids;
    for (int color : {1, 2, 4, 8})
        for (int v = 3; v <= 15; ++v) ids.insert(TableRecords::GetCardPicResid(color, static_cast<int16_t>(v)));
    ids.insert(TableRecords::GetCardPicResid(16, 17));
    ids.insert(TableRecords::GetCardPicResid(16, 18));
    // The set drops repeats, so 54 entries mean that no two cards share a picture. The smallest id
    // being 2 also rules out a -1 for any card of the deck.
    EXPECT_EQ(ids.size(), 54u);
    EXPECT_EQ(*ids.begin(), 2);
    EXPECT_EQ(*ids.rbegin(), 56);
}

// Fills plain fields, strings, lists and nested seat data with values that differ from the
// expected ones, so a field the reset passed over would show. The reference t is taken before the
// reset and read after it.
TEST(ClearMyTableInfo, EmptiesTheWholeRecord) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.Gold = 1500;
    t.TurnSeat = -1;
    t.LeadSeat = 2;
    t.TableState = TableStateLandlordKnown;
    t.Token = u"abc";
    t.LastCardType = CardType{2, 1, TypePair, 0, 5};
    t.History.resize(3);
    t.HistoryCount = 3;
    t.Players[2].NickName = u"玩家";
    t.Players[2].CardCount = 17;
    t.Players[2].Cards[16] = CardInfo{8, 14, 1234, 1, 2, 3, -1};
    t.Players[1].SortPrizeItems.push_back({5, 6});
    t.DoubleCount = 2;

    TableRecords::ClearMyTableInfo();

    EXPECT_EQ(t.Gold, 0);
    // The turn seat goes back to 0, not to the -1 set above.
    EXPECT_EQ(t.TurnSeat, 0);
    EXPECT_EQ(t.LeadSeat, 0);
    EXPECT_EQ(t.TableState, TableStateIdle);
    EXPECT_TRUE(t.Token.empty());
    EXPECT_EQ(t.LastCardType, CardType{});
    EXPECT_TRUE(t.History.empty());
    EXPECT_EQ(t.HistoryCount, 0);
    EXPECT_TRUE(t.Players[2].NickName.empty());
    EXPECT_EQ(t.Players[2].CardCount, 0);
    // The seat's count is 0 by now, but the card slots behind it must be emptied as well; index 16
    // is the last of the 17 cards.
    EXPECT_EQ(t.Players[2].Cards[16].Value, 0);
    EXPECT_EQ(t.Players[2].Cards[16].Color, 0);
    EXPECT_EQ(t.Players[2].Cards[16].IsUp, 0);
    EXPECT_TRUE(t.Players[1].SortPrizeItems.empty());
    EXPECT_EQ(t.DoubleCount, 0);
}

// States 3 and 4 share one table state, as do 5 and 6. Numbers on either side of the range 2 to 6
// give -1.
TEST(TableStateFromGameState, MapsTheRestorePhases) {
    const std::pair<int, int32_t> cases[] = {{2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}, {0, -1}, {1, -1}, {7, -1}, {9, -1}};
    for (auto [game, table] : cases) EXPECT_EQ(TableStateFromGameState(game), table) << game;
}

}  // namespace
