// What the render device's window procedure needs of the game cursor: its position, whether
// it shows and how it draws itself.
#pragma once

#include <cstdint>

namespace quillon {

class GameCursorLink {
public:
    virtual ~GameCursorLink() = default;
    virtual void GetPosition(int32_t& x, int32_t& y) const = 0;
    // Stores a new position and marks the cursor moved.
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // The pointer left the window: the stored position is no place of it until it moves in again.
    virtual void PointerLeft() = 0;
    virtual bool IsShown() const = 0;
    // The game cursor draws its own picture (the system cursor is hidden).
    virtual bool DrawsOwnCursor() const = 0;
    // Its mode 1: the device's hardware cursor shows it.
    virtual bool UsesDeviceCursor() const = 0;
};

}  // namespace quillon
