/*
 * Turns a dragged selection of own cards into the part worth raising. PickCombination runs the
 * three sequence finders and lets ChooseCombination decide between them by card count, while
 * DragPromptStart only picks the hint to begin with. Nothing is kept between calls, and the
 * caller's cards stay unsorted.
 */
#include "cardgame/rules/CardPicking.h"

#include <algorithm>

#include "cardgame/rules/CardType.h"
#include "cardgame/rules/Mod_GameSDK.h"

namespace CardPicking {

Combination ChooseCombination(int straightLength, int pairStraightLength, int planeLength) {
    if (straightLength > pairStraightLength)
        return planeLength > straightLength ? Combination::Plane : Combination::Straight;
    if (planeLength > pairStraightLength) return Combination::Plane;
    return pairStraightLength > 0 ? Combination::PairStraight : Combination::None;
}

// The finders work on an unsorted copy of the first cards, so their positions hold for the
// caller's selection too. `chosen` stays empty for None.
Combination PickCombination(std::span<const CardInfo> cards, int count, std::vector<int>& chosen) {
    chosen.clear();
    count = std::clamp(count, 0, static_cast<int>(cards.size()));
    if (count <= 4) return Combination::None;
    std::vector<CardInfo> copy(cards.begin(), cards.begin() + count);
    std::vector<int> straight, pairs, plane;
    Mod_GameSDK::FindStraight(copy, count, straight);
    Mod_GameSDK::FindPairStraight(copy, count, pairs);
    Mod_GameSDK::FindPlane(copy, count, plane);
    // Each list keeps its unused element 0.
    auto length = [](const std::vector<int>& l) { return static_cast<int>(l.size()) - 1; };
    // These are card counts, attachments included: 333444567 gives straight 5, pair straight 0 and
    // plane 8 (two singles attached), so the plane wins.
    Combination pick = ChooseCombination(length(straight), length(pairs), length(plane));
    const std::vector<int>* list = pick == Combination::Straight       ? &straight
                                   : pick == Combination::PairStraight ? &pairs
                                   : pick == Combination::Plane        ? &plane
                                                                       : nullptr;
    if (list) chosen.assign(list->begin() + 1, list->end());
    return pick;
}

int DragPromptStart(std::span<const CardInfo> cards, int count) {
    count = std::clamp(count, 0, static_cast<int>(cards.size()));
    CardType bomb{static_cast<int16_t>(count), 4, TypeBomb, AttachNone, 0};
    // The group check passes any selection that holds exactly one four of a kind, whatever else
    // it holds: dragging a bomb with a stray card still starts at the bombs.
    const bool oneBomb = Mod_GameSDK::CheckGroupSplit(bomb, cards, count);
    int jokers = 0;
    // Bit 16 is set in 17 and 18 but in no value from 3 to 15.
    for (int i = 0; i < count; ++i)
        if (cards[i].Value & 16) ++jokers;
    return oneBomb || jokers >= 2 ? -1 : 0;
}

}  // namespace CardPicking
