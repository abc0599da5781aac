// Inside the window service: what a cursor handle stands for.
#pragma once

#include "platform/window/Cursor.h"

#include <cstdint>
#include <vector>

namespace platform::window::detail {

struct CursorShape {
    uint64_t serial = 0;           // unique for every shape ever made
    int standardId = 0;            // IDC_ value, or 0 for an image
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;    // image cursors
    int hotX = 0;
    int hotY = 0;
};

// The shape of a cursor handle, null for 0 or an unknown handle.
const CursorShape* FindCursor(HCURSOR cursor);

}  // namespace platform::window::detail
