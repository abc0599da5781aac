/*
 * Ends the process at the first call when the environment asks for it, flushing stdio itself
 * because _Exit runs no exit handlers.
 */
#include "platform/window/FirstFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::window::detail {

void NoteFirstFrame() {
    static const bool wanted = [] {
        const char* flag = std::getenv("QX_EXIT_AT_FIRST_FRAME");
        return flag && std::strcmp(flag, "1") == 0;
    }();
    if (!wanted) return;
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace platform::window::detail
