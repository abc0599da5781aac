// The table the game client's frame benchmarks run on, headless on the sample installation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Clock.h"

namespace qxbench {

// The session reset, the folders, the engine and the game's windows of a gold room; false when
// the engine or the game's windows could not be started.
bool StartGoldTable();
// The game's objects, its window and the engine released.
void EndTable();
// A message of the game server handed to the game client's dispatch.
void TableMessage(int16_t big, int16_t small, const std::vector<std::u16string>& fields);
// The table seats of a 15-second break, the three seats (player1, east and west, 1500 coins each)
// and the round's start.
void SeatAndStartRound();

}  // namespace qxbench

// A gold room's table dealt and played out: the seats filled, the own seat the landlord; false
// when the engine or the game could not start.
bool ResultBenchTable(platform::sys::TestClock& clock);
// The table's objects, windows and engine released.
void ResultBenchEnd();
