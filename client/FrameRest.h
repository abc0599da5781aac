// A client's frame loop at rest. A frame that draws the very picture its window shows already
// is not handed to the display again (the window layer compares it), and once the picture has
// not changed for kRestAfterMs the loop runs a frame every kRestFramePeriodMs instead of every
// 25 ms: between frames it sleeps until a window message, a window timer or input on the
// loop's sockets comes, and a frame then follows at once. Anything that moves (an animation,
// a blinking caret, rolling digits) changes the picture within kRestAfterMs and keeps the full
// rate; a count-down whose figure steps once a second does not once it ticks regularly (a
// change kTickGapMinMs to kTickGapMaxMs after the one before, which came as long after its own
// predecessor), and its next step shows at most one rest period late, as does any change that
// begins on its own while the loop rests. Only a program's own loop rests (tests that step
// frames one by one do not, nor a loop on a test clock), and QX_FRAME_REST=0 in the environment
// keeps every frame, as before.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qxclient {

constexpr uint32_t kRestAfterMs = 1000;
constexpr int32_t kRestFramePeriodMs = 200;
constexpr uint32_t kTickGapMinMs = 800;
constexpr uint32_t kTickGapMaxMs = 1300;

// Turns resting on or off for this process's loop (off at start).
void EnableFrameRest(bool on);
// On, and not turned off by QX_FRAME_REST=0.
bool FrameRestEnabled();

// Whether the loop rests now: resting is on, no window message waits, the loop's connections
// are `settled` (nothing being connected or sent, which raises no input to wake it) and the
// picture has not changed for kRestAfterMs but by a count-down's ticks.
bool AtRest(bool settled);

// Ends the frame that began at `frameStart` (engine clock `engineTimeMs`): at rest, first waits
// up to `periodMs` from the frame's start, and at most `dutyInMs` from now (the loop's next
// timed work, its one-second slot, which then keeps its period), for a window message, a window
// timer or input on `fds`; then keeps the frame budget (SleepToFrameEnd).
void EndFrameWait(int32_t frameStart, const std::function<int32_t()>& engineTimeMs, const std::vector<int>& fds,
                  bool settled, int32_t dutyInMs = kRestFramePeriodMs, int32_t periodMs = kRestFramePeriodMs);

}  // namespace qxclient
