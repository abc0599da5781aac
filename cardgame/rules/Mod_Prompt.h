// Play hints for the own seat: the list of plays that beat the last play, raised one after the
// other on the card desk when the player asks for a hint.
//
// The search works on a copy of the hand (PromptCards) in which each card keeps its hand index
// in Index, so that a hint, recorded as positions in that copy, turns back into hand positions.
// Only plays that the client itself would accept are kept: a hint must beat the last play (or
// be a valid play when there is none), so that playing a hint is never refused.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cardgame/rules/CardInfo.h"
#include "cardgame/rules/CardType.h"
#include "cardgame/rules/PlayerInfo.h"

namespace Mod_Prompt {

constexpr int kMaxPrompts = 99;
// One hint row: entry 0 = number of cards, entries 1..20 = 0-based positions in the searched list.
using PromptRow = std::array<int16_t, kMaxHandCards + 1>;

// What showing a hint does on the desk, supplied by the game client.
class PromptDesk {
public:
    virtual ~PromptDesk() = default;
    // Puts every raised own card down.
    virtual void ResetMyCard() = 0;
    // Raises the own cards of a card index list (count byte, then hand indexes) with the given lift flag.
    virtual void PutUpCard(int seat, const std::vector<uint8_t>& cardIndexList, int liftFlag) = 0;
};

// Searches the hints against `last` over the first `count` cards of the list (at most 20).
// Numbers the cards' ListPos 0, 1, 2, ... and resets PromptNum and PromptPos first.
void FindPrompts(const CardType& last, std::span<CardInfo> cards, int count);

// The search proper: key value k, main size c, top value t, attachment size e, attachment
// count f, sequence length g. Hints that do not beat `last` (or, with an all-zero `last`, are
// no valid play) are left out. At most 99 hints; ListPos becomes 1..count.
void SearchPrompts(std::span<CardInfo> cards, int count, int k, int c, int t, int e, int f, int g,
                   const CardType& last);

// Raises the cards of one hint on the desk for `own` (seat 0): start -1 shows the last hint,
// any other start the hint at PromptPos. PromptPos then moves on, cycling through the list.
void ShowNextPrompt(int start, PlayerInfo& own, PromptDesk& desk);

int PromptNum();
int PromptPos();
// Row h of the hint table (0 <= h < PromptNum); an empty row for any other h.
PromptRow PromptHint(int h);
// The hint's positions in the searched list, in hint order.
std::vector<int> PromptHintPositions(int h);

// -1 when the list was last built from a dragged selection.
int16_t PromptFromSelection();
void SetPromptFromSelection(int16_t value);

}  // namespace Mod_Prompt
