// The table the game client's frame benchmarks run on, headless on the sample installation.
#pragma once

#include "platform/system/Clock.h"

namespace qxbench {

// The session reset, the folders, the engine and the game's windows of a gold room; false when
// the engine or the game's windows could not be started.
bool StartGoldTable();
// The game's objects, its window and the engine released.
void EndTable();

}  // namespace qxbench

// A gold room's table dealt and played out: the seats filled, the own seat the landlord; false
// when the engine or the game could not start.
bool ResultBenchTable(platform::sys::TestClock& clock);
// The table's objects, windows and engine released.
void ResultBenchEnd();
