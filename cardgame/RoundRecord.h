// The round record kept for a report of a player: the seats' hands, the bottom cards and the
// report state bytes. The round fills it; the report writes and uploads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace RoundRecord {

struct RecordHand {
    int16_t Count = 0;
    std::array<int32_t, 20> Cards{};  // Value * 256 + Color
    uint8_t Seat = 0;
};

struct BottomRecord {
    uint8_t Count = 0;
    std::array<int32_t, 3> Cards{};
};

// Who sits on a seat, as the seat information message gave it.
struct RecordSeat {
    std::u16string Name;
    int32_t Sex = 0;
    uint8_t Seat = 0;
};

extern std::array<RecordHand, 3> RecordHands;
// Each seat's signed coin result of the round, index = seat number.
struct RecordResult {
    uint8_t Seat = 0;
    double Coins = 0;
};
extern std::array<RecordResult, 3> RecordResults;
// The seats' carried coins and players, index = seat number.
extern std::array<double, 3> RecordCoins;
extern std::array<RecordSeat, 3> RecordSeats;
extern BottomRecord RecordBottom;
// Each seat's role in the round: 1 landlord, 2 farmer, 0 not known.
extern std::array<int32_t, 3> RecordRoles;
extern uint8_t ReportMade, RoundEnded, SeatsRefreshed, RecordUploaded;
extern int16_t ReportEnabled;  // the report switch (on: -1 or 1)
extern int16_t RecordCount;  // rounds recorded since the login

// One play of the round: its type and attachment codes, its cards (Value * 256 + Color) and seat.
struct RecordPlay {
    int16_t TypeCode = 0;
    int16_t AttachCode = 0;
    uint8_t Count = 0;
    std::array<int32_t, 20> Cards{};
    uint8_t Seat = 0;
};
extern std::vector<RecordPlay> RecordPlays;
extern uint8_t RecordPlayCount;

// Everything back to empty.
void Clear();

}  // namespace RoundRecord
