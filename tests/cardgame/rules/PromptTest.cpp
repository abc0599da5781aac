// Play hints: the search against each kind of last play, and showing hints on the desk.
#include <gtest/gtest.h>

#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "tests/cardgame/rules/CardText.h"

using cardtext::Cards;
using cardtext::Text;
using cardtext::TypeOf;

namespace {

std::vector<std::string> Hints(const CardType& last, const char* hand) {
    auto cards = Cards(hand);
    Mod_Prompt::FindPrompts(last, cards, static_cast<int>(cards.size()));
    std::vector<std::string> hints;
    for (int h = 0; h < Mod_Prompt::PromptNum(); ++h) hints.push_back(Text(cards, Mod_Prompt::PromptHintPositions(h)));
    return hints;
}

using List = std::vector<std::string>;

struct HintCase {
    const char* last;
    CardType lastType;  // used when `last` is nullptr
    const char* hand;
    List hints;
};

const HintCase kHintCases[] = {
    // singles from lone cards first, then split pairs, triples and fours; the jokers; the rocket
    {"4", {}, "3 4 55 6", {"6", "5"}},
    {"3", {}, "4 55 666 7777 xX", {"4", "x", "X", "5", "6", "7", "7777", "xX"}},
    {"33", {}, "33 444 55", {"55", "44"}},
    {"333", {}, "444 5555", {"444", "555", "5555"}},
    {"3334", {}, "444 6 77", {"4446"}},
    {"33344", {}, "555 66 7", {"55566"}},
    {"34567", {}, "456789", {"45678", "56789"}},
    {"TJQKA", {}, "9TJQKA 3", {}},                             // no straight above ten to ace
    {"334455", {}, "44 55 66 77", {"445566", "556677"}},
    {"333-444-5-6", {}, "66 777 888 999", {"77788866", "88899966"}},
    {"333-444-55-66", {}, "777 888 99 TT", {"77788899TT"}},
    // four with attachments: the higher fours with attachments, then every bomb, then the rocket
    {"3333 4 5", {}, "5555 6666 7 8 xX", {"555578", "666678", "5555", "6666", "xX"}},
    // against a bomb of 5s only the higher bombs and the rocket, with no second list of bombs
    {"5555", {}, "4444 6666 7777 xX", {"6666", "7777", "xX"}},
    // with no play to beat, only bombs and the rocket
    {nullptr, {}, "3333 9", {"3333"}},
    {nullptr, {}, "4 3333 xX", {"3333", "xX"}},
    // against the rocket, nothing
    {"xX", {}, "2222 3333 4", {}},
    // candidates the client would refuse are left out
    {"3333 44 55", {}, "4444 666 777", {"4444"}},             // 4444+6667 is no four with two pairs
    {"3333 4 5", {}, "4444 55", {"4444"}},                   // 4444+55 is a four with one pair
    {"333-444-555-6-7-8", {}, "555 666 777 888 9", {"555666777889", "666777888559"}},
    {"333-444-555-6-7-8", {}, "555 666 777 888", {}},           // every candidate is a longer plane
};

TEST(FindPrompts, OffersTheHintsOfTheTableInOrder) {
    for (const HintCase& c : kHintCases) {
        CardType last = c.last ? TypeOf(c.last) : c.lastType;
        EXPECT_EQ(Hints(last, c.hand), c.hints) << "last " << (c.last ? c.last : "none") << " hand " << c.hand;
    }
}

TEST(FindPrompts, NumbersTheListAndResetsThePosition) {
    auto cards = Cards("5 6 7");
    Mod_Prompt::FindPrompts(TypeOf("3"), cards, 3);
    EXPECT_EQ(Mod_Prompt::PromptNum(), 3);
    EXPECT_EQ(cards[0].ListPos, 1);
    EXPECT_EQ(cards[2].ListPos, 3);
    Mod_Prompt::PromptRow row = Mod_Prompt::PromptHint(2);
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[1], 2);
    EXPECT_EQ(Mod_Prompt::PromptHint(3)[0], 0);   // beyond the list: an empty row
    EXPECT_EQ(Mod_Prompt::PromptHint(-1)[0], 0);
}

TEST(FindPrompts, CountIsBoundedByTheListAndTwentyCards) {
    auto cards = Cards("5 6");
    Mod_Prompt::FindPrompts(TypeOf("3"), cards, 40);
    EXPECT_EQ(Mod_Prompt::PromptNum(), 2);
    std::vector<CardInfo> many(30);
    for (int i = 0; i < 30; ++i) {
        many[i].Value = static_cast<uint8_t>(3 + i % 13);
        many[i].Color = 1;
    }
    Mod_Prompt::FindPrompts(TypeOf("3"), many, 30);
    for (int h = 0; h < Mod_Prompt::PromptNum(); ++h)
        for (int p : Mod_Prompt::PromptHintPositions(h)) EXPECT_LT(p, 20);
}

class RecordingDesk : public Mod_Prompt::PromptDesk {
public:
    void ResetMyCard() override { calls.push_back("reset"); }
    void PutUpCard(int seat, const std::vector<uint8_t>& list, int lift) override {
        std::string s = "up " + std::to_string(seat) + " " + std::to_string(lift) + ":";
        for (uint8_t b : list) s += " " + std::to_string(b);
        calls.push_back(s);
    }
    std::vector<std::string> calls;
};

// The own seat with a hand and, as the hint work list, the hand in reverse order.
PlayerInfo SeatWith(const char* hand) {
    PlayerInfo own;
    auto cards = Cards(hand);
    own.CardCount = static_cast<int16_t>(cards.size());
    for (int i = 0; i < own.CardCount; ++i) own.Cards[i] = cards[i];
    own.PromptCount = own.CardCount;
    for (int i = 0; i < own.CardCount; ++i) {
        own.PromptCards[i] = cards[own.CardCount - 1 - i];
        own.PromptCards[i].Index = static_cast<int16_t>(own.CardCount - 1 - i);
    }
    return own;
}

TEST(ShowNextPrompt, RaisesEachHintInTurnAndStartsOver) {
    PlayerInfo own = SeatWith("5 6 7 7");  // hand indexes: 5->0, 6->1, 7->2 and 3
    Mod_Prompt::FindPrompts(TypeOf("4"), own.PromptCards, own.PromptCount);
    ASSERT_EQ(Mod_Prompt::PromptNum(), 3);  // 5, 6, then a 7 from the pair
    RecordingDesk desk;
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    EXPECT_EQ(desk.calls, (List{"reset", "up 0 0: 1 0", "reset", "up 0 0: 1 1", "reset", "up 0 0: 1 3", "reset",
                                "up 0 0: 1 0"}));
    EXPECT_EQ(own.Cards[0].IsUp, -1);
    EXPECT_EQ(own.Cards[3].IsUp, -1);
    EXPECT_EQ(own.Cards[2].IsUp, 0);
    EXPECT_EQ(Mod_Prompt::PromptPos(), 1);
}

TEST(ShowNextPrompt, StartMinusOneShowsTheLastHint) {
    PlayerInfo own = SeatWith("6 3333 xX");
    Mod_Prompt::FindPrompts(TypeOf("5"), own.PromptCards, own.PromptCount);
    RecordingDesk desk;
    Mod_Prompt::ShowNextPrompt(-1, own, desk);
    ASSERT_EQ(desk.calls.size(), 2u);
    EXPECT_EQ(desk.calls[1], "up 0 0: 2 5 6");  // the rocket, small joker first
    EXPECT_EQ(Mod_Prompt::PromptPos(), 0);
}

TEST(ShowNextPrompt, DoesNothingWithoutHints) {
    PlayerInfo own = SeatWith("3 4");
    Mod_Prompt::FindPrompts(TypeOf("xX"), own.PromptCards, own.PromptCount);
    RecordingDesk desk;
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    EXPECT_TRUE(desk.calls.empty());
}

TEST(ShowNextPrompt, SkipsPositionsOutsideTheWorkList) {
    PlayerInfo own = SeatWith("5 6");
    Mod_Prompt::FindPrompts(TypeOf("4"), own.PromptCards, own.PromptCount);
    own.PromptCount = 1;                // the list shrank after the search
    own.PromptCards[0].Index = 77;      // and holds a broken hand index
    RecordingDesk desk;
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    Mod_Prompt::ShowNextPrompt(0, own, desk);
    EXPECT_EQ(desk.calls, (List{"reset", "up 0 0: 0", "reset", "up 0 0: 0"}));
}

}  // namespace
