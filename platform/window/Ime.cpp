/*
 * Answers input-method queries from the state kept with each window and passes position and on/off
 * changes to the display backend. An unknown window gives an empty, zero or false answer.
 */
#include "platform/window/Ime.h"

#include "platform/window/Messages.h"
#include "platform/window/NativeBackend.h"

namespace platform::window {

std::u16string ImmGetCompositionString(HWND hwnd, LPARAM which) {
    auto s = detail::Find(hwnd);
    if (!s) return {};
    // Tested first, so a query with both flags gets the committed text.
    if (which & GCS_RESULTSTR) return s->ime.result;
    if (which & GCS_COMPSTR) return s->ime.composition;
    return {};
}

int ImmGetCompositionCursor(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s ? s->ime.cursor : 0;
}

bool ImmSetCompositionPos(HWND hwnd, int x, int y) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    // The backend hears only of real changes; setting the same point again still succeeds.
    if (s->ime.position == POINT{x, y}) return true;
    s->ime.position = {x, y};
    detail::Native().ImePosition(*s);
    return true;
}

POINT ImmGetCompositionPos(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s ? s->ime.position : POINT{};
}

bool ImmEnable(HWND hwnd, bool enable) {
    auto s = detail::Find(hwnd);
    if (!s) return false;
    if (s->ime.enabled == enable) return true;
    s->ime.enabled = enable;
    detail::Native().ImeEnable(*s);
    return true;
}

bool ImmIsEnabled(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->ime.enabled;
}

}  // namespace platform::window
