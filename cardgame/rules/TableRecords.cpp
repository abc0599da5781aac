/*
 * Keeps the client's one table record and shared hand state, and turns a card's colour and value
 * into its face picture.
 */
#include "cardgame/rules/TableRecords.h"

namespace TableRecords {

TableInfo MyTableInfo{};
int16_t HandSortMode = 1;
int16_t bMyCardUp = 0;
int16_t HoverCardIndex = -1;
int16_t DealtSeatCount = 0;

void ClearMyTableInfo() { MyTableInfo = TableInfo{}; }

int16_t GetCardPicResid(int32_t color, int16_t value) {
    // Per colour: picture of the ace, of the two, and the offset added to 3..13.
    struct Face { int32_t color; int16_t ace, two, offset; };
    static constexpr Face kFaces[] = {
        {1, 3, 4, 2},
        {2, 16, 17, 15},
        {8, 29, 30, 28},
        {4, 42, 43, 41},
    };
    if (color == ColorJoker) {
        if (value == ValueSmallJoker) return 56;
        if (value == ValueBigJoker) return 2;
        return -1;
    }
    for (const Face& f : kFaces) {
        if (f.color != color) continue;
        if (value == ValueAce) return f.ace;
        if (value == ValueTwo) return f.two;
        // Colour 8 with value 10 gives 10 + 28 = 38.
        return static_cast<int16_t>(value + f.offset);
    }
    return -1;
}

// Both counts become -1, not the 0 a fresh PlayerInfo holds, so a cleared seat can be told from
// one whose count is 0.
void ClearSeatPlays(PlayerInfo& p) {
    p.OutCards = {};
    p.OutCount = -1;
    p.LastOutCards = {};
    p.LastOutCount = -1;
    p.PrizeKind = -1;
    p.PrizeValue = 0;
    p.GotPrize = 0;
}

}  // namespace TableRecords
