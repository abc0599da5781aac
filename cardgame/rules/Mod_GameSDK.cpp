#include "cardgame/rules/Mod_GameSDK.h"

#include <algorithm>
#include <array>

#include "cardgame/rules/TableRecords.h"

namespace Mod_GameSDK {
namespace {

constexpr int kLowValue = 3;
constexpr int kHighValue = 18;
constexpr int kTopSequenceValue = 14;  // no two or joker in a sequence

bool IsCardValue(int v) { return (v >= kLowValue && v <= ValueTwo) || v == ValueSmallJoker || v == ValueBigJoker; }

int ClampCount(int count, std::size_t size) {
    if (count < 0) return 0;
    return std::min<int>(count, static_cast<int>(size));
}

// Number of cards per value, slots 3..18.
struct ValueCounts {
    std::array<int, kHighValue + 1> n{};
    bool allCards = true;  // every card had a card value
    int lowest = 0;        // lowest and highest value present; 0 when none
    int highest = 0;
};

ValueCounts CountValues(std::span<const CardInfo> cards, int count) {
    ValueCounts c;
    for (int i = 0; i < count; ++i) {
        int v = cards[i].Value;
        if (!IsCardValue(v)) {
            c.allCards = false;
            continue;
        }
        ++c.n[v];
        if (c.lowest == 0 || v < c.lowest) c.lowest = v;
        if (v > c.highest) c.highest = v;
    }
    return c;
}

int MainSize(int typeCode) {
    switch (typeCode) {
    case TypeSingle: return 1;
    case TypePair: return 2;
    case TypeTriple: return 3;
    case TypeFourWith:
    case TypeBomb: return 4;
    default: return 0;
    }
}

// (size of each attached group, number of groups); an unknown code asks for one group of size 0.
std::pair<int, int> AttachShape(int attachCode) {
    switch (attachCode) {
    case AttachOneSingle: return {1, 1};
    case AttachTwoSingles: return {1, 2};
    case AttachOnePair: return {2, 1};
    case AttachTwoPairs: return {2, 2};
    default: return {0, 1};
    }
}

// Whether every value from lowest to highest occurs exactly `each` times (and nothing else).
bool IsSequence(const ValueCounts& c, int count, int each) {
    if (c.highest > kTopSequenceValue) return false;
    if ((c.highest - c.lowest + 1) * each != count) return false;
    for (int v = c.lowest; v <= c.highest; ++v)
        if (c.n[v] != each) return false;
    return true;
}

CardType PlaneType(const ValueCounts& c, int count) {
    CardType t{static_cast<int16_t>(count), 1, TypeInvalid, AttachNone, 0};
    if (count < 6 || count > 20) return t;
    // The first run of at least two consecutive values with exactly three cards; lone
    // triples before it are passed over.
    int m = 0, r = 0;
    for (int v = kLowValue; v <= kTopSequenceValue;) {
        if (c.n[v] != 3) {
            ++v;
            continue;
        }
        int len = 1;
        while (v + len <= kTopSequenceValue && c.n[v + len] == 3) ++len;
        if (len >= 2) {
            m = v;
            r = len;
            break;
        }
        v += len;
    }
    if (r < 2) return t;
    int16_t attach;
    if (count == 3 * r) {
        attach = AttachNone;
    } else if (count == 4 * r) {
        attach = AttachOneSingle;
    } else if (count == 5 * r) {
        for (int v = kLowValue; v <= kHighValue; ++v)
            if (c.n[v] == 1) return t;
        attach = AttachOnePair;
    } else {
        return t;
    }
    return CardType{static_cast<int16_t>(count), static_cast<int16_t>(r), TypePlane, attach,
                    static_cast<int16_t>(m)};
}

// The runs walk shared by the three finders: values with at least `perValue` cards extend a
// run; a gap stops the walk when fewer than `minRun` values remain above it or the run is
// already long enough, else a new run starts. Gives (first value, length) or length 0.
std::pair<int, int> FindRun(const ValueCounts& c, int perValue, int minRun) {
    int hi = std::min(c.highest, kTopSequenceValue);
    int start = 0, len = 0;
    for (int v = c.lowest; v <= hi; ++v) {
        if (c.n[v] >= perValue) {
            if (len == 0) start = v;
            ++len;
        } else {
            if (hi - v < minRun || len >= minRun) break;
            len = 0;
        }
    }
    if (len < minRun) return {0, 0};
    return {start, len};
}

bool Listed(const std::vector<int>& out, int pos) {
    return std::find(out.begin() + 1, out.end(), pos) != out.end();
}

// Appends the positions of up to `take` cards of value v that are not listed yet.
void AppendCards(std::span<const CardInfo> cards, int count, int v, int take, std::vector<int>& out) {
    for (int i = 0; i < count && take > 0; ++i) {
        if (cards[i].Value != v || Listed(out, i)) continue;
        out.push_back(i);
        --take;
    }
}

bool FindSequence(std::span<const CardInfo> cards, int count, int perValue, int minCount, int minRun,
                  std::vector<int>& out) {
    out.assign(1, 0);
    count = ClampCount(count, cards.size());
    if (count == 0) return false;
    ValueCounts c = CountValues(cards, count);
    if (count < minCount || count > kMaxHandCards || c.lowest == 0) return false;
    auto [start, len] = FindRun(c, perValue, minRun);
    if (len == 0) return false;
    for (int v = start; v < start + len; ++v) AppendCards(cards, count, v, perValue, out);
    return true;
}

}  // namespace

void SortByValue(std::span<CardInfo> cards, int count, int order) {
    count = ClampCount(count, cards.size());
    // A hand is at most a few dozen cards: a stable insertion sort in place.
    auto before = [order](const CardInfo& a, const CardInfo& b) {
        if (order == 0) return a.Value != b.Value ? a.Value > b.Value : a.Color > b.Color;
        return a.Value != b.Value ? a.Value < b.Value : a.Color < b.Color;
    };
    for (int i = 1; i < count; ++i) {
        CardInfo card = cards[i];
        int j = i;
        for (; j > 0 && before(card, cards[j - 1]); --j) cards[j] = cards[j - 1];
        cards[j] = card;
    }
}

void SortByGroup(std::span<CardInfo> cards, int count, int order) {
    count = ClampCount(count, cards.size());
    if (count <= 0) return;
    SortByValue(cards, count, order);
    std::vector<CardInfo> sorted(cards.begin(), cards.begin() + count);
    int out = 0;
    for (int size = 4; size >= 1; --size) {
        for (int i = 0; i < count;) {
            int j = i;
            while (j < count && sorted[j].Value == sorted[i].Value) ++j;
            int group = j - i;
            if (group == size || (size == 4 && group > 4)) {
                for (int k = i; k < j; ++k) cards[out++] = sorted[k];
            }
            i = j;
        }
    }
}

void SortCards(std::span<CardInfo> cards, int count, int order) {
    if (TableRecords::HandSortMode == 2)
        SortByGroup(cards, count, order);
    else
        SortByValue(cards, count, order);
}

bool CheckGroupSplit(CardType& request, std::span<const CardInfo> cards, int count) {
    count = ClampCount(count, cards.size());
    int mainSize = MainSize(request.TypeCode);
    auto [attachSize, need] = AttachShape(request.AttachCode);
    ValueCounts c = CountValues(cards, count);
    if (!c.allCards || mainSize == 0) return false;

    // The non-zero counts in value order; the one main group counts as a used (0) group.
    int mains = 0, key = 0;
    for (int v = kLowValue; v <= kHighValue; ++v) {
        if (c.n[v] != mainSize) continue;
        ++mains;
        if (key == 0) key = v;
    }
    if (mains != 1) return false;
    for (int v = kLowValue; v <= kHighValue; ++v) {
        if (c.n[v] == 0) continue;
        int group = v == key ? 0 : c.n[v];
        if (group == attachSize) --need;
    }
    if (need != 0) return false;
    request.KeyValue = static_cast<int16_t>(key);
    return true;
}

CardType GetCardType(std::span<CardInfo> cards, int count) {
    count = ClampCount(count, cards.size());
    if (count == 0) return CardType{};
    CardType t{static_cast<int16_t>(count), 1, TypeInvalid, AttachNone, 0};
    SortByValue(cards, count, 1);
    ValueCounts c = CountValues(cards, count);
    if (!c.allCards) return t;

    auto single = [&](int16_t type, int16_t key) {
        return CardType{static_cast<int16_t>(count), 1, type, AttachNone, key};
    };
    // The group requests tried for this card count, in order.
    struct Request { int16_t type, attach; };
    std::array<Request, 2> requests{};
    int requestCount = 0;
    switch (count) {
    case 1: return single(TypeSingle, cards[0].Value);
    case 2:
        if (cards[0].Value == cards[1].Value) return single(TypePair, cards[0].Value);
        if ((cards[0].Value & 16) && (cards[1].Value & 16)) return single(TypeRocket, ValueSmallJoker);
        break;
    case 3:
        if (c.n[cards[0].Value] == 3) return single(TypeTriple, cards[0].Value);
        break;
    case 4: requests = {{{TypeTriple, AttachOneSingle}, {TypeBomb, AttachNone}}}; requestCount = 2; break;
    case 5: requests = {{{TypeTriple, AttachOnePair}, {TypeFourWith, AttachOneSingle}}}; requestCount = 2; break;
    case 6: requests = {{{TypeFourWith, AttachTwoSingles}, {TypeFourWith, AttachOnePair}}}; requestCount = 2; break;
    case 8: requests[0] = {TypeFourWith, AttachTwoPairs}; requestCount = 1; break;
    default: break;
    }
    for (int r = 0; r < requestCount; ++r) {
        CardType request{static_cast<int16_t>(count), 1, requests[r].type, requests[r].attach, 0};
        if (CheckGroupSplit(request, cards, count)) return request;
    }

    if (count >= 5 && count <= 12 && IsSequence(c, count, 1))
        return CardType{static_cast<int16_t>(count), static_cast<int16_t>(count), TypeStraight, AttachNone,
                        static_cast<int16_t>(c.lowest)};
    if (count % 2 == 0 && count >= 6 && count <= 20 && IsSequence(c, count, 2))
        return CardType{static_cast<int16_t>(count), static_cast<int16_t>(count / 2), TypePairStraight,
                        AttachNone, static_cast<int16_t>(c.lowest)};
    return PlaneType(c, count);
}

bool IsValidCard(std::span<CardInfo> cards, int count, CardType& out) {
    out = GetCardType(cards, count);
    return out.TypeCode != TypeInvalid;
}

bool CanBeat(const CardType& last, const CardType& now) {
    if (now.TypeCode == TypeInvalid) return false;
    if (last.TypeCode == TypeRocket) return false;
    if (now.TypeCode == TypeRocket) return true;
    if (now.TypeCode == last.TypeCode && now.AttachCode == last.AttachCode && now.SeqLen == last.SeqLen &&
        now.KeyValue > last.KeyValue)
        return true;
    return now.TypeCode == TypeBomb && last.TypeCode != TypeBomb;
}

bool CanBeat(const CardType& last, std::span<CardInfo> cards, int count, CardType& out) {
    out = GetCardType(cards, count);
    return CanBeat(last, out);
}

bool FindStraight(std::span<const CardInfo> cards, int count, std::vector<int>& out) {
    return FindSequence(cards, count, 1, 5, 5, out);
}

bool FindPairStraight(std::span<const CardInfo> cards, int count, std::vector<int>& out) {
    return FindSequence(cards, count, 2, 6, 3, out);
}

bool FindPlane(std::span<const CardInfo> cards, int count, std::vector<int>& out) {
    if (!FindSequence(cards, count, 3, 5, 2, out)) return false;
    count = ClampCount(count, cards.size());
    ValueCounts c = CountValues(cards, count);
    const auto run = FindRun(c, 3, 2);
    const int start = run.first, r = run.second;
    auto inRun = [start, r](int v) { return v >= start && v < start + r; };

    // One attached pair per triple: values outside the run with exactly 2 cards first, then 3, then 4.
    std::vector<int> chosen;
    for (int size = 2; size <= 4 && static_cast<int>(chosen.size()) < r; ++size)
        for (int v = kLowValue; v <= kHighValue && static_cast<int>(chosen.size()) < r; ++v)
            if (!inRun(v) && c.n[v] == size) chosen.push_back(v);
    if (static_cast<int>(chosen.size()) == r) {
        for (int v : chosen) AppendCards(cards, count, v, 2, out);
        return true;
    }
    // Otherwise one single per triple: values with exactly 1 card first, then 2, 3, 4; a value
    // of the run gives its fourth card.
    chosen.clear();
    for (int size = 1; size <= 4 && static_cast<int>(chosen.size()) < r; ++size)
        for (int v = kLowValue; v <= kHighValue && static_cast<int>(chosen.size()) < r; ++v)
            if (c.n[v] == size && (!inRun(v) || size == 4)) chosen.push_back(v);
    if (static_cast<int>(chosen.size()) == r) {
        for (int v : chosen) AppendCards(cards, count, v, 1, out);
    }
    return true;
}

}  // namespace Mod_GameSDK
