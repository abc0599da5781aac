/*
 * Passes a bound function pointer through, or throws error 453 when it is null.
 */
#pragma once

#include <string>

#include "platform/system/ErrorTrap.h"

namespace GameExports {

template <class F>
F Need(F function, const char* name) {
    if (!function) throw platform::sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return function;
}

}  // namespace GameExports
