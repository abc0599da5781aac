// Everything the game client knows about its table: own room and login figures, the three
// seats and the state of the round. The client keeps exactly one, MyTableInfo (TableRecords.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/rules/CardType.h"
#include "cardgame/rules/PlayerInfo.h"
#include "cardgame/rules/RoundResult.h"

// The client's own round phase.
enum TableStateCode : int32_t {
    TableStateIdle = 0,           // no round
    TableStateStarted = 1,        // round started (1,7)
    TableStateDealing = 2,        // deal message (8,1)
    TableStateBidding = 3,        // calling a score or looting (8,2)
    TableStateLandlordKnown = 4,  // doubling or playing (8,4)
};

// The server's phase byte in the restore message (8,13).
enum GameStateCode : uint8_t {
    GameStateDealing = 2,
    GameStateCalling = 3,
    GameStateLooting = 4,
    GameStateDoubling = 5,
    GameStatePlaying = 6,
};

// The TableState that a restore of the given GameState leaves: 2 -> 2; 3, 4 -> 3; 5, 6 -> 4.
// Any other byte gives -1; the restore decides what to do with it.
constexpr int32_t TableStateFromGameState(int gameState) {
    switch (gameState) {
    case GameStateDealing: return TableStateDealing;
    case GameStateCalling:
    case GameStateLooting: return TableStateBidding;
    case GameStateDoubling:
    case GameStatePlaying: return TableStateLandlordKnown;
    default: return -1;
    }
}

constexpr int kSeatCount = 3;

struct TableInfo {
    double Gold = 0;
    double RoomDbc = 0;
    int32_t GameId = 0;
    double JumpRoomMins = 0;
    std::array<PlayerInfo, kSeatCount> Players{};
    int32_t StartTime = 0;
    int32_t TableState = 0;           // a TableStateCode
    int32_t TableMultiple = 0;
    int32_t JadeNum = 0;
    int16_t RoomType = 0;             // 1 gold room, 2 points room, 3 arena
    int32_t RoomLnum = 0;
    int32_t Roomid = 0;
    int32_t RoomIndex = 0;
    int32_t RelationId = 0;
    int32_t RelationIndex = 0;
    int32_t MyUserId = 0;
    std::u16string Token;
    std::u16string NewToken;
    uint8_t CallSeat = 0;
    uint8_t CallScoreNow = 0;
    int32_t CallStartTime = 0;
    int32_t CallTimeLeft = 0;
    int32_t CallTimeTotal = 0;
    int16_t HistoryCount = 0;
    std::vector<RoundResult> History;
    int32_t LastSeat = 0;
    CardType LastCardType{};          // the last play to beat; all zero = none
    int32_t LeadSeat = 0;             // -1 none
    int32_t TurnSeat = 0;             // 0 = the own turn; -1 none
    int32_t ScoreInfoValue = 0;
    int32_t ScoreInfoRate = 0;
    uint8_t BottomTaskKind = 0;
    uint8_t BottomMultiple = 0;
    int16_t BombCount = 0;
    int16_t RocketCount = 0;
    int32_t BreakTimeTotal = 0;
    int32_t BreakTimeStart = 0;
    int32_t BreakTimeLeft = 0;
    int32_t SortTimeTotal = 0;
    int32_t SortTimeStamp = 0;
    int32_t SortTimeLeft = 0;
    double PrizePool = 0;
    uint8_t SoundEffectOn = 0;        // "音效"
    uint8_t VoiceOn = 0;              // "语音"
    uint8_t OperateSoundOn = 0;       // "操作音"
    uint8_t DoubleCount = 0;
};
