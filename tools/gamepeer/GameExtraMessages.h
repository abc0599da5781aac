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
// (1,14) / (1,18): a block of `entries` from place `start` of a list of `total`.
std::string RankBlock(int32_t total, int32_t start, const std::vector<RankEntry>& entries);

}  // namespace GameMessages
