// The table record of the game client and the shared own-card state, with the two routines
// that work on the records alone: clearing the table and the card face picture ids.
#pragma once

#include <cstdint>

#include "cardgame/rules/TableInfo.h"

namespace TableRecords {

// The one table record of the client; starts all zero.
extern TableInfo MyTableInfo;

// 1 sort the hand by value, 2 by group size.
extern int16_t HandSortMode;
// -1 while at least one own card is raised.
extern int16_t bMyCardUp;
// Hand index of the card that the mouse-over pass lifted slightly; -1 when none.
extern int16_t HoverCardIndex;
// The deal messages of the round so far; the one that makes it 3 starts the deal on the desk.
extern int16_t DealtSeatCount;

// Empties MyTableInfo: every number 0, every string empty, every list erased, all cards empty.
void ClearMyTableInfo();

// Empties a seat's plays of the round: the cards played, the last play and the round prize.
void ClearSeatPlays(PlayerInfo& p);

// Engine picture id (kind 7) of a card face. Colours 1, 2, 4 and 8 have their own ace and two
// pictures; any other value is the value plus the colour's offset. Colour 16 gives 56 for the
// small joker and 2 for the big one. Any other colour, or another value with colour 16, gives -1.
int16_t GetCardPicResid(int32_t color, int16_t value);

}  // namespace TableRecords
