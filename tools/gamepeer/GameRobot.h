// The choices of a robot seat (and of a seat the server plays for): a call by the strength of
// the hand, a loot or a double when the hand is strong, and a play found by the client's own
// hint search (Mod_Prompt) and checked with CanBeat.
#pragma once

#include "cardgame/rules/CardInfo.h"
#include "cardgame/rules/CardType.h"

#include <vector>

namespace GameRobot {

// Strength points: each two 1, the small joker 1, the big joker 2, each bomb 2.
int Strength(const std::vector<CardInfo>& hand);
// The call: 0 to 3, above `highest` or 0 (a pass).
int Call(const std::vector<CardInfo>& hand, int highest);
// 1 to loot or double, 0 not.
int Loot(const std::vector<CardInfo>& hand);
int Double(const std::vector<CardInfo>& hand);

// The cards to play; empty for a pass. With an all-zero `last` (a free lead) the lowest group
// of equal values goes (a single, a pair or a triple), never a pass. Against a play of the own
// side (`partnerLast`) the robot passes.
std::vector<CardInfo> Play(const std::vector<CardInfo>& hand, const CardType& last, bool partnerLast);

}  // namespace GameRobot
