/*
 * Defines the shared globals that the message handlers fill and the record file text is built
 * from.
 */
#include "cardgame/RoundRecord.h"

namespace RoundRecord {

std::array<RecordHand, 3> RecordHands{};
std::array<RecordResult, 3> RecordResults{};
std::array<double, 3> RecordCoins{};
std::array<RecordSeat, 3> RecordSeats{};
BottomRecord RecordBottom{};
std::array<int32_t, 3> RecordRoles{};
uint8_t ReportMade = 0, RoundEnded = 0, SeatsRefreshed = 0, RecordUploaded = 0;
int16_t ReportEnabled = 0;
int16_t RecordCount = 0;
std::vector<RecordPlay> RecordPlays;
uint8_t RecordPlayCount = 0;

// RecordCoins, RecordSeats and ReportEnabled are deliberately absent from what is reset: they keep
// their values across a call.
void Clear() {
    RecordHands = {};
    RecordResults = {};
    RecordBottom = {};
    RecordRoles = {};
    ReportMade = RoundEnded = SeatsRefreshed = RecordUploaded = 0;
    RecordCount = 0;
    RecordPlays.clear();
    RecordPlayCount = 0;
}

}  // namespace RoundRecord
