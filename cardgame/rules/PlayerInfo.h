// One seat of the table: who sits there, the cards, timers and per-seat state of the round.
// Seat 0 is the own seat, 1 the seat on the right, 2 the seat on the left.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/rules/CardInfo.h"

struct PlayerInfo {
    int32_t UserId = 0;
    int32_t SeatNo = 0;
    std::u16string NickName;          // empty = nobody sits there
    int32_t Score = 0;
    double Coin = 0;
    int16_t CardCount = 0;            // cards in Cards; for the other seats, the cards they hold
    CardList Cards{};                 // the hand, compact from slot 0, in display order
    int32_t Sex = 0;                  // 1 or 2
    int16_t PromptCount = 0;          // cards in PromptCards
    CardList PromptCards{};           // hint work list; Index holds each card's hand index
    int32_t GameTimeTotal = 0;        // round timer, ms
    int32_t GameTimeStart = 0;
    int32_t GameTimeLeft = 0;
    int16_t IsDouble = 0;             // -1 when the seat doubled
    int32_t StepTimeTotal = 0;        // step timer, ms
    int32_t StepTimeStart = 0;
    int32_t StepTimeLeft = 0;
    int32_t OutMode = 0;              // 1 free lead, 2 must beat LastCardType or pass
    int32_t Role = 0;                 // 1 landlord, 2 farmer, 0 not yet known
    int32_t SeatValue3 = 0;
    int32_t SeatValue4 = 0;
    int32_t SeatValue5 = 0;
    double SortPrizeValue = 0;
    std::vector<std::pair<int32_t, int32_t>> SortPrizeItems;
    int32_t SortRank = 0;
    int32_t SortWinTimes = 0;
    int16_t IsTrusteeship = 0;        // -1 while the seat is in trusteeship
    CardList OutCards{};              // the seat's current play on the table
    int16_t OutCount = 0;             // 0 = passed or not played yet
    CardList LastOutCards{};          // the seat's play in the previous round
    int16_t LastOutCount = 0;
    int16_t SmokeState = 0;
    int16_t GotPrize = 0;
    int32_t SmokeEffectId = 0;
    int32_t PrizeKind = 0;
    double PrizeValue = 0;
    int16_t LeaveState = 0;
    int16_t VoiceNo = 0;
    uint8_t AlarmOn = 0;
    int32_t AlarmTime = 0;
};
