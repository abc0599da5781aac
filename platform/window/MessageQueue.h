// The message queue and the non-blocking pump. Input from the display, messages posted by
// this program and messages posted by other processes all arrive here and are dispatched
// through the window procedures. A procedure may pump again (re-entrant).
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <vector>

namespace platform::window {

constexpr unsigned PM_NOREMOVE = 0;
constexpr unsigned PM_REMOVE = 1;

// Queues a message for a window (of this or another process) or, with hwnd 0, for the
// program itself. Safe from any thread. False when the window does not exist or cannot
// be reached.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Queues WM_QUIT with the exit code as wParam.
void PostQuitMessage(int exitCode);

// Takes in pending display events and posts from other processes, then looks for a queued
// message for `hwnd` (0: any) whose number lies in [first, last] (both 0: any). Returns
// false at once when there is none.
bool PeekMessage(MSG* msg, HWND hwnd = 0, UINT first = 0, UINT last = 0,
                 unsigned remove = PM_REMOVE);

// Keys are translated into characters when they arrive; kept for the loop's shape.
bool TranslateMessage(const MSG& msg);

// Hands a queued message to its window's chain. Messages of destroyed windows and
// messages without a window are dropped (answer 0).
LRESULT DispatchMessage(const MSG& msg);

// One pass of the loop: takes in pending events and dispatches the messages that were
// queued when the pass began (messages posted meanwhile wait for the next pass). Returns
// how many were dispatched. Never blocks.
int PumpMessages();

// Blocks until a message or display event is waiting or `timeoutMs` has passed. True when
// something is waiting.
bool WaitMessage(uint32_t timeoutMs);

// As WaitMessage, and wakes too when one of `fds` (sockets the program polls itself) has input.
bool WaitMessageOrInput(uint32_t timeoutMs, const std::vector<int>& fds);

// Whether one of `fds` has input waiting now (never blocks).
bool InputReady(const std::vector<int>& fds);

// The number of messages waiting in the queue.
size_t PendingMessageCount();

}  // namespace platform::window
