// Card lists written as short texts for the tests: 3-9, T (ten), J, Q, K, A, 2, x (small joker),
// X (big joker); spaces, '-' and '+' separate nothing. Each further card of a value takes the
// next suit 1, 2, 4, 8, so a text never holds the same card twice.
#pragma once

#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cardgame/rules/CardInfo.h"
#include "cardgame/rules/CardType.h"
#include "cardgame/rules/Mod_GameSDK.h"

namespace cardtext {

inline int ValueOf(char ch) {
    if (ch >= '3' && ch <= '9') return ch - '0';
    switch (ch) {
    case 'T': return 10;
    case 'J': return 11;
    case 'Q': return 12;
    case 'K': return 13;
    case 'A': return 14;
    case '2': return 15;
    case 'x': return 17;
    case 'X': return 18;
    default: return 0;
    }
}

inline char CharOf(int value) {
    static const char kChars[] = "???3456789TJQKA2?xX";
    return value >= 0 && value <= 18 ? kChars[value] : '?';
}

inline std::vector<CardInfo> Cards(std::string_view text) {
    static const int kSuits[] = {1, 2, 4, 8};
    int used[19] = {};
    std::vector<CardInfo> cards;
    for (char ch : text) {
        if (ch == ' ' || ch == '-' || ch == '+') continue;
        int v = ValueOf(ch);
        if (v == 0 || used[v] >= 4) throw std::invalid_argument(std::string("bad card text ") + std::string(text));
        CardInfo c;
        c.Value = static_cast<uint8_t>(v);
        c.Color = v >= 17 ? 16 : kSuits[used[v]];
        ++used[v];
        cards.push_back(c);
    }
    return cards;
}

inline std::string Text(std::span<const CardInfo> cards) {
    std::string s;
    for (const CardInfo& c : cards) s += CharOf(c.Value);
    return s;
}

// The cards at the given positions of a list, in that order.
// The type the rules give to the hand the text writes.
inline CardType TypeOf(const char* text) {
    auto cards = Cards(text);
    return Mod_GameSDK::GetCardType(cards, static_cast<int>(cards.size()));
}

inline std::string Text(std::span<const CardInfo> cards, const std::vector<int>& positions) {
    std::string s;
    for (int p : positions) s += p >= 0 && p < static_cast<int>(cards.size()) ? CharOf(cards[p].Value) : '?';
    return s;
}

}  // namespace cardtext

// Test failures print a CardType as (CardNum,SeqLen,TypeCode,AttachCode,KeyValue).
inline void PrintTo(const CardType& t, std::ostream* os) {
    *os << "(" << t.CardNum << "," << t.SeqLen << "," << t.TypeCode << "," << t.AttachCode << "," << t.KeyValue << ")";
}
