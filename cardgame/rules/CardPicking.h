// Picking own cards by dragging a rectangle over them: which combination a dragged selection
// raises outside a must-beat turn, and which hint a selection raises inside one.
#pragma once

#include <span>
#include <vector>

#include "cardgame/rules/CardInfo.h"

namespace CardPicking {

enum class Combination { None, Straight, PairStraight, Plane };

// The choice between the longest straight S, pair straight P and plane L found: when S > P,
// the plane when L > S, else the straight; otherwise the plane when L > P, else the pair
// straight when P > 0, else none. Ties favour the pair straight over the straight, and either
// sequence over the plane.
Combination ChooseCombination(int straightLength, int pairStraightLength, int planeLength);

// Runs the three finders over the selection (more than 4 cards; fewer give None) and fills
// `chosen` with the 0-based positions, in the selection, of the chosen combination's cards.
Combination PickCombination(std::span<const CardInfo> cards, int count, std::vector<int>& chosen);

// The hint that a must-beat drag raises first: -1 (the last hint, where the bombs and the rocket
// stand) when the selection holds exactly one four of a kind (other cards beside it or not) or
// both jokers, else 0.
int DragPromptStart(std::span<const CardInfo> cards, int count);

}  // namespace CardPicking
