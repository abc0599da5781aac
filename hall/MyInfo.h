// The platform client's record of the user who logs in and of the game room that user chose
// (`myinfo`): account and login token for every request, gold and prize pool for the hall,
// the lucky-draw state, the chosen game room and the list of game downloads. One record for
// the whole program, read and written only on the frame loop's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of the game download list (entries from 1; entry 0 stays empty).
struct LoadDownRecord {
    int16_t InUse = 0;       // -1 queued or downloading, 0 free
    std::u16string ExeName;  // the game's program name: games/<ExeName>/<ExeName>
    int32_t GameId = 0;      // above 0 in a usable entry
    int32_t QueueTime = 0;   // the clock when queued (compared as a signed number)
    uint8_t Kind = 0;
    std::u16string RoomName;
    int32_t Rid = 0;
    int32_t PackSize = 0;
};

struct MyInfoRecord {
    std::u16string account;
    std::u16string password;   // as typed; leaves the program only as the double MD5Text
    int32_t lastRelationId = 0;
    int32_t userId = 0;
    std::u16string nickname;
    int32_t headKind = 0;
    double gold = 0;
    std::u16string token;
    int32_t roomId = 0;
    double prizePool = 0;
    std::u16string machineCode;
    int32_t remarkSeq = 0;
    int16_t drawCode = 0;   // kept from the draw state; not used further
    int16_t drawNum = 0;
    int16_t drawsLeft = 0;
    int16_t drawGoodsCount = 0;
    int32_t drawValue = 0;  // kept from the draw state; not used further
    std::vector<int32_t> drawGoods{0};  // from 1
    std::u16string gameFolder;
    std::u16string gameExe;  // the game's program file name; empty until a game room was chosen
    int32_t gameId = 0;
    std::u16string roomName;
    int32_t roomRid = 0;
    int32_t relationId = 0;
    int16_t CurloadDown = 0;
    uint32_t loadDownBeatTime = 0;
    uint32_t loadDownProbeTime = 0;
    uint32_t loadDownStartTime = 0;
    std::vector<LoadDownRecord> loadDownList{LoadDownRecord{}};  // entry 0 left empty
};

extern MyInfoRecord myinfo;

// Empties every field but `machineCode` and `remarkSeq`; the download list keeps only entry 0.
void ClearUserRecord();
