// Waiting in a test for what another thread or process does: a peer's answer, a program's start,
// a file a started program writes. Such a wait is bounded in real time, never by a count of
// polls, frames or sleeps: on two cores that other programs keep busy, and several times over in
// a sanitized build, every step takes longer and the other side comes later than a count
// foresees (a count of 2 ms sleeps may be over before a loaded machine has started a program).
// The failure then says what was awaited and what was seen.
#pragma once

#include <chrono>
#include <thread>

namespace qxtest {

// How long a test waits for an answer of a running peer or program before it fails.
inline constexpr std::chrono::seconds kAnswerBound{60};
// How long it waits for what needs a program to start first (a sanitized program on a loaded
// machine takes most of a minute to start).
inline constexpr std::chrono::seconds kStartBound{120};
// The same in milliseconds, for waits that take them as a number.
inline constexpr int kAnswerBoundMs = static_cast<int>(std::chrono::milliseconds(kAnswerBound).count());
inline constexpr int kStartBoundMs = static_cast<int>(std::chrono::milliseconds(kStartBound).count());

// Runs `step` (a poll, a frame, a short sleep) until `done()` holds or `bound` has passed since
// the call; whether `done()` holds.
template <class Done, class Step>
bool StepUntil(Done&& done, Step&& step, std::chrono::milliseconds bound = kAnswerBound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        step();
    }
    return true;
}

// The same with a sleep of `pause` as the step.
template <class Done>
bool SleepUntil(Done&& done, std::chrono::milliseconds pause, std::chrono::milliseconds bound = kAnswerBound) {
    return StepUntil(done, [pause] { std::this_thread::sleep_for(pause); }, bound);
}

}  // namespace qxtest
