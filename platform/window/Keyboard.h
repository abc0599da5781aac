// The state of the keys as the key messages delivered so far have told it.
#pragma once

#include <cstdint>

namespace platform::window {

// Negative (high bit set) while the key is down; the low bit set while a lock key (CapsLock,
// NumLock, ScrollLock) is on. A virtual-key code.
int16_t GetKeyState(unsigned vk);

}  // namespace platform::window
