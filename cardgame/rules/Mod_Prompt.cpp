/*
 * Builds the table of plays that answer the last play and raises them one at a time. FindPrompts
 * derives the search parameters from the last play and hands them to SearchPrompts, which sorts
 * the hand by value, assembles candidates and passes each through HintWriter into the shared
 * table. ShowNextPrompt then walks that table, so it needs the same PromptCards, in the same
 * order, that were searched. A new search overwrites the previous hints.
 */
#include "cardgame/rules/Mod_Prompt.h"

#include <algorithm>
#include <cstdint>

#include "cardgame/rules/Mod_GameSDK.h"

namespace Mod_Prompt {
namespace {

int gPromptNum = 0;
int gPromptPos = 0;
std::array<PromptRow, kMaxPrompts> gPromptTable{};
int16_t gPromptFromSelection = 0;

constexpr int kLowValue = 3;
constexpr int kHighValue = 18;

// The searched cards by value: the positions (1-based ListPos) of each value's cards in list
// order, at most four; `n` is the number kept.
struct ValueTable {
    std::array<std::array<int, 4>, kHighValue + 1> pos{};
    std::array<int, kHighValue + 1> n{};
};

// Reads ListPos, so the cards must already be numbered from 1. Cards past the fourth of a value
// are dropped to stay inside the row.
ValueTable BuildTable(std::span<const CardInfo> cards, int count) {
    ValueTable t;
    for (int i = 0; i < count; ++i) {
        int v = cards[i].Value;
        if (v < kLowValue || v > kHighValue || t.n[v] >= 4) continue;
        t.pos[v][t.n[v]++] = cards[i].ListPos;
    }
    return t;
}

// `top` is the highest value the main part may reach: 14 for sequences, which exclude the two, and
// 18 for singles, which include the jokers. Size 0, for no play or the rocket, turns the search
// for beating groups off.
int MainSize(int typeCode, int& top) {
    switch (typeCode) {
    case TypeSingle: top = 18; return 1;
    case TypePair: top = 15; return 2;
    case TypeStraight: top = 14; return 1;
    case TypeTriple: top = 15; return 3;
    case TypePairStraight: top = 14; return 2;
    case TypeFourWith:
    case TypeBomb: top = 15; return 4;
    case TypePlane: top = 14; return 3;
    default: top = 0; return 0;
    }
}

void AttachShape(int attachCode, int& e, int& f) {
    switch (attachCode) {
    case AttachOneSingle: e = 1; f = 1; break;
    case AttachTwoSingles: e = 1; f = 2; break;
    case AttachOnePair: e = 2; f = 1; break;
    case AttachTwoPairs: e = 2; f = 2; break;
    default: e = 0; f = 0; break;
    }
}

// Collects a candidate hint and keeps it when the client would accept it as a play.
class HintWriter {
public:
    HintWriter(std::span<const CardInfo> cards, int count, const CardType& last)
        : cards_(cards), count_(count), last_(last) {}

    // False once the table is full: the search ends there.
    bool Add(const std::vector<int>& listPositions) {
        if (gPromptNum >= kMaxPrompts) return false;
        if (listPositions.empty() || static_cast<int>(listPositions.size()) > kMaxHandCards) return true;
        CardList play{};
        int n = 0;
        for (int p : listPositions) {
            if (p < 1 || p > count_) return true;
            play[n++] = cards_[p - 1];
        }
        CardType type;
        // With no last play CanBeat would accept only bombs and the rocket, so plain validity is
        // tested instead. Either call sorts `play`, which is why the row below is filled from
        // listPositions.
        bool playable = last_ == CardType{} ? Mod_GameSDK::IsValidCard(play, n, type)
                                            : Mod_GameSDK::CanBeat(last_, play, n, type);
        if (!playable) return true;
        PromptRow& row = gPromptTable[gPromptNum];
        row.fill(0);
        row[0] = static_cast<int16_t>(n);
        for (int i = 0; i < n; ++i) row[i + 1] = static_cast<int16_t>(listPositions[i] - 1);
        ++gPromptNum;
        return true;
    }

private:
    std::span<const CardInfo> cards_;
    int count_;
    CardType last_;
};

}  // namespace

void FindPrompts(const CardType& last, std::span<CardInfo> cards, int count) {
    count = std::clamp(count, 0, std::min<int>(kMaxHandCards, static_cast<int>(cards.size())));
    for (int i = 0; i < count; ++i) cards[i].ListPos = static_cast<int16_t>(i);
    gPromptNum = 0;
    gPromptPos = 0;
    // Nothing beats the rocket, so the list stays empty.
    if (last.TypeCode == TypeRocket) return;
    int t = 0, e = 0, f = 0;
    int c = MainSize(last.TypeCode, t);
    AttachShape(last.AttachCode, e, f);
    SearchPrompts(cards, count, last.KeyValue, c, t, e, f, last.SeqLen, last);
}

void SearchPrompts(std::span<CardInfo> cards, int count, int k, int c, int t, int e, int f, int g,
                   const CardType& last) {
    count = std::clamp(count, 0, std::min<int>(kMaxHandCards, static_cast<int>(cards.size())));
    for (PromptRow& row : gPromptTable) row[0] = 0;
    gPromptNum = 0;
    for (int i = 0; i < count; ++i) cards[i].ListPos = static_cast<int16_t>(i + 1);
    const ValueTable table = BuildTable(cards, count);
    HintWriter writer(cards, count, last);

    // Values as bit v, card positions as bit p: 18 values and 20 positions fit in 32 bits.
    auto hasBit = [](uint32_t set, int bit) { return (set >> bit) & 1u; };

    // Beating groups: each main size from c up to four (a sequence keeps c), each key above k.
    if (c > 0 && count >= g * (c + e * f)) {
        int lastSize = g >= 2 ? c : 4;
        // Exact groups come before larger ones that must be broken up: against a single, lone
        // cards are offered first, then cards out of pairs, triples and fours.
        for (int l = c; l <= lastSize; ++l) {
            for (int j = k + 1; j <= t; ++j) {
                uint32_t mainValues = 0;
                bool found = true;
                if (g >= 2) {
                    for (int v = j; v < j + g; ++v) {
                        // Against the straight 3 to 7 (k 3, g 5, t 14), j runs from 4; j = 10
                        // still fits as 10 to 14, while j = 11 would reach 15 and fails.
                        if (v < kLowValue || v > t || v > kHighValue || table.n[v] < c) {
                            found = false;
                            break;
                        }
                        mainValues |= 1u << v;
                    }
                } else if (j >= kLowValue && j <= kHighValue && table.n[j] == l) {
                    mainValues = 1u << j;
                } else {
                    found = false;
                }
                if (!found) continue;

                uint32_t attached = 0;
                if (e > 0) {
                    int need = e * f * std::max(g, 1);
                    // Attachments come from the smallest groups that suffice, lower values first,
                    // and never from a main value, even if it has a card left over.
                    for (int size = e; size <= 4 && need > 0; ++size)
                        for (int v = kLowValue; v <= kHighValue && need > 0; ++v) {
                            if (table.n[v] != size || hasBit(mainValues, v)) continue;
                            for (int i = 0; i < size && need > 0; ++i, --need) attached |= 1u << table.pos[v][i];
                        }
                    if (need > 0) continue;
                }

                std::vector<int> hint;
                for (int v = kLowValue; v <= kHighValue; ++v)
                    if (hasBit(mainValues, v))
                        for (int i = 0; i < c && i < table.n[v]; ++i) hint.push_back(table.pos[v][i]);
                for (int p = 1; p <= count; ++p)
                    if (hasBit(attached, p)) hint.push_back(p);
                if (!writer.Add(hint)) return;
            }
        }
    }

    // Bombs, unless the last play is a plain bomb (the higher ones came above).
    if (count >= 4 && !(c == 4 && e == 0)) {
        for (int v = kLowValue; v <= ValueTwo; ++v) {
            if (table.n[v] != 4) continue;
            if (!writer.Add({table.pos[v].begin(), table.pos[v].end()})) return;
        }
    }

    // The rocket, small joker first.
    if (table.n[ValueSmallJoker] > 0 && table.n[ValueBigJoker] > 0)
        writer.Add({table.pos[ValueSmallJoker][0], table.pos[ValueBigJoker][0]});
}

// Without hints it returns before touching the desk, so raised cards stay up.
void ShowNextPrompt(int start, PlayerInfo& own, PromptDesk& desk) {
    if (gPromptNum <= 0) return;
    desk.ResetMyCard();
    if (start == -1) gPromptPos = gPromptNum - 1;
    // SearchPrompts alone does not reset the position, so it may lie beyond a shorter new table.
    if (gPromptPos < 0 || gPromptPos >= gPromptNum) gPromptPos = 0;
    const PromptRow& row = gPromptTable[gPromptPos];
    std::vector<uint8_t> list{0};
    for (int i = 1; i <= row[0] && i <= kMaxHandCards; ++i) {
        int p = row[i];
        if (p < 0 || p >= own.PromptCount || p >= kMaxHandCards) continue;
        // Two steps lead back to the hand: the row gives a position in PromptCards, and that
        // card's Index gives the hand slot.
        int hand = own.PromptCards[p].Index;
        if (hand < 0 || hand >= kMaxHandCards) continue;
        own.Cards[hand].IsUp = -1;
        list.push_back(static_cast<uint8_t>(hand));
    }
    // The count is set last because entries out of range were skipped.
    list[0] = static_cast<uint8_t>(list.size() - 1);
    desk.PutUpCard(0, list, 0);
    // With three hints, showing the last (position 2) moves on to 0.
    gPromptPos = (gPromptPos + 1) % gPromptNum;
}

int PromptNum() { return gPromptNum; }
int PromptPos() { return gPromptPos; }

PromptRow PromptHint(int h) {
    // Rows past the count can still hold cards of an earlier search, so they are not handed out.
    if (h < 0 || h >= gPromptNum) return PromptRow{};
    return gPromptTable[h];
}

std::vector<int> PromptHintPositions(int h) {
    PromptRow row = PromptHint(h);
    return std::vector<int>(row.begin() + 1, row.begin() + 1 + row[0]);
}

int16_t PromptFromSelection() { return gPromptFromSelection; }
void SetPromptFromSelection(int16_t value) { gPromptFromSelection = value; }

}  // namespace Mod_Prompt
