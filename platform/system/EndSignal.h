// Ending a server program in order on SIGTERM or SIGINT without looking for the signal now and
// then: BlockEndSignals() first in main, before any thread starts (threads inherit the block), and
// WaitEndSignal() sleeps until one of the two arrives.
#pragma once

namespace platform::sys {

void BlockEndSignals();
// Returns the signal that arrived.
int WaitEndSignal();

}  // namespace platform::sys
