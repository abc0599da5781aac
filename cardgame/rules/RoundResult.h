// The result of one round as kept in the table's history. Per-seat arrays are indexed by
// seat number (0 own, 1 right, 2 left), never by the order of the settlement's entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RoundResult {
    uint8_t RoomKind = 0;               // 1 gold room, 2 points room, 3 arena
    uint8_t WinnerSide = 0;
    uint8_t ExtraDouble = 0;
    uint8_t PowerA = 0;
    uint8_t PowerB = 0;
    int16_t ResultExtra = 0;
    uint8_t ResultScore = 0;
    int32_t TableMultiple = 0;
    uint8_t PowerC = 0;
    uint8_t SeatCount = 0;
    std::array<int32_t, 3> Seats{};
    std::array<std::u16string, 3> Names{};
    std::array<double, 3> Coins{};
    std::array<int32_t, 3> Scores{};
    std::array<uint8_t, 3> DoubleStates{};
    int32_t ResultTime = 0;
    int16_t Won = 0;                    // -1 when the own side won
    int32_t ResultRate = 0;
    uint8_t ResultTimes = 0;
    std::array<int32_t, 3> TaskRewards{};
    std::array<int16_t, 3> SmokeStates{};
    std::array<int16_t, 3> GotPrizes{};
    std::array<int32_t, 3> PrizeKinds{};
    std::array<double, 3> PrizeValues{};
};
