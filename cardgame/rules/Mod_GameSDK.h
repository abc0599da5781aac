// The rules of the three-player landlord game as the client applies them: sorting, the
// hand-type recogniser, validity and comparison, and finding sequences inside a selection.
// Pure routines over a caller's card list; only SortCards reads the shared HandSortMode.
//
// Every routine works on the first `count` cards of the list; a count below 0 counts as 0 and
// a count beyond the list as the whole list. Cards whose value is no card value (3..15, 17, 18)
// make a set invalid and are left out of the searches.
#pragma once

#include <span>
#include <vector>

#include "cardgame/rules/CardInfo.h"
#include "cardgame/rules/CardType.h"

namespace Mod_GameSDK {

// Sorts by HandSortMode: 2 by group size, anything else by value. Callers pass order 0.
void SortCards(std::span<CardInfo> cards, int count, int order);

// Order 0: descending by Value, equal values descending by Color. Any other order: ascending.
void SortByValue(std::span<CardInfo> cards, int count, int order);

// Sorts by value with the given order, then lays the list out as all fours, then all triples,
// all pairs and all singles, each size keeping the sorted order. Jokers are two singles.
void SortByGroup(std::span<CardInfo> cards, int count, int order);

// Classifies the set. Sorts the caller's list ascending by value and colour in place.
// An empty set gives the all-zero CardType.
CardType GetCardType(std::span<CardInfo> cards, int count);

// GetCardType into `out`; false only for an invalid set (an empty set counts as valid).
bool IsValidCard(std::span<CardInfo> cards, int count, CardType& out);

// GetCardType into `out`, then whether that play beats `last`.
bool CanBeat(const CardType& last, std::span<CardInfo> cards, int count, CardType& out);

// The comparison alone: whether the play `now` beats `last`. CardNum is not compared; against
// an all-zero `last` only a bomb or the rocket beats.
bool CanBeat(const CardType& last, const CardType& now);

// Whether the cards split into exactly one main group of the request's TypeCode and the
// attachments its AttachCode asks for. On success writes the main group's value into the
// request's KeyValue.
bool CheckGroupSplit(CardType& request, std::span<const CardInfo> cards, int count);

// Find a straight (5+ values), a pair straight (3+ values) or a plane (2+ triples, with one
// attachment per triple where the set has them) inside a set of cards. `out` is 1-based:
// element 0 is unused and elements 1..n hold 0-based positions in the given list; it is
// cleared to the single unused element when nothing is found.
bool FindStraight(std::span<const CardInfo> cards, int count, std::vector<int>& out);
bool FindPairStraight(std::span<const CardInfo> cards, int count, std::vector<int>& out);
bool FindPlane(std::span<const CardInfo> cards, int count, std::vector<int>& out);

}  // namespace Mod_GameSDK
