// The process-wide screen switches: the operation lock and the moving lock, each with an
// expiry in engine milliseconds (0 = none: the lock holds until it is taken off). The own
// avatar's movement reads them; the stop of the engine takes the operation lock off.
#pragma once

#include <cstdint>

namespace quillon::ScreenSwitches {

struct Lock {
    bool on = false;
    uint32_t expiry = 0;
};

// On; expiry := now + time, or 0 when time is 0.
void LockOperation(uint32_t nowMs, int32_t timeMs);
void UnlockOperation();
void LockMoving(uint32_t nowMs, int32_t timeMs);
void UnlockMoving();
Lock OperationLock();
Lock MovingLock();

}  // namespace quillon::ScreenSwitches
