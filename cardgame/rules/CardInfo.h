// One card, as the game client keeps it in hands, plays and hint lists.
#pragma once

#include <array>
#include <cstdint>

// Suits are bit values; both jokers share colour 16. An empty slot is colour 0, value 0.
enum CardColor : int32_t {
    ColorNone = 0,
    Color1 = 1,
    Color2 = 2,
    Color4 = 4,
    Color8 = 8,
    ColorJoker = 16,
};

// Values: 3..13 three to king, 14 ace, 15 two, 17 small joker, 18 big joker.
enum CardValue : uint8_t {
    ValueNone = 0,
    ValueAce = 14,
    ValueTwo = 15,
    ValueSmallJoker = 17,
    ValueBigJoker = 18,
};

struct CardInfo {
    int32_t Color = 0;     // 1, 2, 4, 8; 16 for both jokers; 0 = empty slot
    uint8_t Value = 0;     // 3..15, 17, 18; 0 = empty slot
    int32_t CardId = 0;    // the card desk's object id of the card
    int16_t ListPos = 0;   // 1-based position in the list being searched for hints
    int16_t Index = 0;     // hand index, kept in the hint work copies of the hand
    int32_t DealMark = 0;  // 3 for every own card once dealt or restored
    int16_t IsUp = 0;      // -1 while raised on the desk, 0 when down
};

// A hand, a play or a hint work list: at most 20 cards, compact from slot 0.
constexpr int kMaxHandCards = 20;
using CardList = std::array<CardInfo, kMaxHandCards>;
