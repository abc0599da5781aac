/*
 * Keeps two independent locks as plain state; no clock is compared here, so a lock past its expiry
 * still reads as on until it is unlocked.
 */
#include "engine/exports/ScreenSwitches.h"

namespace quillon::ScreenSwitches {

namespace {

Lock g_operation;
Lock g_moving;

void Set(Lock& lock, uint32_t nowMs, int32_t timeMs) {
    lock.on = true;
    // Unsigned addition: 1000 plus 500 gives 1500.
    lock.expiry = timeMs == 0 ? 0u : nowMs + static_cast<uint32_t>(timeMs);
}

}  // namespace

void LockOperation(uint32_t nowMs, int32_t timeMs) { Set(g_operation, nowMs, timeMs); }
void UnlockOperation() { g_operation = Lock{}; }
void LockMoving(uint32_t nowMs, int32_t timeMs) { Set(g_moving, nowMs, timeMs); }
void UnlockMoving() { g_moving = Lock{}; }
Lock OperationLock() { return g_operation; }
Lock MovingLock() { return g_moving; }

}  // namespace quillon::ScreenSwitches
