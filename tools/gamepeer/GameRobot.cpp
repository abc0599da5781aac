/*
 * Answers calls, loots, doubles and plays from the arguments alone and keeps no state between
 * turns. The bidding answers hold one strength score against fixed thresholds. A play leads the
 * lowest value or returns the first hint that beats the last play.
 */
#include "tools/gamepeer/GameRobot.h"

#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"

#include <algorithm>
#include <map>

namespace GameRobot {

int Strength(const std::vector<CardInfo>& hand) {
    std::map<int, int> counts;
    int points = 0;
    for (const auto& c : hand) {
        ++counts[c.Value];
        if (c.Value == ValueTwo) points += 1;
        if (c.Value == ValueSmallJoker) points += 1;
        if (c.Value == ValueBigJoker) points += 2;
    }
    // Bomb points come on top of the card points: four twos give 4 and 2 more, 6 in all.
    for (const auto& [value, n] : counts)
        if (n == 4) points += 2;
    return points;
}

int Call(const std::vector<CardInfo>& hand, int highest) {
    const int s = Strength(hand);
    const int want = s >= 6 ? 3 : s >= 4 ? 2 : s >= 2 ? 1 : 0;
    // Matching the highest call is a pass: a strength of 4 wants 2, which stands over 1 but gives
    // 0 over 2.
    return want > highest ? want : 0;
}

int Loot(const std::vector<CardInfo>& hand) { return Strength(hand) >= 5 ? 1 : 0; }

int Double(const std::vector<CardInfo>& hand) { return Strength(hand) >= 4 ? 1 : 0; }

std::vector<CardInfo> Play(const std::vector<CardInfo>& hand, const CardType& last, bool partnerLast) {
    if (hand.empty()) return {};
    if (last.TypeCode == 0) {
        int low = 99;
        for (const auto& c : hand) low = std::min<int>(low, c.Value);
        std::vector<CardInfo> group;
        for (const auto& c : hand)
            if (c.Value == low) group.push_back(c);
        // Four of the lowest value would lead a bomb, so a single goes instead.
        if (group.size() > 3) group.resize(1);
        return group;
    }
    // Tested after the free lead, where GameTable::Played refuses an empty play.
    if (partnerLast) return {};
    CardList work{};
    const int n = static_cast<int>(std::min<size_t>(hand.size(), kMaxHandCards));
    for (int i = 0; i < n; ++i) {
        work[static_cast<size_t>(i)] = hand[static_cast<size_t>(i)];
        work[static_cast<size_t>(i)].Index = static_cast<int16_t>(i);
    }
    Mod_Prompt::FindPrompts(last, work, n);
    // If no hint passes CanBeat, the empty result is a pass.
    for (int h = 0; h < Mod_Prompt::PromptNum(); ++h) {
        std::vector<CardInfo> play;
        for (int pos : Mod_Prompt::PromptHintPositions(h))
            if (pos >= 0 && pos < n) play.push_back(work[static_cast<size_t>(pos)]);
        CardList check{};
        std::copy(play.begin(), play.end(), check.begin());
        CardType type;
        if (!play.empty() && Mod_GameSDK::CanBeat(last, check, static_cast<int>(play.size()), type)) return play;
    }
    return {};
}

}  // namespace GameRobot
