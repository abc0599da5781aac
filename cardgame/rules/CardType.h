// The classification of a set of cards: what it is and what ranks it.
#pragma once

#include <cstdint>

// Hand types.
enum CardTypeCode : int16_t {
    TypeNone = 0,            // all-zero CardType: no play to beat
    TypeSingle = 17,
    TypePair = 34,
    TypeTriple = 67,
    TypeStraight = 49,
    TypePairStraight = 98,
    TypePlane = 131,
    TypeFourWith = 116,      // four with attachments
    TypeBomb = 212,
    TypeRocket = 224,
    TypeInvalid = 255,
};

// What is attached to the main group: (size of each attached group, number of groups).
enum AttachCodeValue : int16_t {
    AttachNone = 0,
    AttachOneSingle = 17,    // (1, 1)
    AttachTwoSingles = 19,   // (1, 2)
    AttachOnePair = 34,      // (2, 1)
    AttachTwoPairs = 36,     // (2, 2)
};

struct CardType {
    int16_t CardNum = 0;     // number of cards in the set
    int16_t SeqLen = 0;      // values of a straight, pairs of a pair straight, triples of a plane; else 1
    int16_t TypeCode = 0;    // a CardTypeCode
    int16_t AttachCode = 0;  // an AttachCodeValue
    int16_t KeyValue = 0;    // lowest value of the main part; 17 for the rocket

    bool operator==(const CardType&) const = default;
};
