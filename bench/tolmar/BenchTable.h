// The table the game client's frame benchmarks run on, headless on the sample installation.
#pragma once

#include "platform/system/Clock.h"

// A gold room's table dealt and played out: the seats filled, the own seat the landlord; false
// when the engine or the game could not start.
bool ResultBenchTable(platform::sys::TestClock& clock);
// The table's objects, windows and engine released.
void ResultBenchEnd();
