/*
 * Answers metric queries. Screen and work area sizes are asked of the native backend on each call
 * and so follow its current values, while the caption height, double-click distance, button count
 * and double-click time are fixed numbers.
 */
#include "platform/window/SystemMetrics.h"

#include "platform/window/NativeBackend.h"

namespace platform::window {

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return detail::Native().Screen().Width();
    case SM_CYSCREEN: return detail::Native().Screen().Height();
    case SM_CYCAPTION: return 23;
    case SM_CXFULLSCREEN: return detail::Native().WorkArea().Width();
    case SM_CYFULLSCREEN: return detail::Native().WorkArea().Height();
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    default: return 0;
    }
}

RECT GetWorkArea() {
    return detail::Native().WorkArea();
}

unsigned GetDoubleClickTime() {
    return 500;
}

}  // namespace platform::window
