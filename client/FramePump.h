// The window messages a client's frame loop takes, one at a time, between the steps of a frame.
// The interface is drawn from the pointer's state as the frame sees it, so a press, its release
// and the move away after them must not all pass within one frame: the press would never be
// drawn, and the click would land where the pointer went next. After a button message, further
// mouse messages wait in the queue until an interface pass that began after it has ended; the
// other messages wait behind them, in order. A frame that draws no interface (a lost device)
// holds them for a few steps only. The game client's frame loop and its network waits take
// their messages here.
#pragma once

namespace qxclient {

// Hands the next window message to its window; false when none was handed on.
bool PumpWindowMessage();

// The interface pass of a frame begins / ends.
void InterfacePassBegins();
void InterfacePassEnds();

// How many times in a row a mouse message may be held without a drawn pass before it goes on.
constexpr int kMouseHoldSteps = 12;

// Back to a fresh program's state (tests).
void ResetFramePump();

}  // namespace qxclient
