// The bodies of the game server's table extras: chat (1,15), the system notice (1,16), the leave
// state (1,17), a seat's figure (1,13) and the blocks of the ranking list (1,14) and of the top
// list (1,18), coded with the receive layouts the game client decodes them with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameMessages {

// (1,15): the speaking seat in the receiver's numbering, 1 phrase or 2 face, its number.
std::string Chat(int seat, int type, int number);
// (1,16): kind, colour ARGB (sent blue, green, red, alpha), level, text (UTF-8, sent as GBK).
std::string Notice(int kind, uint32_t argb, int level, const std::string& text);
// (1,17): a seat's leave state.
std::string LeaveState(int seat, int state);
// (1,13): seat, kind (1 score, 2 coins, 3 place, 4 ranked players, 5 ranking points), value.
std::string SeatValue(int seat, int kind, int64_t value);
struct RankEntry {
    uint32_t userId = 0;
    std::string name;  // UTF-8
    int64_t value = 0;
};
// (1,9) the ranking period: seconds left, the period's length, the prize unit of the ranking
// prize column, whether the prize labels show (fields 2 to 5; fields 0, 1 and 6 go as 0).
std::string RankingTimes(int32_t secondsLeft, int32_t periodSeconds, int32_t prizeUnit, bool prizes);
// (1,24) the report's cost: result code (0 ask, 1 reported already, 2 too little gold, 3 not
// now), the cost in gold, a text (UTF-8, sent as GBK). (1,23) the report's result: code, text.
std::string ReportCost(int code, int64_t cost, const std::string& text = "");
std::string ReportResult(int code, const std::string& text = "");
// (1,25) the report switch: on, and the number the round records are named from.
std::string ReportSwitch(bool on, int32_t recordNumber);
// (1,14) / (1,18): a block of `entries` from place `start` of a list of `total`.
std::string RankBlock(int32_t total, int32_t start, const std::vector<RankEntry>& entries);

}  // namespace GameMessages
